/*
 * Turns script text into a list of commands and stops with a ScriptError at the first line it
 * cannot accept. parse_script cuts the text into lines, picks a branch by the verb and checks the
 * arguments with the small parsers above it. Accepted commands go through push_back, which packs
 * each into a short record and a run of bytes in one shared buffer; operator[] builds the command
 * again from these. The two must agree on the byte layout of each kind. The `time` and `expect`
 * lines fill fields of the Script and do not enter the list.
 */
#include "host/headless/script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/common/keys.h"

namespace zk {
namespace {

// ASCII verbs and button names match in either case because of this. The cast to unsigned char is
// needed: std::tolower is undefined for the negative values a plain char can hold.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A newline is left out because parse_script has already cut the text there.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The words are views into `s`, not copies, so the text behind it must outlive them. A run of
// blanks separates words just as one blank does.
std::vector<std::string_view> split_words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && blank(s[i])) ++i;
        const std::size_t start = i;
        while (i < s.size() && !blank(s[i])) ++i;
        // Trailing blanks leave i equal to start. Dropping that empty word lets callers read the
        // first character of a word without a check.
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

// Arguments end at a " #" comment.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out = split_words(s);
    // Only a '#' at the start of a word opens a comment: "a#b" stays whole, while "a #b" gives
    // just "a".
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i][0] == '#') {
            out.resize(i);
            break;
        }
    return out;
}

// strtod needs a terminated string, hence the copy. The test v == v turns away NaN, but "inf"
// passes, so each caller adds its own range or isfinite check.
bool parse_double(std::string_view s, double& v) {
    if (s.empty() || s.size() > 32) return false;
    const std::string z(s);
    char* end = nullptr;
    v = std::strtod(z.c_str(), &end);
    return end && *end == '\0' && v == v;
}

// Sixteen hex digits at most, as hex64 writes them.
bool parse_hex64(std::string_view s, std::uint64_t& v) {
    if (s.empty() || s.size() > 16) return false;
    v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        // Each digit moves the earlier ones up four bits: "1f" gives 1, then 16 | 15 = 31. Sixteen
        // digits fill the 64 bits exactly, so the length check keeps the shift from losing any.
        v = (v << 4) | static_cast<std::uint64_t>(d);
    }
    return true;
}

bool parse_count(std::string_view s, std::uint64_t& v) {
    // Eighteen digits stay below 10^18, which fits in 64 bits, so strtoull cannot overflow. The
    // digit test also refuses a sign, which strtoull would accept.
    if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != s.npos) return false;
    v = std::strtoull(std::string(s).c_str(), nullptr, 10);
    return true;
}

bool parse_int(std::string_view s, int& v) {
    if (s.empty() || s.size() > 16) return false;
    const std::string z(s);
    char* end = nullptr;
    const long long x = std::strtoll(z.c_str(), &end, 10);
    // The bounds lie inside a 32-bit int, which makes the narrowing cast below exact. Sixteen
    // characters are too few to overflow long long.
    if (!end || *end != '\0' || x < -1000000000LL || x > 1000000000LL) return false;
    v = static_cast<int>(x);
    return true;
}

// `digits` decimal digits exactly (or, when `up_to`, one to `digits` of them).
bool field(std::string_view s, std::size_t digits, bool up_to, int& v) {
    // With `digits` 2, "7" is accepted only when `up_to` is set; "123" is refused either way.
    if (s.empty() || s.size() > digits || (!up_to && s.size() != digits)) return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    return true;
}

// HH:MM:SS.hh, the hours in one or two digits. Hundredths are a decimal fraction as written:
// ".5" is half a second (50), ".05" is 5.
bool parse_time(std::string_view s, TimeOfDay& t) {
    // When the first colon is missing, npos is passed on as the start of the second search, which
    // then finds nothing either. In "9:05:07.5" the marks are at 1, 4 and 7, and the result is {9,
    // 5, 7, 50}.
    const std::size_t c1 = s.find(':'), c2 = s.find(':', c1 == s.npos ? c1 : c1 + 1), dot = s.find('.');
    if (c1 == s.npos || c2 == s.npos || dot == s.npos || !(c1 < c2 && c2 < dot)) return false;
    int h, m, sec, frac;
    const std::string_view fs = s.substr(dot + 1);
    if (!field(s.substr(0, c1), 2, true, h) || !field(s.substr(c1 + 1, c2 - c1 - 1), 2, false, m) ||
        !field(s.substr(c2 + 1, dot - c2 - 1), 2, false, sec) || !field(fs, 2, true, frac))
        return false;
    if (fs.size() == 1) frac *= 10;
    if (h > 23 || m > 59 || sec > 59) return false;
    t = {h, m, sec, frac};
    return true;
}

// The result is stored as the command's amount; -1 makes parse_script refuse the line.
int button_number(std::string_view name) {
    const std::string n = lower(name);
    if (n == "left") return 0;
    if (n == "right") return 1;
    if (n == "middle") return 2;
    return -1;
}

bool has_control_byte(std::string_view s) {
    for (char ch : s) {
        // Without the cast, UTF-8 bytes from 0x80 up could be negative and would pass for control
        // bytes.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// A name inside the output folder: relative, every component a real name (not empty, "." or
// ".."), no control bytes (a NUL would cut the name short).
const char* bad_file_name(std::string_view name) {
    if (has_control_byte(name)) return "file name holds a control byte";
    // front() needs a name that is not empty, which holds for the words split_words returns.
    if (name.front() == '/') return "file must be a relative path inside the output folder";
    std::size_t start = 0;
    for (;;) {
        // Each pass checks the part up to the next slash. "a//b" fails on its second part and "a/"
        // on its last, both empty; "a/b" reaches the end and returns null, meaning the name is
        // acceptable.
        const std::size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash == name.npos ? name.npos : slash - start);
        if (part.empty()) return "file name has an empty component";
        if (part == "." || part == "..") return "file must be a relative path inside the output folder";
        if (slash == name.npos) return nullptr;
        start = slash + 1;
    }
}

// Values are stored as their bytes in memory with no padding between them, so one may start at any
// offset.
void put_bytes(std::string& data, const void* p, std::size_t n) { data.append(static_cast<const char*>(p), n); }

}  // namespace

// Makes text fit for a one-line message: control characters and backslashes come out as escapes,
// so a stray byte cannot upset the terminal or the log.
std::string quoted(std::string_view text, std::size_t limit) {
    std::string out = "'";
    // Counts source characters by the byte, not output length: the four characters of "\x1b" count
    // as one. A cut that falls inside a UTF-8 character waits for its end, so slightly more than
    // `limit` bytes may be shown.
    std::size_t shown = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Cut before a byte that starts a character, so that no UTF-8 sequence is split.
        if (shown >= limit && (c & 0xC0) != 0x80) {
            out += "'...";
            return out;
        }
        const bool c1_control = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                                static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F || c == '\\' || c1_control) {
            char buf[8];
            if (c1_control) {
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(text[++i]));
            } else if (c == '\\') {
                std::snprintf(buf, sizeof buf, "\\\\");
            } else {
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
            }
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
        ++shown;
    }
    return out + "'";
}

// Returns a fresh command by value, so changing it does not change the list. An index past the end
// throws std::out_of_range from at().
ScriptCommand ScriptCommands::operator[](std::size_t i) const {
    const Packed& p = packed_.at(i);
    ScriptCommand c;
    c.kind = static_cast<ScriptCommand::Kind>(p.kind);
    c.line = static_cast<int>(p.line);
    const char* d = data_.data() + p.at;
    switch (c.kind) {
        // Copied out with memcpy, since the bytes may not be aligned for a double or an int.
        case ScriptCommand::run:
        case ScriptCommand::play_clock: std::memcpy(&c.seconds, d, sizeof c.seconds); break;
        case ScriptCommand::mouse:
        case ScriptCommand::press:
        case ScriptCommand::release: std::memcpy(&c.amount, d, sizeof c.amount); break;
        case ScriptCommand::keys:
        case ScriptCommand::type:
            // A byte other than zero is a code by itself; a zero takes the next byte with it. The
            // bytes 'a', 0, 0x48, 0, 0 give three codes: "a", the pair 0 and 0x48, and a single
            // zero. Reading d[k + 1] stays inside the run because push_back writes each zero as
            // the first of a pair.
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
        case ScriptCommand::snap:
        case ScriptCommand::dump: c.file.assign(d, p.length); break;
        case ScriptCommand::wait:
        case ScriptCommand::quit: break;
    }
    return c;
}

void ScriptCommands::push_back(const ScriptCommand& c) {
    // The run of bytes starts where the buffer ends now; its length is whatever the switch below
    // adds.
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
                if (k.size() == 1)
                    data_ += k[0] == '\0' ? std::string(2, '\0') : k;
                else if (k.size() == 2 && k[0] == '\0' && k[1] != '\0')
                    data_ += k;
                else
                    throw std::invalid_argument("not a key code");
            }
            break;
        case ScriptCommand::snap:
        case ScriptCommand::dump: data_ += c.file; break;
        case ScriptCommand::wait:
        case ScriptCommand::quit: break;
    }
    // The offset has to fit in 32 bits and the length in 24, so that the casts and the mask below
    // drop nothing. The longest run is 16,777,215 bytes.
    if (data_.size() > UINT32_MAX || data_.size() - at >= (1u << 24)) throw std::length_error("script too large");
    packed_.push_back({static_cast<std::uint32_t>(c.line), static_cast<std::uint32_t>(at),
                       static_cast<std::uint32_t>(data_.size() - at) & 0xFFFFFFu, c.kind});
}

Script parse_script(std::string_view text) {
    Script script;
    if (text.size() > kScriptMaxBytes)
        throw ScriptError(0, "the script is larger than " + std::to_string(kScriptMaxBytes >> 20) + " MB");
    // A byte-order mark some editors put first is no part of the first command.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Room for every command at once (the shortest takes 4 bytes and an end of line), so that
    // the list is not copied while it grows.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    // The smaller bound wins: 100 bytes that are all newlines reserve 21 commands, not 101.
    script.commands.reserve(std::min(lines, text.size() / 5 + 1));
    int line_no = 0;
    // Set by the first line that is neither blank nor a comment, so comments may stand above
    // `time`. Since `time` sets it as well, a second one is refused.
    bool any_command = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        std::string_view raw = text.substr(pos, nl == text.npos ? text.npos : nl - pos);
        // A last line without a newline is still read, and a newline at the very end adds no extra
        // line.
        pos = nl == text.npos ? text.size() : nl + 1;
        ++line_no;
        // Throws whenever it is called, so the code after a failed check can rely on that check
        // having passed.
        auto fail = [&](const std::string& why) { throw ScriptError(line_no, why); };
        if (raw.size() > kScriptMaxLineBytes)
            fail("line longer than " + std::to_string(kScriptMaxLineBytes) + " bytes");
        // Takes off the carriage return of a CRLF ending. trim would do so for other verbs, but
        // `type` reads `raw`, where it would end up among the typed keys.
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
        auto need_args = [&](std::size_t n) {
            if (args.size() != n) fail("'" + verb + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
        };
        if (verb == "time") {
            if (any_command) fail("'time' must be the first line");
            need_args(1);
            if (!parse_time(args[0], script.start)) fail("time must be HH:MM:SS.hh, not " + quoted(args[0]));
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
            // The range test also turns away infinity, which parse_double lets through.
            if (!parse_double(args[0], c.seconds) || c.seconds < 0 || c.seconds > kWaitLimitSeconds)
                fail("run needs seconds from 0 to 3600, not " + quoted(args[0]));
        } else if (verb == "key") {
            // '#' is a key's name when it is the last word; before other words it starts a comment.
            std::vector<std::string_view> all = split_words(rest);
            if (!all.empty() && all.back() == "#") {
                all.pop_back();
                // Reached only when the last word is a lone '#', so rfind finds that very one.
                // "key a #" gives the keys a and #; "key a # note" does not come here and gives
                // only a.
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
            // Works on `raw` so that leading, trailing and repeated blanks are typed too: "type",
            // two spaces and "hi" gives " hi". A '#' is typed like other text, and a bare "type"
            // gives no codes.
            const std::size_t after = raw.find_first_of(" \t", at);
            c.codes = key_codes_for_text(after == raw.npos ? std::string_view() : raw.substr(after + 1));
        } else if (verb == "mouse") {
            need_args(1);
            c.kind = ScriptCommand::mouse;
            if (!parse_int(args[0], c.amount)) fail("mouse needs a whole number, not " + quoted(args[0]));
        } else if (verb == "press" || verb == "release") {
            need_args(1);
            c.kind = verb == "press" ? ScriptCommand::press : ScriptCommand::release;
            c.amount = button_number(args[0]);
            if (c.amount < 0) fail("button must be left, right or middle, not " + quoted(args[0]));
        } else if (verb == "snap" || verb == "dump") {
            need_args(1);
            c.kind = verb == "snap" ? ScriptCommand::snap : ScriptCommand::dump;
            if (const char* why = bad_file_name(args[0])) fail(std::string(why) + ": " + quoted(args[0]));
            c.file = std::string(args[0]);
        } else if (verb == "clock") {
            // Unlike `run`, this accepts negative seconds; only values that are not finite are
            // refused.
            need_args(1);
            c.kind = ScriptCommand::play_clock;
            if (!parse_double(args[0], c.seconds) || !std::isfinite(c.seconds))
                fail("clock needs seconds, not " + quoted(args[0]));
        } else if (verb == "expect") {
            ExpectedEnd e;
            e.line = line_no;
            if (script.expect) fail("only one 'expect' line");
            // The word count comes first because the tests after it index up to args[6]; || stops
            // at the first that fails. "expect end 12.5 tones 3 ff screen 1a" gives 12.5 seconds,
            // 3 tones and the hashes 255 and 26.
            if (args.size() != 7 || args[0] != "end" || args[2] != "tones" || args[5] != "screen" ||
                !parse_double(args[1], e.game_seconds) || !std::isfinite(e.game_seconds) ||
                !parse_count(args[3], e.tones) || !parse_hex64(args[4], e.tone_hash) ||
                !parse_hex64(args[6], e.screen_hash))
                fail("expect must be 'expect end SECONDS tones COUNT HASH screen HASH'");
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
