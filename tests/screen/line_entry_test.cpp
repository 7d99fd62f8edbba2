/*
 * Checks typed line entry at two levels: parsing a finished entry into a field, and the key-by-key
 * loop with echo, backspace, bell and retry. A scripted typist supplies the keys, so read_line
 * runs without a real keyboard. Its result is compared with the text, and the cursor and screen
 * cells show whether the echo kept in step.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "screen/line_entry.h"
#include "screen/screen.h"

namespace zk {
namespace {

// Holds the keys still to be read, one string each, and counts the bells. The reader captures this
// object by address, so it must not outlive it.
struct Typist {
    std::deque<std::string> keys;
    int bells = 0;
    KeyReader reader() {
        return {[this] {
                    // Without this, a read_line that missed the Enter would have nothing to stop
                    // it. The exception makes the test fail instead.
                    if (keys.empty()) throw std::runtime_error("read past the typed keys");
                    std::string k = keys.front();
                    keys.pop_front();
                    return k;
                },
                [this] { ++bells; }};
    }
    void type(const std::string& text) {
        for (char c : text) keys.emplace_back(1, c);
    }
    void enter() { keys.emplace_back(1, '\r'); }
};

TEST(EntryField, Parsing) {
    const struct {
        const char* entry;
        bool ok;
        const char* field;
    } cases[] = {
        {"Clinky", true, "Clinky"},
        {"   Clinky  ", true, "Clinky"},
        {"\t Clinky", true, "Clinky"},
        {"Clinky,Jr", false, ""},
        {"Clinky,", false, ""},
        {"\"Clinky, Jr\"", true, "Clinky, Jr"},
        {"  \"a b\"   ", true, "a b"},
        {"\"a\"b", false, ""},
        {"\"open", true, "open"},
        {"   ", true, ""},
        {"", true, ""},
        {"a\"b", true, "a\"b"},
        {"2.5 x", true, "2.5 x"},
    };
    for (const auto& c : cases) {
        // Outer blanks are trimmed and a bare comma refuses the entry. Opening quotes protect
        // commas and need no closing pair, but text after a closing quote is refused. A quote in
        // the middle, as in a"b, is an ordinary character. The field is compared only for accepted
        // entries.
        const ParsedField f = parse_entry_field(c.entry);
        EXPECT_EQ(f.ok, c.ok) << c.entry;
        if (c.ok) { EXPECT_EQ(f.field, c.field) << c.entry; }
    }
}

TEST(LineEntry, EchoBackspaceAndEnter) {
    Screen s;
    s.locate(20, 16);
    s.set_text_colour(56);
    Typist t;
    t.type("Zak");
    t.keys.emplace_back(1, '\b');
    t.keys.emplace_back(1, '\b');
    // The length is given because the string starts with a zero byte, which would otherwise end it
    // at once.
    t.keys.emplace_back(std::string("\0H", 2));  // an arrow key does nothing
    t.type("e");
    t.enter();
    EXPECT_EQ(read_line(s, t.reader()), "Ze");
    EXPECT_EQ(s.text_row(), 21);
    EXPECT_EQ(s.text_col(), 1);
    // The erased cell at column 18 holds a blank again; column 17 shows the echoed 'e'.
    bool any = false;
    // Cells are 8 pixels square and count from 1: row 20 starts at y = 19 * 8 = 152, column 18 at
    // x = 17 * 8 = 136.
    for (int y = 152; y < 160; ++y)
        for (int x = 136; x < 144; ++x) any |= s.pixel(x, y) != 0;
    EXPECT_FALSE(any);
    bool e_drawn = false;
    for (int y = 152; y < 160; ++y)
        for (int x = 128; x < 136; ++x) e_drawn |= s.pixel(x, y) == 56;
    EXPECT_TRUE(e_drawn);
}

TEST(LineEntry, LimitRingsTheBellAndKeepsTheFirst255) {
    Screen s;
    Typist t;
    t.type(std::string(300, 'n'));
    t.enter();
    const std::string got = read_line(s, t.reader());
    EXPECT_EQ(got.size(), 255u);
    // Each key past the 255th is dropped with a bell, 300 - 255 = 45, and Enter still ends the
    // line.
    EXPECT_EQ(t.bells, 45);
}

TEST(LineEntry, RedoFromStartThenAccepts) {
    Screen s;
    s.locate(5, 1);
    Typist t;
    // The bare comma has the first entry refused, so read_line asks again within the same call.
    // The quoted form gets through.
    t.type("Clinky,Jr");
    t.enter();
    t.type("\"Clinky, Jr\"");
    t.enter();
    EXPECT_EQ(read_line(s, t.reader()), "Clinky, Jr");
    // Entry on row 5, the refusal on row 6, the second entry on row 7.
    EXPECT_EQ(s.text_row(), 8);
}

TEST(LineEntry, BackspaceOnAWrappedEntryReturnsToThePreviousRow) {
    Screen s;
    s.locate(3, 39);
    Typist t;
    t.type("abc");  // a at 39, b at 40, c at row 4 column 1
    t.keys.emplace_back(1, '\b');
    // The first backspace removes c from row 4, the second has to go back up to column 40 of row 3
    // for b. Q then takes b's place.
    t.keys.emplace_back(1, '\b');
    t.type("Q");
    t.enter();
    EXPECT_EQ(read_line(s, t.reader()), "aQ");
}

TEST(LineEntry, BackspaceFindsAnEchoOnTheRowThatNeverScrolls) {
    Screen s;
    s.set_screen_mode(0);
    s.locate(25, 40);
    Typist t;
    t.type("cb");  // c on row 25; b wraps to a new line, which scrolls rows 1..24
    t.keys.emplace_back(1, '\b');
    t.keys.emplace_back(1, '\b');
    t.enter();
    EXPECT_EQ(read_line(s, t.reader()), "");
    // The c was not moved by the scroll, so its echo must be erased where it was typed and not one
    // row higher. Both cells have to end up blank.
    EXPECT_EQ(s.text_char(25, 40), ' ');
    EXPECT_EQ(s.text_char(24, 1), ' ');
}

}  // namespace
}  // namespace zk
