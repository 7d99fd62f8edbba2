// The system seam on Linux (and the web build): descriptors, openat and its kin, signals.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <utility>

#include "host/common/os.h"

namespace zk::os {
namespace {

std::string error_text(int e) { return std::strerror(e); }

// The handle is wide enough for a HANDLE on Windows; here it only ever holds a descriptor or -1,
// so narrowing it to int loses nothing.
int fd_of(std::intptr_t h) { return static_cast<int>(h); }

}  // namespace

std::vector<std::string> arguments(int argc, char** argv) { return {argv, argv + argc}; }

std::tm local_time(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

// Goes upward from 0 because open() hands out the lowest free number: by the time fd is looked at,
// the numbers below it have been dealt with. With input and error closed and output open, the
// result is 1 | 4 = 5.
int prepare_standard_streams() {
    int closed = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        // errno means something only after fcntl has failed, hence the order of the two tests;
        // just EBADF counts as closed.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        closed |= 1 << fd;
        // The lowest free number is taken: the one just found closed.
        const int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got >= 0 && got != fd) {
            ::dup2(got, fd);
            ::close(got);
        }
    }
    return closed;
}

void ignore_write_signals() {
    // With the signals ignored, write() itself fails, with EPIPE or EFBIG, and the reason reaches
    // the caller through `why`.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// May write less than `size`; the caller goes on from the count returned. A write of 0 bytes is
// told as an I/O error, so a loop over this call can't spin without progress.
long write_standard(int fd, const char* data, std::size_t size, std::string& why) {
    for (;;) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) why = error_text(errno);
        if (n == 0) why = error_text(EIO);
        return n > 0 ? static_cast<long>(n) : -1;
    }
}

WriteFile::~WriteFile() {
    if (is_open()) ::close(fd_of(handle_));
}

WriteFile::WriteFile(WriteFile&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}

WriteFile& WriteFile::operator=(WriteFile&& other) noexcept {
    if (this != &other) {
        // The file held until now is closed first, or its descriptor would leak; the test against
        // self keeps that from closing the very file being moved.
        if (is_open()) ::close(fd_of(handle_));
        handle_ = std::exchange(other.handle_, kClosed);
    }
    return *this;
}

bool WriteFile::regular() const {
    struct stat st {};
    return is_open() && ::fstat(fd_of(handle_), &st) == 0 && S_ISREG(st.st_mode);
}

// Goes on after short writes: if 4 of 10 bytes go out and the next write fails, `written` is 4 and
// the reason is returned. A size of 0 makes no system call and succeeds.
std::string WriteFile::write_all(const void* data, std::size_t size, std::size_t* written) {
    const auto* p = static_cast<const char*>(data);
    std::size_t at = 0;
    std::string why;
    while (at < size) {
        const ssize_t n = ::write(fd_of(handle_), p + at, size - at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = error_text(errno);
            break;
        }
        if (n == 0) {
            why = error_text(EIO);
            break;
        }
        at += static_cast<std::size_t>(n);
    }
    if (written) *written = at;
    return why;
}

std::string WriteFile::cut_to(std::uint64_t size) {
    // ftruncate leaves the file position where it was; without the seek, a write after a cut would
    // land past the new end and leave a gap of zeros.
    if (::ftruncate(fd_of(handle_), static_cast<off_t>(size)) != 0 ||
        ::lseek(fd_of(handle_), static_cast<off_t>(size), SEEK_SET) < 0)
        return error_text(errno);
    return {};
}

std::string WriteFile::close() {
    if (!is_open()) return error_text(EBADF);
    // The handle is given up before the result is known, so the destructor never closes the number
    // a second time, when it might already belong to another file.
    const int r = ::close(fd_of(std::exchange(handle_, kClosed)));
    return r == 0 ? std::string() : error_text(errno);
}

WriteFile create_new(const std::string& path, std::string& why, bool* exists) {
    // O_EXCL: nothing already there is opened, a link at the name included.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (exists) *exists = fd < 0 && errno == EEXIST;
    if (fd < 0) why = error_text(errno);
    // A failed open gives -1, which is kClosed: the caller gets a WriteFile that is not open.
    return WriteFile(fd);
}

WriteFile open_for_writing(const std::string& path, std::string& why) {
    // O_NONBLOCK: a FIFO with no reader is refused at once instead of holding the caller.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = error_text(errno);
        return {};
    }
    // Non-blocking mode was wanted for the open alone. Left on, a write to a full pipe would fail
    // with EAGAIN instead of waiting.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return WriteFile(fd);
}

bool WriteFile::lock_exclusively(std::string& why) {
    // A lock of the open file (not of the name): it goes with the last descriptor, a crash included.
    if (::flock(fd_of(handle_), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return true;
    why = "another program holds a lock on it";
    return false;
}

void remove_file(const std::string& path) { (void)::unlink(path.c_str()); }

// Kind and size come from the open descriptor, not the path, so what is checked is what is read.
// `text` is meant for use only when the kind is ok: after a failed read or a file too large it can
// hold part of the contents.
ReadResult read_regular_file(const std::string& path, std::size_t limit, std::string& text) {
    ReadResult r;
    text.clear();
    // O_NONBLOCK: a FIFO named as the file must not hold the caller before it is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {ReadResult::cannot_open, error_text(errno)};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r = {ReadResult::failed, error_text(errno)};
    } else if (!S_ISREG(st.st_mode)) {
        r.kind = S_ISDIR(st.st_mode) ? ReadResult::folder : ReadResult::not_regular;
    } else if (static_cast<unsigned long long>(st.st_size) > limit) {
        r.kind = ReadResult::too_large;
    } else {
        // Read to the limit and a byte past it: a file still growing is caught as well.
        try {
            // The extra byte leaves room for the read that returns 0 at the end, so a file of
            // steady size needs no growth: 100 bytes get a buffer of 101, then the text is cut to
            // 100.
            text.resize(static_cast<std::size_t>(st.st_size) + 1);
            std::size_t got = 0;
            for (;;) {
                if (got == text.size()) {
                    if (text.size() > limit) break;
                    // Reached when the file holds more than fstat reported. With a limit of 1000,
                    // a buffer of 101 grows to 202, 404, 808 and then 1001, never further.
                    text.resize(std::min(text.size() * 2, limit + 1));
                }
                const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    r = {ReadResult::failed, error_text(errno)};
                    break;
                }
                if (n == 0) break;
                got += static_cast<std::size_t>(n);
            }
            text.resize(got);
            if (r.kind == ReadResult::ok && got > limit) r.kind = ReadResult::too_large;
        } catch (const std::bad_alloc&) { r.kind = ReadResult::no_memory; }
    }
    ::close(fd);
    return r;
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Folder::~Folder() {
    if (handle_ >= 0) ::close(fd_of(handle_));
}

Folder::Folder(Folder&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(fd_of(handle_));
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

bool Folder::is_open() const { return handle_ >= 0; }

std::string Folder::open(const std::string& path) {
    // O_NONBLOCK keeps a FIFO given in its place from blocking the open.
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    // On failure the folder already open stays open; it is replaced only once the new one is
    // there.
    if (fd < 0) return error_text(errno);
    *this = Folder();
    handle_ = fd;
    return {};
}

Folder::Sub Folder::open_sub(const std::string& name, Folder& out, std::string& why) const {
    const int fd = ::openat(fd_of(handle_), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A link at the name fails with one of these codes, as does a plain file. An absent name
        // is `failed`, and `out` changes only on success.
        if (errno == ELOOP || errno == ENOTDIR) return Sub::not_a_folder;
        why = error_text(errno);
        return Sub::failed;
    }
    out = Folder();
    out.handle_ = fd;
    return Sub::ok;
}

Folder::Entry Folder::entry(const std::string& name, std::string& why) const {
    struct stat st {};
    // Looks at the link itself: followed, a link to nothing would read as absent.
    if (::fstatat(fd_of(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return Entry::absent;
        why = error_text(errno);
        return Entry::failed;
    }
    if (S_ISLNK(st.st_mode)) return Entry::link;
    return S_ISREG(st.st_mode) ? Entry::regular : Entry::other;
}

WriteFile Folder::create_new(const std::string& name, std::string& why, bool* exists) const {
    const int fd = ::openat(fd_of(handle_), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (exists) *exists = fd < 0 && errno == EEXIST;
    if (fd < 0) why = error_text(errno);
    return WriteFile(fd);
}

std::string Folder::rename(const std::string& from, const std::string& to) const {
    // Both names are looked up in the open descriptor, so this still works in the same folder if
    // its path has since been renamed.
    if (::renameat(fd_of(handle_), from.c_str(), fd_of(handle_), to.c_str()) != 0) return error_text(errno);
    return {};
}

// With flags of 0 a folder is not removed, and a link goes without its target being touched.
void Folder::remove(const std::string& name) const { (void)::unlinkat(fd_of(handle_), name.c_str(), 0); }

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

}  // namespace zk::os
