/*
 * Makes sure descriptors 0 to 2 are open and gives C++ streams an output buffer that writes
 * straight to a descriptor. Bytes gather in a fixed buffer until it fills or is synced, and
 * drain() does the writing for both. A failed write throws HostError and marks the buffer failed
 * for good.
 */
#include "app/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "boundary/host.h"

namespace zk {

int open_missing_standard_descriptors() {
    int closed = 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // One bit per descriptor: 0 and 2 found closed give 1 | 4 = 5.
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

FdWriteBuf::FdWriteBuf(int fd, std::string what) : fd_(fd), what_(std::move(what)) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

FdWriteBuf::~FdWriteBuf() {
    // A last failure here has nobody to tell: callers flush first and learn of it then.
    if (!failed_ && pptr() != pbase()) {
        try {
            drain();
        } catch (...) {}
    }
}

void FdWriteBuf::drain() {
    const char* p = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    // Reset before anything can throw, so bytes that fail are dropped rather than sent again; p
    // and left still cover the old contents.
    setp(buffer_, buffer_ + sizeof buffer_);
    if (failed_) throw HostError(what_ + ": an earlier write failed", ExitStatus::bad_use);
    while (left > 0) {
        // A negative descriptor is reported like a failed write, with EBADF.
        const ssize_t n = fd_ < 0 ? (errno = EBADF, -1) : ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            throw HostError(what_ + ": " + std::strerror(n < 0 ? errno : EIO), ExitStatus::bad_use);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

FdWriteBuf::int_type FdWriteBuf::overflow(int_type c) {
    // Frees the whole buffer, so c fits afterwards; with eof there is nothing to store.
    drain();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize FdWriteBuf::xsputn(const char* s, std::streamsize n) {
    std::streamsize done = 0;
    while (done < n) {
        // Drains only when full, so text longer than the buffer goes through in pieces.
        if (pptr() == epptr()) drain();
        const std::streamsize room = epptr() - pptr();
        const std::streamsize take = std::min(room, n - done);
        std::memcpy(pptr(), s + done, static_cast<std::size_t>(take));
        pbump(static_cast<int>(take));
        done += take;
    }
    return done;
}

int FdWriteBuf::sync() {
    drain();
    return 0;
}

}  // namespace zk
