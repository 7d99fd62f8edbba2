// New files in a folder, never replacing one: the desktop's way to save what the player asked for.
#include "host/common/save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zk {
namespace {

bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Saved save_new_file(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
    auto fail = [&](const std::string& why) { return Saved{false, folder, why}; };
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 1; n <= 1000; ++n) {
        const std::string path = folder + "/" + (n == 1 ? name : stem + "-" + std::to_string(n) + ext);
        // O_EXCL: a file of that name (or a link) is never replaced, a second one in the same
        // second gets the next number.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail(std::strerror(errno));
        }
        const bool written = write_all(fd, bytes);
        const int saved_errno = errno;
        if (::close(fd) != 0 || !written) {
            ::unlink(path.c_str());
            return fail(std::strerror(written ? errno : saved_errno ? saved_errno : EIO));
        }
        return Saved{true, path, {}};
    }
    return fail("too many files of that name");
}

}  // namespace zk
