// New files in a folder, never replacing one: the desktop's way to save what the player asked for.
#include "host/common/save_file.h"

#include "host/common/os.h"

namespace zk {

Saved save_new_file(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    auto fail = [&](const std::string& why) { return Saved{false, folder, why}; };
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 1; n <= 1000; ++n) {
        const std::string path = folder + "/" + (n == 1 ? name : stem + "-" + std::to_string(n) + ext);
        // Created afresh: a file of that name (or a link) is never replaced, a second one in the
        // same second gets the next number.
        std::string why;
        bool exists = false;
        os::WriteFile file = os::create_new(path, why, &exists);
        if (!file.is_open()) {
            if (exists) continue;
            return fail(why);
        }
        why = file.write_all(bytes.data(), bytes.size());
        const std::string closed = file.close();
        if (why.empty()) why = closed;
        if (!why.empty()) {
            os::remove_file(path);
            return fail(why);
        }
        return Saved{true, path, {}};
    }
    return fail("too many files of that name");
}

}  // namespace zk
