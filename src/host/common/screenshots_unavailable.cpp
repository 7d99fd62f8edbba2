// The frontend where no screenshot can be written (WebAssembly without threads, where the page
// leaves the screenshot keys to the browser): the keys say so, and no writer, thread or encoder
// is linked in.
#include "host/common/frontend.h"

namespace zk {

void Frontend::save_screenshot_now() { tell("cannot save a screenshot here"); }

void Frontend::report_screenshots(bool) {}

}  // namespace zk
