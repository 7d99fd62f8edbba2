// Script lines a careless or hostile hand writes: control bytes and runaway lengths in what is
// quoted back, a byte-order mark, a NUL in a file name, the forms of `time`, `run` beyond its
// bound, `key #`, names with dots. Each case: the status, what the message says (and that it holds
// no raw control byte and stays short), and the log's last line.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>

#include "app/runner.h"
#include "host/common/script.h"
#include "input/errors.h"
#include "screen/screen.h"

namespace zk {
namespace {

bool has_raw_control(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return (c < 0x20 && c != '\n') || c >= 0x7F;  // nor any byte beyond ASCII
    });
}

TEST(HostileScript, LinesAreRefusedOrReadAsWritten) {
    const struct {
        const char* what;
        std::string script;
        int status;
        std::string message;  // in standard error; "" when the run is clean
    } cases[] = {
        {"escape sequence in a verb", "wait\n\033[7mboo\n", 2, "line 2: unknown command '\\x1b[7mboo'"},
        {"runaway verb is cut", std::string(100000, 'z') + "\n", 2, "unknown command 'zzzzzzzzzz"},
        {"C1 control in UTF-8",
         "\xC2\x9B"
         "31m\n",
         2, "unknown command '\\u009b31m'"},
        {"binary bytes", "wait\n\xFF\xFE\x80zz\xC3\n", 2, "line 2: unknown command '\\xff\\xfe\\x80zz\\xc3'"},
        {"characters beyond ASCII", "\xC3\xA9t\xC3\xA9 \xE2\x80\xAE\xF0\x9F\x98\x80\n", 2,
         "line 1: unknown command '\\u00e9t\\u00e9'"},
        {"a character that turns the line round", "wait\nkey \xE2\x80\xAE\n", 2, "line 2: unknown key '\\u202e'"},
        {"a character beyond the first plane", "wait\nkey \xF0\x9F\x98\x80\n", 2, "unknown key '\\U0001f600'"},
        {"an overlong form is no character", "\xC0\xAFx\n", 2, "unknown command '\\xc0\\xafx'"},
        {"NUL inside a file name", "wait\ndump a" + std::string(1, '\0') + "b.bin\n", 2,
         "line 2: file name holds a control byte: 'a\\x00b.bin'"},
        {"an empty script", "", 2, "the script is empty: nothing to play"},
        {"nothing but comments and blank lines", "# a note\n\n   \n", 2, "the script is empty"},
        {"a time and nothing else is nothing to play", "time 10:00:00.00\n", 2, "the script is empty"},
        {"byte-order mark", "\xEF\xBB\xBFwait\nquit\n", 0, ""},
        {"time overflowing an int", "time 4294967308:00:00.00\n", 2, "line 1: time must be HH:MM:SS.hh"},
        {"time, one digit of hundredths", "time 12:00:00.5\nquit\n", 0, ""},
        {"time, three digits of hundredths", "time 12:00:00.500\n", 2, "time must be"},
        {"time, seconds past 59", "time 12:00:60.00\n", 2, "time must be"},
        {"time without hundredths", "time 12:00:00\n", 2, "time must be"},
        {"time with a sign", "time +1:00:00.00\n", 2, "time must be"},
        {"run beyond an hour", "run 10000000\n", 2, "line 1: run needs seconds from 0 to 3600, not '10000000'"},
        {"run not a number", "run nan\n", 2, "run needs seconds"},
        {"run of an hour", "run 3600\nquit\n", 0, ""},
        {"moves without a value", "moves\n", 2, "line 1: 'moves' needs at least one whole number"},
        {"moves beyond a mouse line's range", "moves 1 -1000000001\n", 2,
         "line 1: moves needs whole numbers, not '-1000000001'"},
        {"moves not a number", "moves 3 x\n", 2, "moves needs whole numbers, not 'x'"},
        {"moves at the ends of the range", "moves 1000000000 0 -1000000000\nrun 1\nquit\n", 0, ""},
        {"key #", "wait\nkey #\nquit\n", 0, ""},
        {"key # before a comment", "wait\nkey a # then a comment\nquit\n", 0, ""},
        {".. inside one component", "wait\nsnap a..b.png\n", 2, "cannot write 'a..b.png'"},  // no OUTDIR
        {".. as a component", "wait\ndump x/../y\n", 2, "file must be a relative path inside the output folder"},
        {". as a component", "wait\ndump ./y\n", 2, "file must be a relative path"},
        {"empty component", "wait\ndump a//b\n", 2, "file name has an empty component"},
        {"trailing slash", "wait\ndump a/\n", 2, "file name has an empty component"},
        {"absolute", "wait\ndump /tmp/x\n", 2, "file must be a relative path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ostringstream log, err;
        // No such folder: a name the parser takes fails only when it is written.
        const int status = run_headless(c.script, "/nonexistent/zk-out", log, err);
        EXPECT_EQ(status, c.status) << err.str();
        if (c.message.empty())
            EXPECT_EQ(err.str(), "");
        else
            EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_FALSE(has_raw_control(err.str())) << err.str();
        EXPECT_LT(err.str().size(), 200u);
        const std::string l = log.str();
        EXPECT_EQ(l.substr(l.rfind("end ")), "end " + std::to_string(c.status) + "\n");
    }
}

TEST(HostileScript, TimeAndKeysParseAsWritten) {
    const struct {
        const char* line;
        int hours, minutes, seconds, hundredths;
    } times[] = {
        {"time 12:00:00.5", 12, 0, 0, 50},
        {"time 12:00:00.05", 12, 0, 0, 5},
        {"time 8:30:05.25", 8, 30, 5, 25},
        {"time 23:59:59.99", 23, 59, 59, 99},
    };
    for (const auto& t : times) {
        const Script s = parse_script(t.line);
        EXPECT_EQ(s.start.hours, t.hours) << t.line;
        EXPECT_EQ(s.start.minutes, t.minutes) << t.line;
        EXPECT_EQ(s.start.seconds, t.seconds) << t.line;
        EXPECT_EQ(s.start.hundredths, t.hundredths) << t.line;
    }
    const Script k = parse_script("key #\nkey a # b\ntype #x\n");
    ASSERT_EQ(k.commands.size(), 3u);
    EXPECT_EQ(k.commands[0].codes, std::vector<std::string>{"#"});
    EXPECT_EQ(k.commands[1].codes, std::vector<std::string>{"a"});
    EXPECT_EQ(k.commands[2].codes, (std::vector<std::string>{"#", "x"}));
}

// The packed list gives back every kind of command as it was put in, a NUL key code included.
TEST(HostileScript, PackedCommandsRoundTrip) {
    ScriptCommands list;
    std::vector<ScriptCommand> in(7);
    in[0].kind = ScriptCommand::run, in[0].seconds = 12.5, in[0].line = 1;
    in[1].kind = ScriptCommand::keys, in[1].codes = {"a", std::string("\0H", 2), std::string(1, '\0'), "b"},
    in[1].line = 2;
    in[2].kind = ScriptCommand::mouse, in[2].amount = -1000000000, in[2].line = 3;
    in[3].kind = ScriptCommand::snap, in[3].file = "sub/a..b.png", in[3].line = 4;
    in[4].kind = ScriptCommand::release, in[4].amount = 2, in[4].line = 5;
    in[5].kind = ScriptCommand::quit, in[5].line = 1000000;
    in[6].kind = ScriptCommand::moves, in[6].amounts = {3, 0, -1000000000, 1000000000}, in[6].line = 6;
    for (const auto& c : in) list.push_back(c);
    ASSERT_EQ(list.size(), in.size());
    std::size_t i = 0;
    for (const ScriptCommand& c : list) {
        const ScriptCommand& want = in[i++];
        EXPECT_EQ(c.kind, want.kind);
        EXPECT_EQ(c.line, want.line);
        EXPECT_EQ(c.seconds, want.seconds);
        EXPECT_EQ(c.codes, want.codes);
        EXPECT_EQ(c.amount, want.amount);
        EXPECT_EQ(c.amounts, want.amounts);
        EXPECT_EQ(c.file, want.file);
    }
}

// Plain ints that a drawing or text call adds to: the extremes are refused as out of limits (or,
// for tab_to, whose every n names a column, taken exactly), never wrapped.
TEST(HostileScreen, ExtremeIntsAreRefusedOrTakenExactly) {
    Screen s;
    s.set_screen_mode(Screen::kGraphicsMode);
    SpriteImage img = SpriteImage::for_size(5, 2);
    s.capture_sprite(0, 0, 4, 1, img);
    const struct {
        int x, y;
    } sprites[] = {{INT_MAX, 0}, {0, INT_MAX}, {INT_MAX - 3, INT_MAX - 1}, {INT_MIN, 0}, {316, 0}, {0, 199}};
    for (const auto& p : sprites)
        EXPECT_THROW(s.put_sprite(p.x, p.y, img, put_copy), IllegalFunctionCall) << p.x << "," << p.y;
    EXPECT_NO_THROW(s.put_sprite(315, 198, img, put_copy));

    // Columns as ((n - 1) mod 40) + 1, from column 5 of a fresh row each time.
    const struct { int n, col; } tabs[] = {{INT_MIN, 32}, {INT_MIN + 1, 33}, {INT_MAX, 7}, {0, 40}, {-39, 1}};
    for (const auto& t : tabs) {
        s.locate(10, 5);
        s.tab_to(t.n);
        const int want_row = t.col < 5 ? 11 : 10;
        EXPECT_EQ(s.text_col(), t.col) << t.n;
        EXPECT_EQ(s.text_row(), want_row) << t.n;
    }
}

}  // namespace
}  // namespace zk
