// Placeholder until the big lettering lands.
#include "screen/lettering.h"
namespace zk {
const GlyphTable& glyph_table() { static GlyphTable t{}; return t; }
BigWord BigWord::of(std::string_view, int, int, int, int) { return {}; }
void write_big_word(Screen&, const BigWord&) {}
}  // namespace zk
