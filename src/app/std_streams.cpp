/*
 * Buffers output for a file descriptor and throws a HostError when it cannot be written. Single
 * characters, blocks and flushes all empty the buffer through drain(), and after one failed write
 * each later drain throws too.
 */
#include "app/std_streams.h"

#include <cstring>

#include "boundary/host.h"
#include "host/common/os.h"

namespace zk {

int open_missing_standard_descriptors() { return os::prepare_standard_streams(); }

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
    // Reset before anything can throw: the bytes of a failed write are dropped, not sent again by
    // a later call.
    setp(buffer_, buffer_ + sizeof buffer_);
    if (failed_) throw HostError(what_ + ": an earlier write failed", ExitStatus::bad_use);
    // One write may take just part of the bytes: with 100 left and 60 taken, the next turn sends
    // the other 40.
    while (left > 0) {
        std::string why = "Bad file descriptor";
        const long n = fd_ < 0 ? -1 : os::write_standard(fd_, p, left, why);
        if (n < 0) {
            failed_ = true;
            throw HostError(what_ + ": " + why, ExitStatus::bad_use);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

FdWriteBuf::int_type FdWriteBuf::overflow(int_type c) {
    drain();
    // With eof there is no character to store, just the buffer to empty; not_eof then returns a
    // value that does not mean failure.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize FdWriteBuf::xsputn(const char* s, std::streamsize n) {
    std::streamsize done = 0;
    while (done < n) {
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
