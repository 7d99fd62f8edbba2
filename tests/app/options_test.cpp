/*
 * Runs the command-line parser in memory and checks what it hands back: the filled options, the
 * exit status, and the text for standard output and standard error. The tests go through one
 * helper that supplies the program name and collects both streams, and most of them walk a table
 * of argument lists with the expected result beside each. An exit status that is absent means the
 * program goes on to start; 0 follows help or version text, 2 a refused command line. The last
 * test reads the manual and the README from the source tree and compares them with the help text,
 * so it needs those files on disk at run time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"

namespace zk {
namespace {

// What one parse produced. The line holds the options and the optional exit status; out and err
// hold the complete text of the two streams.
struct Parsed {
    CommandLine line;
    std::string out, err;
};

// Takes the arguments without the program name, which is put in front as argv[0]. The pointers in
// argv point into the strings of args, so args must not change once they have been gathered; it is
// a by-value copy, which leaves the caller's table untouched.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "zun-korba");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Parsed p{parse_command_line(static_cast<int>(argv.size()), argv.data(), out, err), {}, {}};
    // The streams are read only after the parser has returned, when everything it wrote is in
    // them.
    p.out = out.str();
    p.err = err.str();
    return p;
}

TEST(Options, EachOptionSetsOnlyItsOwnField) {
    struct Case {
        std::vector<std::string> args;
        ProgramOptions want;
    };
    // Builds an expected value from the defaults plus the one change made by set, so a row states
    // only what differs and the untouched fields are still compared with their defaults.
    auto with = [](auto set) {
        ProgramOptions o;
        set(o);
        return o;
    };
    // The rows cover both spellings, "--window 640x480" and "--window=...", and a capital X
    // between the sizes. 320x240, 7680x4320 and the volumes 0 and 100 are the accepted ends of
    // their ranges. --replay-out stands before --replay in one row because the order must not
    // matter.
    const Case cases[] = {
        {{}, ProgramOptions{}},
        {{"--fullscreen"}, with([](auto& o) { o.fullscreen = true; })},
        {{"--window", "640x480"}, with([](auto& o) { o.width = 640, o.height = 480; })},
        {{"--window=1920X1080"}, with([](auto& o) { o.width = 1920, o.height = 1080; })},
        {{"--window", "320x240"}, with([](auto& o) { o.width = 320, o.height = 240; })},
        {{"--window", "7680x4320"}, with([](auto& o) { o.width = 7680, o.height = 4320; })},
        {{"--volume", "0"}, with([](auto& o) { o.volume = 0; })},
        {{"--volume=100"}, with([](auto& o) { o.volume = 100; })},
        {{"--volume", "35"}, with([](auto& o) { o.volume = 35; })},
        {{"--mute"}, with([](auto& o) { o.mute = true; })},
        {{"--record", "session.txt"}, with([](auto& o) { o.record = "session.txt"; })},
        {{"--record=a b.txt"}, with([](auto& o) { o.record = "a b.txt"; })},
        {{"--replay", "session.txt"}, with([](auto& o) { o.replay = "session.txt"; })},
        {{"--replay-out", "out", "--replay", "s.txt"}, with([](auto& o) { o.replay = "s.txt", o.replay_out = "out"; })},
        {{"--mute", "--fullscreen", "--volume", "20", "--window", "800x600"}, with([](auto& o) {
             o.mute = o.fullscreen = true;
             o.volume = 20, o.width = 800, o.height = 600;
         })},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_FALSE(p.line.exit_status.has_value());
        EXPECT_EQ(p.err, "");
        // The fields are compared one by one, so a failure names the field. A new field in
        // ProgramOptions needs a line of its own here to be covered.
        const ProgramOptions& o = p.line.options;
        EXPECT_EQ(o.fullscreen, c.want.fullscreen);
        EXPECT_EQ(o.width, c.want.width);
        EXPECT_EQ(o.height, c.want.height);
        EXPECT_EQ(o.volume, c.want.volume);
        EXPECT_EQ(o.mute, c.want.mute);
        EXPECT_EQ(o.record, c.want.record);
        EXPECT_EQ(o.replay, c.want.replay);
        EXPECT_EQ(o.replay_out, c.want.replay_out);
    }
}

TEST(Options, BadFormsEndWithStatusTwoOneLineNamingItAndTheHint) {
    struct Case {
        std::vector<std::string> args;
        std::string named;  // what the first line must name
    };
    // Several rows sit one step outside the limits accepted above: 101 for the volume, 319 and
    // 7681 for the width, 239 and 4321 for the height.
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"-x"}, "-x"},
        {{"stray"}, "stray"},
        {{"--volume", "101"}, "101"},
        {{"--volume", "-1"}, "--volume"},
        {{"--volume", "loud"}, "loud"},
        {{"--volume"}, "--volume"},
        {{"--window", "640"}, "640"},
        {{"--window", "319x240"}, "319x240"},
        {{"--window", "640x239"}, "640x239"},
        {{"--window", "99999x480"}, "99999x480"},
        {{"--window", "7681x4320"}, "7681x4320"},  // wider than any display
        {{"--window", "7680x4321"}, "7680x4321"},
        {{"--window", "x480"}, "x480"},
        {{"--window", "64ax480"}, "64ax480"},
        {{"--window", "+640x480"}, "+640x480"},
        {{"--fullscreen=maybe"}, "maybe"},
        {{"--record"}, "--record"},
        {{"--replay"}, "--replay"},
        {{"--replay-out", "out"}, "--replay"},                     // only with a recording to replay
        {{"--record", "a.txt", "--replay", "b.txt"}, "--record"},  // one session at a time
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.args);
        SCOPED_TRACE(testing::PrintToString(c.args));
        // This must stop the test on failure, since the next line dereferences the optional.
        ASSERT_TRUE(p.line.exit_status.has_value());
        EXPECT_EQ(*p.line.exit_status, 2);
        EXPECT_EQ(p.out, "");
        // One line, naming it, with the hint at its end.
        const auto nl = p.err.find('\n');
        ASSERT_NE(nl, std::string::npos);
        // The first newline must also be the last character, which proves there is exactly one
        // line. The assertion before it matters, because npos + 1 would wrap round to 0.
        EXPECT_EQ(nl + 1, p.err.size()) << p.err;
        const std::string first = p.err.substr(0, nl);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(first.rfind("zun-korba: ", 0), 0u) << first;
        EXPECT_NE(first.find(c.named), std::string::npos) << first;
        EXPECT_TRUE(first.ends_with(" (try 'zun-korba --help')")) << first;
    }
}

// Every numeric option reads decimal digits and nothing else, as a player means them: a leading 0
// is not octal, no hex, no sign, no blanks.
TEST(Options, NumbersAreDecimalDigitsOnly) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int volume, width, height;
        const char* says;  // in the line of a refused value
    };
    // Accepted rows list all three numbers, with 100, 960 and 720 standing for the defaults of
    // what the row leaves alone. Refused rows carry zeros that are not read. Read as octal, "010"
    // would give 8 and "0100" 64 instead of 10 and 100. The twenty nines exceed 64 bits, yet must
    // be reported as out of range and not as something other than a number.
    const Case cases[] = {
        {{"--volume", "010"}, true, 10, 960, 720, ""},
        {{"--volume", "0100"}, true, 100, 960, 720, ""},
        {{"--volume", "007"}, true, 7, 960, 720, ""},
        {{"--window", "0640x0480"}, true, 100, 640, 480, ""},
        {{"--volume", "0x10"}, false, 0, 0, 0, "'0x10' is not a number"},
        {{"--volume", "+50"}, false, 0, 0, 0, "'+50' is not a number"},
        {{"--volume", " 50"}, false, 0, 0, 0, "' 50' is not a number"},
        {{"--volume", "50 "}, false, 0, 0, 0, "'50 ' is not a number"},
        {{"--volume", "abc"}, false, 0, 0, 0, "'abc' is not a number"},
        {{"--volume", "5e1"}, false, 0, 0, 0, "'5e1' is not a number"},
        {{"--volume", "50.0"}, false, 0, 0, 0, "'50.0' is not a number"},
        {{"--volume", "101"}, false, 0, 0, 0, "'101' is out of range"},
        {{"--volume", "99999999999999999999"}, false, 0, 0, 0, "is out of range"},
        {{"--window", "0x640x480"}, false, 0, 0, 0, "not '0x640x480'"},
        {{"--window", " 640x480"}, false, 0, 0, 0, "not ' 640x480'"},
        {{"--window", "640x480 "}, false, 0, 0, 0, "not '640x480 '"},
        {{"--window", "640x+480"}, false, 0, 0, 0, "not '640x+480'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Parsed p = parse(c.args);
        if (c.ok) {
            EXPECT_FALSE(p.line.exit_status.has_value()) << p.err;
            EXPECT_EQ(p.line.options.volume, c.volume);
            EXPECT_EQ(p.line.options.width, c.width);
            EXPECT_EQ(p.line.options.height, c.height);
        } else {
            ASSERT_TRUE(p.line.exit_status.has_value());
            EXPECT_EQ(*p.line.exit_status, 2);
            EXPECT_NE(p.err.find(c.says), std::string::npos) << p.err;
            EXPECT_EQ(p.err.find("Value "), std::string::npos) << p.err;
        }
    }
}

// A runaway value is shown cut to 40 bytes and "…", whichever option or argument it is.
TEST(Options, ARunawayValueIsShownShortened) {
    const std::string huge(100000, '7');
    // The first entry spells out its type because the loop cannot deduce one from bare braces.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--volume", huge},
                                                 {"--window", huge + "x480"},
                                                 {"--window=" + huge},
                                                 {huge},
                                                 {"--" + huge},
                                                 {"--fullscreen=maybe" + huge}}) {
        const Parsed p = parse(args);
        ASSERT_TRUE(p.line.exit_status.has_value());
        EXPECT_EQ(*p.line.exit_status, 2);
        EXPECT_LT(p.err.size(), 300u) << p.err.substr(0, 300);
        // Twenty sevens are few enough for any of these forms. Even if the 40 bytes began at
        // "--fullscreen=maybe", which takes 18, 22 sevens would remain. The closing quote comes
        // before the ellipsis.
        EXPECT_NE(p.err.find(std::string(20, '7') + "'\u2026"), std::string::npos) << p.err.substr(0, 300);
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1);
    }
}

TEST(Options, HelpAndVersionPrintOnStandardOutputAndEndWithZero) {
    for (const char* flag : {"-h", "--help"}) {
        const Parsed p = parse({flag});
        ASSERT_TRUE(p.line.exit_status.has_value());
        EXPECT_EQ(*p.line.exit_status, 0);
        EXPECT_EQ(p.err, "");
        for (const char* part : {"Usage:", "--fullscreen", "--window", "--volume", "--mute", "--version", "Ctrl+F5",
                                 "PrintScreen", "Ctrl+F8", "Ctrl+F11", "Ctrl+F12", "Alt+Enter", "Exit status",
                                 "replaced only once the session is being recorded"})
            EXPECT_NE(p.out.find(part), std::string::npos) << part;
    }
    const Parsed v = parse({"--version"});
    ASSERT_TRUE(v.line.exit_status.has_value());
    EXPECT_EQ(*v.line.exit_status, 0);
    EXPECT_EQ(v.out, std::string(program_version()) + "\n");
    EXPECT_EQ(v.out.rfind("zun-korba ", 0), 0u);
}

}  // namespace
}  // namespace zk

namespace zk {
namespace {

// Reads a file named relative to the source root, two levels above the scripts directory. A file
// that cannot be opened gives an empty string, so callers have to check for that.
std::string source_text(const std::string& relative) {
    std::ifstream f(std::string(ZK_SCRIPTS_DIR) + "/../../" + relative);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Every option --help lists is in the manual's synopsis and options, and in the README's synopsis.
TEST(Options, TheManualAndTheReadmeNameEveryOption) {
    const std::string help = parse({"--help"}).out;
    const std::string man = source_text("packaging/zun-korba.6.in");
    const std::string readme = source_text("README.md");
    ASSERT_NE(man, "");
    const std::size_t synopsis_at = man.find(".SH SYNOPSIS"), description_at = man.find(".SH DESCRIPTION");
    const std::size_t options_at = man.find(".SH OPTIONS"), keys_at = man.find(".SH KEYS");
    // npos is the largest value, so a missing SYNOPSIS or OPTIONS heading fails its comparison as
    // well.
    ASSERT_TRUE(synopsis_at < description_at && options_at < keys_at && keys_at != std::string::npos);
    const std::size_t usage_at = readme.find("```\nzun-korba [");
    ASSERT_NE(usage_at, std::string::npos);
    // The search for the closing fence starts 3 characters on, past the opening backticks, which
    // it would otherwise find again.
    const std::string usage = readme.substr(usage_at, readme.find("```", usage_at + 3) - usage_at);
    std::vector<std::string> options;
    // Finds help lines that begin with two blanks and a long option. For "\n  --mute ", at + 3
    // skips the newline and blanks, and the length end - at - 3 is 6, giving "--mute".
    for (std::size_t at = help.find("\n  --"); at != std::string::npos; at = help.find("\n  --", at + 1)) {
        const std::size_t end = help.find_first_of(" \n", at + 3);
        options.push_back(help.substr(at + 3, end - at - 3));
    }
    // Keeps the loop below from passing on an empty or short list if the layout of the help text
    // changes.
    ASSERT_GE(options.size(), 9u) << help;
    for (const std::string& o : options) {
        if (o == "--help" || o == "--version") continue;
        std::string in_roff;
        // The manual's source writes a hyphen as \-, so "--replay-out" is looked up as
        // "\-\-replay\-out".
        for (const char c : o) in_roff += c == '-' ? std::string("\\-") : std::string(1, c);
        const std::string synopsis = man.substr(synopsis_at, description_at - synopsis_at);
        const std::string described = man.substr(options_at, keys_at - options_at);
        EXPECT_NE(synopsis.find(in_roff), std::string::npos) << o << " is not in the manual's synopsis";
        EXPECT_NE(described.find(in_roff), std::string::npos) << o << " is not among the manual's options";
        EXPECT_NE(usage.find(o), std::string::npos) << o << " is not in the README's synopsis";
    }
}

}  // namespace
}  // namespace zk
