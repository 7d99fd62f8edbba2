#include "app/options.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

namespace zk {
namespace {

constexpr const char* kName = "zun-korba";

constexpr const char* kFooter = R"(Keys kept by the window (they never reach the game):
  Alt+Enter, F11          fullscreen on and off
  Pause                   pause the game (any other key resumes)
  Ctrl+F10                release the mouse pointer (a click takes it back)
  Ctrl+F5, PrintScreen    save a screenshot (in the pictures folder)
  Ctrl+F8                 mute and unmute
  Ctrl+F11, Ctrl+F12      volume down, up

Exit status:
  0  the program ended, or the window was closed
  1  an illegal function call, or no display
  2  a bad option or value, or a recording that cannot be written)";

// "WxH" with whole numbers in the window's limits.
std::string check_window(const std::string& text, int* width, int* height) {
    const auto x = text.find_first_of("xX");
    const std::string bad = "must be WIDTHxHEIGHT, at least " + std::to_string(ProgramOptions::kMinWidth) + "x" +
                            std::to_string(ProgramOptions::kMinHeight) + " and at most " +
                            std::to_string(ProgramOptions::kMaxSide) + " a side, not '" + text + "'";
    if (x == std::string::npos) return bad;
    auto whole = [](const std::string& s, int& v) {
        if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos) return false;
        v = std::stoi(s);
        return true;
    };
    int w = 0, h = 0;
    if (!whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h)) return bad;
    if (w < ProgramOptions::kMinWidth || h < ProgramOptions::kMinHeight || w > ProgramOptions::kMaxSide ||
        h > ProgramOptions::kMaxSide)
        return bad;
    if (width) *width = w, *height = h;
    return {};
}

}  // namespace

const char* program_version() { return "zun-korba " ZK_VERSION; }

CommandLine parse_command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CommandLine result;
    ProgramOptions& o = result.options;
    CLI::App app{"ZUN KORBA: three mouse-driven metal-ball action games from the DOS era.", kName};
    app.footer(kFooter);
    app.get_formatter()->column_width(24);
    app.set_version_flag("--version", program_version(), "Print the version and exit");
    std::string window;
    app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (Alt+Enter toggles it)");
    app.add_option("--window", window, "Size of the window at start (default 960x720)")
        ->type_name("WxH")
        ->check(CLI::Validator([](std::string& s) { return check_window(s, nullptr, nullptr); }, "", ""));
    app.add_option("--volume", o.volume, "Volume of the sound, 0 to 100 (default 100)")
        ->type_name("0..100")
        ->check(CLI::Range(0, 100).description(""));
    app.add_flag("--mute", o.mute, "Start with the sound muted (Ctrl+F8 unmutes)");
    app.add_flag("--integer-scaling", o.integer_scaling,
                 "Scale the picture by whole multiples only (sharper, with wider borders)");
    app.add_flag("--pause-on-focus-loss", o.pause_on_focus_loss, "Pause the game when the window loses the focus");
    app.add_option("--record", o.record, "Record the session into FILE, a script zun-korba-headless replays")
        ->type_name("FILE");
    try {
        app.parse(argc, argv);
        if (!window.empty()) check_window(window, &o.width, &o.height);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        result.exit_status = 0;
    } catch (const CLI::CallForVersion&) {
        out << program_version() << '\n';
        result.exit_status = 0;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        if (const auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
        err << kName << ": " << what << "\nTry '" << kName << " --help' for more information.\n";
        result.exit_status = 2;
    }
    return result;
}

}  // namespace zk
