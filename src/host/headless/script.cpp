#include "host/headless/script.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "host/common/keys.h"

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

}  // namespace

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
            c.codes = key_codes_for_text(typed);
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

}  // namespace zk
