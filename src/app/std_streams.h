#pragma once
#include <streambuf>
#include <string>

namespace zk {

// Descriptors 0, 1 and 2 that arrive closed are opened on /dev/null, before anything else opens a
// descriptor: otherwise the first file or connection opened takes the number, and whatever the
// program writes as a notice or a log goes into it (into the X protocol stream, for one).
// Returns which arrived closed: bit 0 for standard input, 1 for output, 2 for error.
int open_missing_standard_descriptors();

// A stream buffer writing to a descriptor, whose failures (a full disk, a closed pipe) are not
// lost: the first one throws a HostError with `what` and the cause, exit status 2. A descriptor
// of -1 stands for one that arrived closed: every write to it fails. An ostream
// over it should have exceptions(badbit) set, so that the error reaches the caller as it is.
class FdWriteBuf : public std::streambuf {
public:
    FdWriteBuf(int fd, std::string what);
    ~FdWriteBuf() override;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void drain();

    int fd_;
    std::string what_;
    bool failed_ = false;
    char buffer_[1 << 14];
};

}  // namespace zk
