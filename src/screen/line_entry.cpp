#include "screen/line_entry.h"

#include <vector>

namespace zk {
namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

ParsedField parse_entry_field(std::string_view entry) {
    std::size_t i = 0;
    while (i < entry.size() && blank(entry[i])) ++i;
    ParsedField r;
    std::size_t rest = 0;
    if (i < entry.size() && entry[i] == '"') {
        const std::size_t close = entry.find('"', i + 1);
        if (close == std::string_view::npos) {
            r.field = std::string(entry.substr(i + 1));
            rest = entry.size();
        } else {
            r.field = std::string(entry.substr(i + 1, close - i - 1));
            rest = close + 1;
        }
    } else {
        std::size_t end = entry.find(',', i);
        if (end == std::string_view::npos) end = entry.size();
        std::size_t last = end;
        while (last > i && blank(entry[last - 1])) --last;
        r.field = std::string(entry.substr(i, last - i));
        rest = end;
    }
    for (std::size_t k = rest; k < entry.size(); ++k) {
        if (!blank(entry[k])) return {false, {}};
    }
    r.ok = true;
    return r;
}

std::string read_line(Screen& screen, const KeyReader& keys) {
    struct Echo {
        int row, col;
        std::uint64_t scrolls;
    };
    for (;;) {
        std::string entry;
        std::vector<Echo> echoes;
        screen.show_cursor = true;
        for (;;) {
            const std::string k = keys.next_key();
            if (k.size() != 1) continue;  // extended keys do not edit the entry
            const auto c = static_cast<unsigned char>(k[0]);
            if (c == 13) break;
            if (c == 8) {
                if (entry.empty()) continue;
                entry.pop_back();
                const Echo e = echoes.back();
                echoes.pop_back();
                // The echo may have scrolled up since it was written; row 25 never scrolls.
                const long long row =
                    e.row == Screen::kTextRows ? e.row : e.row - static_cast<long long>(screen.scrolls() - e.scrolls);
                if (row >= 1) {
                    screen.locate(static_cast<int>(row), e.col);
                    screen.put_char(' ');
                    screen.locate(static_cast<int>(row), e.col);
                }
                continue;
            }
            if (c < 32 || c == 127) continue;  // other control keys are not text
            if (entry.size() >= kMaxEntryLength) {
                if (keys.bell) keys.bell();
                continue;
            }
            entry += static_cast<char>(c);
            if (screen.text_col() > screen.text_width()) screen.new_line();
            echoes.push_back({screen.text_row(), screen.text_col(), screen.scrolls()});
            screen.put_char(c);
        }
        screen.show_cursor = false;
        screen.new_line();
        ParsedField f = parse_entry_field(entry);
        if (f.ok) return f.field;
        screen.print_text("Redo from start", Line::end);
    }
}

}  // namespace zk
