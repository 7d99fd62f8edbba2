// The screenshots where none can be written (WebAssembly without threads, where the page leaves
// the screenshot keys to the browser): the keys say so, and no writer, thread or encoder is
// linked in.
#include "host/common/screenshot_saver.h"

namespace zk {

void ScreenshotSaver::tell(const std::string& line) { tell_("zun-korba: " + line, line); }

void ScreenshotSaver::save(const Picture&, int, int) { tell("cannot save a screenshot here"); }

void ScreenshotSaver::report(bool) {}

}  // namespace zk
