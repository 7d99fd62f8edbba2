/*
 * Turns the command line into a set of options, or into text for the user and an exit status.
 * CLI11 matches the flags and stores plain values straight into the result, while window size and
 * volume arrive as text and go through checkers that hand back an empty string for good or the
 * whole refusal message. Every refusal becomes one line on the error stream, with long arguments
 * cut short. A caller must look at the exit status first: when it is set, the options may be only
 * partly filled in.
 */
#include "app/options.h"

#include "boundary/host.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <ostream>
#include <string>

namespace zk {
namespace {

constexpr const char* kName = "zun-korba";

constexpr const char* kFooter = R"(An existing FILE of --record is replaced only once the session is being recorded:
if the window cannot open, it is left as it was.

While --replay plays, the keyboard, mouse and gamepads do not reach the game: only the window's
keys below work (a key resumes a paused replay), and closing the window ends it. When the
recording ends, the program ends too, as the recorded session did; one cut short ends where it
stops.

Keys kept by the window (they never reach the game):
  Alt+Enter, F11          fullscreen on and off
  Pause                   pause the game (a key of the game's resumes)
  Ctrl+F10                release the mouse pointer (a click takes it back)
  Ctrl+F5, PrintScreen    save a screenshot (in the pictures folder)
  Ctrl+F8                 mute and unmute
  Ctrl+F11, Ctrl+F12      volume down, up

Exit status:
  0  the program ended, or the window was closed
  1  an illegal function call, or no display; with --replay-out, a replay that ends
     otherwise than its recording did
  2  a bad option or value, a recording that cannot be written, or one that cannot be
     read or replayed (a bad line, a snap or dump not written))";

// What a message shows of a value it refuses: at most 40 bytes (cut where a character starts)
// and "…", control bytes as '?', in quotes.
std::string shown(const std::string& text) {
    constexpr std::size_t kLimit = 40;
    std::string out = "'";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because where char is signed the bytes of a UTF-8 character would be negative,
        // pass the test for below 0x20 and turn into '?'.
        const auto c = static_cast<unsigned char>(text[i]);
        // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut waits for the next
        // byte that starts one. A text of exactly 40 bytes never gets here and is shown whole.
        if (i >= kLimit && (c & 0xC0) != 0x80) return out + "'\u2026";
        out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    return out + "'";
}

// A whole number as every numeric option takes it: decimal digits only (no sign, blank, "0x";
// a leading 0 is still decimal). False when it is not one; `v` saturates past 99999999.
bool decimal(const std::string& s, long& v) {
    // The empty string needs its own test, since the search finds nothing wrong in it; "800x"
    // reaches this with an empty height.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    v = 0;
    // Capping at every digit keeps the next step at 999999999 or less, which fits even a 32-bit
    // long, so digits without end cannot overflow.
    for (char c : s) v = std::min(v * 10 + (c - '0'), 99999999L);
    return true;
}

// "WxH" with whole numbers in the window's limits.
std::string check_window(const std::string& text, int* width, int* height) {
    const auto x = text.find_first_of("xX");
    const std::string bad = "--window: must be WIDTHxHEIGHT, at least " + std::to_string(ProgramOptions::kMinWidth) +
                            "x" + std::to_string(ProgramOptions::kMinHeight) + " and at most " +
                            std::to_string(ProgramOptions::kMaxWidth) + "x" +
                            std::to_string(ProgramOptions::kMaxHeight) + ", not " + shown(text);
    if (x == std::string::npos) return bad;
    long w = 0, h = 0;
    // The split is at the first x, so "800x600x2" leaves "600x2" as the height, which is refused.
    if (!decimal(text.substr(0, x), w) || !decimal(text.substr(x + 1), h)) return bad;
    if (w < ProgramOptions::kMinWidth || h < ProgramOptions::kMinHeight || w > ProgramOptions::kMaxWidth ||
        h > ProgramOptions::kMaxHeight)
        return bad;
    // Written only after both numbers have passed, so a refusal leaves the caller's size alone.
    // With a null width the text is only checked; otherwise height must be valid too.
    if (width) *width = static_cast<int>(w), *height = static_cast<int>(h);
    return {};
}

std::string check_volume(const std::string& text, int& volume) {
    long v = 0;
    if (!decimal(text, v)) return "--volume: " + shown(text) + " is not a number (0 to 100)";
    // No lower bound is needed: "-5" has already failed as not being a number.
    if (v > 100) return "--volume: " + shown(text) + " is out of range (0 to 100)";
    volume = static_cast<int>(v);
    return {};
}

// CLI11's own message, with every long argument in it shortened as shown() does.
std::string shortened(std::string what, int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        for (int pass = 0; pass < 2; ++pass) {
            // Shorter arguments stay exactly as the message has them.
            if (arg.size() > 40)
                for (std::size_t at = what.find(arg); at != std::string::npos; at = what.find(arg, at + 1)) {
                    const std::string s = shown(arg);
                    what.replace(at, arg.size(), s);
                    // Together with the + 1 in the search, this resumes just past the inserted
                    // text, so the replacement is never searched itself. For 41 plain letters it
                    // is 45 bytes long, and the next search starts 45 further on.
                    at += s.size() - 1;
                }
            const auto eq = arg.find('=');  // --name=VALUE: the value alone, too
            // Without a '=' there is no separate value, and a second pass would repeat the first.
            if (eq == std::string::npos) break;
            arg = arg.substr(eq + 1);
        }
    }
    return what;
}

}  // namespace

const char* program_version() { return "zun-korba " ZK_VERSION; }

CommandLine parse_command_line(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CommandLine result;
    // The flags and options below are bound to this object by reference, so parsing fills the
    // result directly.
    ProgramOptions& o = result.options;
    CLI::App app{"ZUN KORBA: three mouse-driven metal-ball action games from the DOS era.", kName};
    app.footer(kFooter);
    app.get_formatter()->column_width(24);
    app.set_version_flag("--version", program_version(), "Print the version and exit");
    // Kept as text so that the checkers above, not CLI11's number conversion, decide what is valid
    // and word the refusal.
    std::string window, volume;
    app.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (Alt+Enter toggles it)");
    app.add_option("--window", window, "Size of the window at start (default 960x720)")->type_name("WxH");
    app.add_option("--volume", volume, "Volume of the sound, 0 to 100 (default 100)")->type_name("0..100");
    app.add_flag("--mute", o.mute, "Start with the sound muted (Ctrl+F8 unmutes)");
    app.add_flag("--integer-scaling", o.integer_scaling,
                 "Scale the picture's height by whole multiples only, still at 4:3 (wider borders)");
    app.add_flag("--pause-on-focus-loss", o.pause_on_focus_loss, "Pause the game when the window loses the focus");
    app.add_option("--record", o.record, "Record the session into FILE, a script zun-korba-headless replays")
        ->type_name("FILE");
    // The exclusion looks --record up by name, so that option has to be added before this one.
    auto* replay = app.add_option("--replay", o.replay,
                                  "Play a recording (what --record wrote) in the window; the program ends with it")
                       ->type_name("FILE")
                       ->excludes("--record");
    app.add_option("--replay-out", o.replay_out,
                   "With --replay: its snap and dump files into DIR, the runner's log on standard output")
        ->type_name("DIR")
        ->needs(replay);
    // A bad option or value is one line: what is wrong, and where to look.
    auto refuse = [&](const std::string& what) {
        err << kName << ": " << what << " (try '" << kName << " --help')\n";
        result.exit_status = exit_code(ExitStatus::bad_use);
    };
    try {
        // Help and version requests also leave by exception. Their types derive from ParseError,
        // so they must be caught ahead of it or they would be reported as bad use.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        result.exit_status = exit_code(ExitStatus::ok);
        return result;
    } catch (const CLI::CallForVersion&) {
        out << program_version() << '\n';
        result.exit_status = exit_code(ExitStatus::ok);
        return result;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        // Cut to the first line, to keep the refusal to a single line.
        if (const auto nl = what.find('\n'); nl != std::string::npos) what.resize(nl);
        refuse(shortened(what, argc, argv));
        return result;
    }
    std::string why;
    // The count tells an option that was given from one left out, whose default then stands. The
    // first complaint wins: with a bad window size the volume is not looked at.
    if (app.count("--window") > 0) why = check_window(window, &o.width, &o.height);
    if (why.empty() && app.count("--volume") > 0) why = check_volume(volume, o.volume);
    if (!why.empty()) refuse(why);
    return result;
}

}  // namespace zk
