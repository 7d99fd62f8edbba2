#include "host/headless/headless_host.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "host/headless/png.h"
#include "host/headless/render.h"
#include "input/keyboard.h"
#include "screen/fonts.h"
#include "screen/screen.h"

namespace zk {
namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Arguments end at a " #" comment.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) {
        if (w[0] == '#') break;
        out.push_back(w);
    }
    return out;
}

bool parse_double(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && !s.empty() && v == v;
}

bool parse_int(const std::string& s, int& v) {
    char* end = nullptr;
    const long long x = std::strtoll(s.c_str(), &end, 10);
    if (!end || *end != '\0' || s.empty() || x < -1000000000LL || x > 1000000000LL) return false;
    v = static_cast<int>(x);
    return true;
}

int button_number(const std::string& name) {
    const std::string n = lower(name);
    if (n == "left") return 0;
    if (n == "right") return 1;
    if (n == "middle") return 2;
    return -1;
}

// UTF-8 text to code page 437 key codes; characters with no such code are dropped.
std::vector<std::string> text_codes(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        int extra = 0;
        if (c < 0x80)
            cp = c;
        else if ((c & 0xE0) == 0xC0)
            cp = c & 0x1F, extra = 1;
        else if ((c & 0xF0) == 0xE0)
            cp = c & 0x0F, extra = 2;
        else if ((c & 0xF8) == 0xF0)
            cp = c & 0x07, extra = 3;
        else {
            ++i;
            continue;
        }
        ++i;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++i) {
            if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        }
        if (!ok) continue;
        const int code = unicode_to_cp437(cp);
        if (code >= 0) out.emplace_back(1, static_cast<char>(code));
    }
    return out;
}

}  // namespace

std::string key_code_for_name(const std::string& name) {
    if (name.size() == 1) {
        const auto c = static_cast<unsigned char>(name[0]);
        if (c >= 33 && c < 127) return name;
        return {};
    }
    static const struct {
        const char* name;
        int ch;    // character code, or -1
        int scan;  // scan code of an extended key
    } kNames[] = {
        {"esc", 27, 0},   {"enter", 13, 0}, {"backspace", 8, 0}, {"tab", 9, 0},    {"space", 32, 0}, {"up", -1, 72},
        {"down", -1, 80}, {"left", -1, 75}, {"right", -1, 77},   {"home", -1, 71}, {"end", -1, 79},  {"pgup", -1, 73},
        {"pgdn", -1, 81}, {"ins", -1, 82},  {"del", -1, 83},     {"f1", -1, 59},   {"f2", -1, 60},   {"f3", -1, 61},
        {"f4", -1, 62},   {"f5", -1, 63},   {"f6", -1, 64},      {"f7", -1, 65},   {"f8", -1, 66},   {"f9", -1, 67},
        {"f10", -1, 68},  {"f11", -1, 133}, {"f12", -1, 134},
    };
    const std::string n = lower(name);
    for (const auto& k : kNames) {
        if (n == k.name) return k.ch >= 0 ? std::string(1, static_cast<char>(k.ch)) : keys::extended(k.scan);
    }
    return {};
}

Script parse_script(const std::string& text) {
    Script script;
    std::istringstream in(text);
    std::string raw;
    int line_no = 0;
    bool any_command = false;
    while (std::getline(in, raw)) {
        ++line_no;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        const std::size_t sp = line.find_first_of(" \t");
        const std::string verb = lower(line.substr(0, sp));
        const std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
        const std::vector<std::string> args = words(rest);
        ScriptCommand c;
        c.line = line_no;
        auto fail = [&](const std::string& why) { throw ScriptError(line_no, why); };
        auto need_args = [&](std::size_t n) {
            if (args.size() != n) fail("'" + verb + "' takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s"));
        };
        if (verb == "time") {
            if (any_command) fail("'time' must be the first line");
            need_args(1);
            int h = 0, m = 0, s = 0, hh = 0;
            char tail = 0;
            if (std::sscanf(args[0].c_str(), "%d:%d:%d.%d%c", &h, &m, &s, &hh, &tail) != 4 || h < 0 || h > 23 ||
                m < 0 || m > 59 || s < 0 || s > 59 || hh < 0 || hh > 99)
                fail("time must be HH:MM:SS.hh");
            script.start = {h, m, s, hh};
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
            if (!parse_double(args[0], c.seconds) || c.seconds < 0 || c.seconds > 1e7) fail("run needs seconds");
        } else if (verb == "key") {
            if (args.empty()) fail("'key' needs at least one key name");
            c.kind = ScriptCommand::keys;
            for (const auto& a : args) {
                std::string code = key_code_for_name(a);
                if (code.empty()) fail("unknown key '" + a + "'");
                c.codes.push_back(code);
            }
        } else if (verb == "type") {
            c.kind = ScriptCommand::type;
            // The rest of the line exactly as written, after the one separating blank.
            const std::size_t at = raw.find_first_not_of(" \t");
            const std::size_t after = raw.find_first_of(" \t", at);
            const std::string typed = after == std::string::npos ? "" : raw.substr(after + 1);
            c.codes = text_codes(typed);
        } else if (verb == "mouse") {
            need_args(1);
            c.kind = ScriptCommand::mouse;
            if (!parse_int(args[0], c.amount)) fail("mouse needs a whole number");
        } else if (verb == "press" || verb == "release") {
            need_args(1);
            c.kind = verb == "press" ? ScriptCommand::press : ScriptCommand::release;
            c.amount = button_number(args[0]);
            if (c.amount < 0) fail("button must be left, right or middle");
        } else if (verb == "snap" || verb == "dump") {
            need_args(1);
            c.kind = verb == "snap" ? ScriptCommand::snap : ScriptCommand::dump;
            c.file = args[0];
            // Files stay inside the output folder.
            if (c.file.front() == '/' || c.file.find("..") != std::string::npos)
                fail("file must be a relative path inside the output folder");
        } else if (verb == "quit") {
            need_args(0);
            c.kind = ScriptCommand::quit;
        } else {
            fail("unknown command '" + verb + "'");
        }
        script.commands.push_back(std::move(c));
    }
    return script;
}

HeadlessHost::HeadlessHost(std::ostream* log) : log_(log) {}

HeadlessHost::HeadlessHost(Script script, std::string out_dir, std::ostream* log)
    : log_(log),
      script_(std::move(script)),
      scripted_(true),
      out_dir_(std::move(out_dir)),
      start_(script_.start) {}

void HeadlessHost::queue_text(const std::string& text) {
    for (auto& c : text_codes(text)) pending_keys_.push_back(c);
}

void HeadlessHost::feed_keys(InputSink& sink) {
    // A typist waits for room in the keyboard buffer rather than losing keys.
    while (!pending_keys_.empty() && sink.key(pending_keys_.front())) pending_keys_.pop_front();
}

void HeadlessHost::pump(InputSink& sink, PumpReason why) {
    feed_keys(sink);
    if (limit_ >= 0 && t_ > limit_) throw QuitRequested();
    if (!scripted_) return;
    while (next_ < script_.commands.size()) {
        const ScriptCommand& c = script_.commands[next_];
        if (command_started_ < 0) command_started_ = t_;
        switch (c.kind) {
            case ScriptCommand::wait:
                if (!(why == PumpReason::waiting_for_key && pending_keys_.empty() && !sink.keys_waiting())) {
                    if (t_ - command_started_ > kWaitLimitSeconds)
                        throw ScriptError(c.line, "wait: the program did not wait for a key within 3600 s");
                    return;
                }
                break;
            case ScriptCommand::run:
                if (t_ < command_started_ + c.seconds) return;
                break;
            case ScriptCommand::keys:
            case ScriptCommand::type:
                for (const auto& k : c.codes) pending_keys_.push_back(k);
                feed_keys(sink);
                why = PumpReason::running;  // the program has keys to read now
                break;
            case ScriptCommand::mouse: sink.mouse_motion(c.amount); break;
            case ScriptCommand::press: sink.mouse_button(c.amount, true); break;
            case ScriptCommand::release: sink.mouse_button(c.amount, false); break;
            case ScriptCommand::snap: write_snapshot(c); break;
            case ScriptCommand::dump: write_dump(c); break;
            case ScriptCommand::quit: throw QuitRequested();
        }
        ++next_;
        command_started_ = -1;
    }
    throw QuitRequested();  // the script has ended
}

std::string HeadlessHost::out_path(const ScriptCommand& c) const {
    return out_dir_.empty() ? c.file : out_dir_ + "/" + c.file;
}

void HeadlessHost::write_snapshot(const ScriptCommand& c) {
    if (!screen_) throw ScriptError(c.line, "snap: nothing has been shown yet");
    const RenderedScreen r = render_screen(*screen_);
    if (!write_png_rgb(out_path(c), r.width, r.height, r.rgb))
        throw ScriptError(c.line, "snap: cannot write " + out_path(c));
}

void HeadlessHost::write_dump(const ScriptCommand& c) {
    if (!screen_) throw ScriptError(c.line, "dump: nothing has been shown yet");
    std::ofstream f(out_path(c), std::ios::binary);
    if (screen_->graphics()) {
        f.write(reinterpret_cast<const char*>(screen_->pixels()), Screen::kWidth * Screen::kHeight);
        for (const Rgb6& e : screen_->palette()) {
            const char rgb[3] = {static_cast<char>(e.r), static_cast<char>(e.g), static_cast<char>(e.b)};
            f.write(rgb, 3);
        }
    } else {
        for (int row = 1; row <= Screen::kTextRows; ++row) {
            for (int col = 1; col <= Screen::kMaxTextCols; ++col) {
                const char cell[2] = {static_cast<char>(screen_->text_char(row, col)),
                                      static_cast<char>(screen_->text_attr(row, col))};
                f.write(cell, 2);
            }
        }
    }
    if (!f) throw ScriptError(c.line, "dump: cannot write " + out_path(c));
}

void HeadlessHost::speaker(const ToneSchedule& tone) {
    // A scripted run logs its tones; only a test driving the host directly reads them back, so a
    // long script does not keep every tone it ever played.
    if (!scripted_) tones_.push_back(tone);
    if (!log_) return;
    char buf[96];
    std::snprintf(buf, sizeof buf, "tone %.4f %d %g\n", tone.start, tone.requested_hz, tone.ticks);
    *log_ << buf;
}

void HeadlessHost::event(const std::string& line) {
    if (log_) *log_ << line << '\n';
}

}  // namespace zk
