#include "host/headless/out_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace zk {
namespace {

std::string error_text(int e) { return std::strerror(e); }

// Closes a descriptor on every path out.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes it now, reporting a failure (a write the file system only refuses at the close).
    int close_checked() {
        const int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

OutDir::OutDir(std::string path) : path_(std::move(path)) {}

OutDir::~OutDir() {
    if (fd_ >= 0) ::close(fd_);
}

std::string OutDir::write(std::string_view name, const std::uint8_t* data, std::size_t size) {
    if (fd_ < 0) {
        // The folder itself is the one named on the command line, links and all; O_NONBLOCK
        // keeps a FIFO given in its place from blocking the open.
        fd_ = ::open(path_.empty() ? "." : path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) return "cannot open the output folder " + (path_.empty() ? "." : path_) + ": " + error_text(errno);
    }
    // Each folder on the way, never through a link.
    Fd held;
    int dir = fd_;
    std::size_t start = 0;
    for (std::size_t slash; (slash = name.find('/', start)) != name.npos; start = slash + 1) {
        const std::string part(name.substr(start, slash - start));
        const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (next < 0) {
            const int e = errno;
            return "cannot open the folder " + part + ": " +
                   (e == ELOOP || e == ENOTDIR ? std::string("not a folder (a link or a file)") : error_text(e));
        }
        held.reset(next);
        dir = next;
    }
    const std::string leaf(name.substr(start));
    struct stat st {};
    if (::fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) return "the name is a link";
        if (!S_ISREG(st.st_mode)) return "the name is not a regular file";
    } else if (errno != ENOENT) {
        return error_text(errno);
    }

    // A temporary name beside it, made afresh (O_EXCL) so that nothing already there is opened.
    static std::atomic<unsigned> counter{0};
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string temp;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        temp = ".zk-" + std::to_string(::getpid()) + "-" + std::to_string(stamp % 1000000007ULL) + "-" +
               std::to_string(counter++) + ".tmp";
        out = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (out < 0 && errno != EEXIST) return "cannot create a file: " + error_text(errno);
    }
    if (out < 0) return "cannot create a file: " + error_text(EEXIST);
    Fd file(out);
    std::string why;
    if (!write_all(out, data, size))
        why = error_text(errno);
    else if (file.close_checked() != 0)
        why = error_text(errno);
    else if (::renameat(dir, temp.c_str(), dir, leaf.c_str()) != 0)
        why = error_text(errno);
    if (!why.empty()) ::unlinkat(dir, temp.c_str(), 0);
    return why;
}

}  // namespace zk
