/*
 * Reads script text into a start time, a packed list of commands and an expected end, and unpacks
 * the commands again when they are asked for. parse_script cuts the text into lines, fills one
 * ScriptCommand from a command line and hands it to push_back, which appends its payload to one
 * shared byte string. operator[] and moves_value read that string back, so the layout push_back
 * writes and the layout they read must change together. A bad line ends parsing with a
 * ScriptError, and the text it rejects passes through quoted on its way into the message.
 */
#include "host/common/script.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "host/common/keys.h"
#include "input/play_clock.h"

namespace zk {
namespace {

std::string lower(std::string_view s) {
    // The cast to unsigned char matters: std::tolower is undefined for a negative value, which a
    // byte above 0x7F is where char is signed.
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// No '\n' here, since parse_script has already cut the text at line ends.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The words are views into s, so they last no longer than the script's text. A run of blanks
// counts as one separator and no empty word comes out, which words() and bad_file_name rely on
// when they read a first character.
std::vector<std::string_view> split_words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && blank(s[i])) ++i;
        const std::size_t start = i;
        while (i < s.size() && !blank(s[i])) ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Arguments end at a " #" comment.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out = split_words(s);
    // '#' counts only at the start of a word: "run 5 #x" has the one argument "5", while "run 5#x"
    // has the argument "5#x" and fails as a number.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i][0] == '#') {
            out.resize(i);
            break;
        }
    return out;
}

// The bounds of a thousand million either way fit a 32-bit int, so the narrowing loses nothing. v
// is written only on success.
bool parse_int(std::string_view s, int& v) {
    long long x = 0;
    if (!parse_whole(s, -1000000000LL, 1000000000LL, x)) return false;
    v = static_cast<int>(x);
    return true;
}

// Case does not matter. The -1 for an unknown name is what parse_script tests as a negative
// amount.
int button_number(std::string_view name) {
    const std::string n = lower(name);
    if (n == "left") return 0;
    if (n == "right") return 1;
    if (n == "middle") return 2;
    return -1;
}

bool has_control_byte(std::string_view s) {
    for (char ch : s) {
        // Compared as unsigned: with a signed char, the bytes of UTF-8 letters would be negative
        // and pass for control bytes.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// A name inside the output folder: relative, every component a real name (not empty, "." or
// ".."), no control bytes (a NUL would cut the name short).
const char* bad_file_name(std::string_view name) {
    if (has_control_byte(name)) return "file name holds a control byte";
    // front() needs a name that is not empty; the names given here are words from split_words,
    // which have at least one character.
    if (name.front() == '/') return "file must be a relative path inside the output folder";
    std::size_t start = 0;
    // Takes one component a turn: "shots/1.png" gives "shots" and "1.png" and passes, "a//b" stops
    // at an empty part, and so does the end of "a/".
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash == name.npos ? name.npos : slash - start);
        if (part.empty()) return "file name has an empty component";
        if (part == "." || part == "..") return "file must be a relative path inside the output folder";
        if (slash == name.npos) return nullptr;
        start = slash + 1;
    }
}

// Numbers go in as the machine's own bytes with no padding, so they may lie unaligned in the
// string and are read back with memcpy, not through a cast pointer.
void put_bytes(std::string& data, const void* p, std::size_t n) { data.append(static_cast<const char*>(p), n); }

}  // namespace

namespace {

// The length of the well-formed UTF-8 sequence of two or more bytes at text[i] and its code
// point; 0 when none starts there (a stray or cut byte, an overlong form, a surrogate).
std::size_t utf8_sequence(std::string_view text, std::size_t i, unsigned& cp) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned c = b(i);
    // 0xC0 and 0xC1 could only begin overlong forms, and lead bytes above 0xF4 only code points
    // past 0x10FFFF, so none of them gets a length.
    const std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    // The length is checked before the loop below reads the following bytes, which keeps a
    // sequence cut off by the end of the text from being read past it.
    if (n == 0 || i + n > text.size()) return 0;
    // The shift leaves the lead byte's payload: mask 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
    cp = c & (0x7Fu >> n);
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (b(i + k) & 0x3Fu);
    }
    // The smallest code point that needs each length, indexed by n. E0 80 80 decodes to 0, below
    // 0x800, and is refused as overlong.
    const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string quoted(std::string_view text, std::size_t limit) {
    std::string out = "'";
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Tested only while text remains, so a text of exactly `limit` characters is shown whole,
        // without the dots. An escape counts as one however many characters it prints.
        if (shown >= limit) {
            out += "'...";
            return out;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        char buf[16];
        unsigned cp = 0;
        if (c >= 0x80) {
            // Nothing above ASCII reaches the terminal as it is (a binary file's bytes, a
            // character that turns the line round): a character as \uXXXX, any other byte as \xNN.
            if (const std::size_t n = utf8_sequence(text, i, cp)) {
                std::snprintf(buf, sizeof buf, cp > 0xFFFF ? "\\U%08x" : "\\u%04x", cp);
                // The loop's own ++i steps over the last byte of the sequence, hence n - 1.
                i += n - 1;
            } else {
                // Only this byte is used up; the next turn tries again at the byte after it, so a
                // damaged sequence does not hide the valid text that follows.
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
            }
            out += buf;
        } else if (c < 0x20 || c == 0x7F || c == '\\') {
            // Doubled so that a backslash typed in the script cannot be taken for the start of an
            // escape made here.
            if (c == '\\')
                out += "\\\\";
            else {
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            }
        } else {
            out += static_cast<char>(c);
        }
        ++shown;
    }
    return out + "'";
}

// Builds a fresh ScriptCommand at each call; fields its kind does not use keep their defaults. An
// index past the end throws std::out_of_range from at().
ScriptCommand ScriptCommands::operator[](std::size_t i) const {
    const Packed& p = packed_.at(i);
    ScriptCommand c;
    c.kind = static_cast<ScriptCommand::Kind>(p.kind);
    c.line = static_cast<int>(p.line);
    const char* d = data_.data() + p.at;
    switch (c.kind) {
        case ScriptCommand::run:
        case ScriptCommand::play_clock: std::memcpy(&c.seconds, d, sizeof c.seconds); break;
        case ScriptCommand::mouse:
        case ScriptCommand::press:
        case ScriptCommand::release: std::memcpy(&c.amount, d, sizeof c.amount); break;
        case ScriptCommand::keys:
        case ScriptCommand::type:
            // A byte other than zero is a code by itself, two zeros are the single code zero, and
            // a zero before anything else starts a two-byte code. The bytes 61 00 00 00 48 give
            // "a", then "\0", then "\0H". Reading d[k + 1] stays inside the command because
            // push_back writes no zero without a second byte.
            for (std::size_t k = 0; k < p.length;) {
                if (d[k] != '\0') {
                    c.codes.emplace_back(1, d[k++]);
                } else if (d[k + 1] == '\0') {
                    c.codes.emplace_back(1, '\0');
                    k += 2;
                } else {
                    c.codes.emplace_back(d + k, 2);
                    k += 2;
                }
            }
            break;
        case ScriptCommand::moves:
            c.amounts.resize(p.length / sizeof(int));
            std::memcpy(c.amounts.data(), d, c.amounts.size() * sizeof(int));
            break;
        case ScriptCommand::snap:
        case ScriptCommand::dump: c.file.assign(d, p.length); break;
        case ScriptCommand::wait:
        case ScriptCommand::quit: break;
    }
    return c;
}

int ScriptCommands::moves_value(std::size_t i, std::size_t k) const {
    const Packed& p = packed_.at(i);
    // The kind is tested too, because moves_count divides the length of any payload by the size of
    // an int and would find "values" in a file name.
    if (p.kind != ScriptCommand::moves || k >= moves_count(i)) throw std::out_of_range("no such moves value");
    int v = 0;
    std::memcpy(&v, data_.data() + p.at + k * sizeof v, sizeof v);
    return v;
}

void ScriptCommands::push_back(const ScriptCommand& c) {
    // Where this command's bytes begin. The entry in packed_ is added last, once the payload is
    // complete and its size has been checked.
    const std::size_t at = data_.size();
    switch (c.kind) {
        case ScriptCommand::run:
        case ScriptCommand::play_clock: put_bytes(data_, &c.seconds, sizeof c.seconds); break;
        case ScriptCommand::mouse:
        case ScriptCommand::press:
        case ScriptCommand::release: put_bytes(data_, &c.amount, sizeof c.amount); break;
        case ScriptCommand::keys:
        case ScriptCommand::type:
            // Codes are one byte, or a zero and a scan code (never zero); a lone zero is kept as two.
            for (const std::string& k : c.codes) {
                // A lone zero is doubled because a single one would join with the next code when
                // read back: "\0" then "H" would become "\0H".
                if (k.size() == 1)
                    data_ += k[0] == '\0' ? std::string(2, '\0') : k;
                else if (k.size() == 2 && k[0] == '\0' && k[1] != '\0')
                    data_ += k;
                else
                    throw std::invalid_argument("not a key code");
            }
            break;
        case ScriptCommand::moves: put_bytes(data_, c.amounts.data(), c.amounts.size() * sizeof(int)); break;
        case ScriptCommand::snap:
        case ScriptCommand::dump: data_ += c.file; break;
        case ScriptCommand::wait:
        case ScriptCommand::quit: break;
    }
    // The offset must fit 32 bits and the length its 24-bit field, or the mask below would drop
    // high bits. A full line of `moves` stays well inside: 1 MB of one-digit numbers is about
    // 524,000 values, or 2 MB packed.
    if (data_.size() > UINT32_MAX || data_.size() - at >= (1u << 24)) throw std::length_error("script too large");
    packed_.push_back({static_cast<std::uint32_t>(c.line), static_cast<std::uint32_t>(at),
                       static_cast<std::uint32_t>(data_.size() - at) & 0xFFFFFFu, c.kind});
}

// Makes one pass over the lines. `time` and `expect` fill fields of the Script and are not in the
// command list; the other verbs each add one command. As the first error throws, a caller gets a
// whole script or none, and a text of blank lines and comments gives an empty list with the
// default start.
Script parse_script(std::string_view text) {
    Script script;
    if (text.size() > kScriptMaxBytes)
        throw ScriptError(0, "the script is larger than " + std::to_string(kScriptMaxBytes >> 20) + " MB");
    // A byte-order mark some editors put first is no part of the first command.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Room for every command at once (the shortest takes 4 bytes and an end of line), so that
    // the list is not copied while it grows.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    // The smaller of two upper bounds: 1000 bare newlines reserve 201 entries by size, not 1001 by
    // lines.
    script.commands.reserve(std::min(lines, text.size() / 5 + 1));
    int line_no = 0;
    // Set by `time` and `expect` as well, so a second `time` line is refused like a late one.
    // Blank lines and comments leave it alone.
    bool any_command = false;
    double last_clock = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        std::string_view raw = text.substr(pos, nl == text.npos ? text.npos : nl - pos);
        // Moved on before the line is parsed, so that each `continue` below goes to the next line.
        // The last line may lack its '\n'.
        pos = nl == text.npos ? text.size() : nl + 1;
        ++line_no;
        // Always throws, so the code after a failed check does not run and needs no return of its
        // own.
        auto fail = [&](const std::string& why) { throw ScriptError(line_no, why); };
        if (raw.size() > kScriptMaxLineBytes)
            fail("line longer than " + std::to_string(kScriptMaxLineBytes) + " bytes");
        // trim would drop this too, but `type` reads raw, and the '\r' of a CRLF ending would
        // otherwise be typed as part of the text.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        const std::string_view line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        std::size_t sp = 0;
        while (sp < line.size() && !blank(line[sp])) ++sp;
        const std::string verb = lower(line.substr(0, sp));
        const std::string_view rest = line.substr(sp);
        std::vector<std::string_view> args = words(rest);
        ScriptCommand c;
        c.line = line_no;
        // Has to run before args[0] is read, since args may be empty.
        auto need_args = [&](std::size_t n) {
            if (args.size() != n) fail("'" + verb + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
        };
        if (verb == "time") {
            if (any_command) fail("'time' must be the first line");
            need_args(1);
            if (!parse_time_of_day(args[0], script.start)) fail("time must be HH:MM:SS.hh, not " + quoted(args[0]));
            any_command = true;
            continue;
        }
        any_command = true;
        if (verb == "wait") {
            need_args(0);
            c.kind = ScriptCommand::wait;
        } else if (verb == "run") {
            need_args(1);
            c.kind = ScriptCommand::run;
            if (!parse_real(args[0], c.seconds) || c.seconds < 0 || c.seconds > kWaitLimitSeconds)
                fail("run needs seconds from 0 to 3600, not " + quoted(args[0]));
        } else if (verb == "key") {
            // '#' is a key's name when it is the last word; before other words it starts a comment.
            std::vector<std::string_view> all = split_words(rest);
            // "key a #" presses a and then #, while "key a # b" presses only a. With '#' as the
            // last word, only blanks can follow the last '#' in rest, so rfind finds that very one
            // and the words before it are read as usual.
            if (!all.empty() && all.back() == "#") {
                all.pop_back();
                args = words(std::string_view(rest.data(), rest.size()).substr(0, rest.rfind('#')));
                args.push_back("#");
            }
            if (args.empty()) fail("'key' needs at least one key name");
            c.kind = ScriptCommand::keys;
            for (const auto& a : args) {
                std::string code = key_code_for_name(a);
                if (code.empty()) fail("unknown key " + quoted(a));
                c.codes.push_back(std::move(code));
            }
        } else if (verb == "type") {
            c.kind = ScriptCommand::type;
            // The rest of the line exactly as written, after the one separating blank.
            const std::size_t at = raw.find_first_not_of(" \t");
            const std::size_t after = raw.find_first_of(" \t", at);
            c.codes = key_codes_for_text(after == raw.npos ? std::string_view() : raw.substr(after + 1));
        } else if (verb == "mouse") {
            need_args(1);
            c.kind = ScriptCommand::mouse;
            if (!parse_int(args[0], c.amount)) fail("mouse needs a whole number, not " + quoted(args[0]));
        } else if (verb == "moves") {
            if (args.empty()) fail("'moves' needs at least one whole number");
            c.kind = ScriptCommand::moves;
            c.amounts.resize(args.size());
            for (std::size_t i = 0; i < args.size(); ++i)
                if (!parse_int(args[i], c.amounts[i])) fail("moves needs whole numbers, not " + quoted(args[i]));
        } else if (verb == "press" || verb == "release") {
            need_args(1);
            c.kind = verb == "press" ? ScriptCommand::press : ScriptCommand::release;
            c.amount = button_number(args[0]);
            if (c.amount < 0) fail("button must be left, right or middle, not " + quoted(args[0]));
        } else if (verb == "snap" || verb == "dump") {
            need_args(1);
            c.kind = verb == "snap" ? ScriptCommand::snap : ScriptCommand::dump;
            // Refused while parsing, so a bad name at the end of a script is found before its
            // first command runs.
            if (const char* why = bad_file_name(args[0])) fail(std::string(why) + ": " + quoted(args[0]));
            c.file = std::string(args[0]);
        } else if (verb == "clock") {
            need_args(1);
            c.kind = ScriptCommand::play_clock;
            // What a session's play clock can read (PlayClockTicks): from 0 to the bound, never
            // going back.
            if (!parse_real(args[0], c.seconds) || c.seconds < 0 || c.seconds > kPlayClockMaxSeconds)
                fail("clock needs seconds from 0 to 1e9, not " + quoted(args[0]));
            // Equal readings are allowed: after "clock 5" another "clock 5" passes and "clock 4"
            // fails. last_clock starts at 0, so it sets no further limit on the first one.
            if (c.seconds < last_clock)
                fail("clock goes back from " + format_real(last_clock) + " to " + quoted(args[0]));
            last_clock = c.seconds;
        } else if (verb == "expect") {
            // Filled apart from the script, so script.expect is set only once the whole line has
            // parsed. The line may stand anywhere, and commands after it are still taken.
            ExpectedEnd e;
            e.line = line_no;
            if (script.expect) fail("only one 'expect' line");
            if (!parse_expect(args, e)) fail("expect must be 'expect end SECONDS tones COUNT HASH screen HASH'");
            script.expect = e;
            continue;
        } else if (verb == "quit") {
            need_args(0);
            c.kind = ScriptCommand::quit;
        } else {
            fail("unknown command " + quoted(verb));
        }
        script.commands.push_back(c);
    }
    return script;
}

}  // namespace zk
