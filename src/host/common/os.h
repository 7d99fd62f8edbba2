// The one place the program meets the operating system for files, the local time, the standard
// streams and signals: os_posix.cpp on Linux (and the web build), os_windows.cpp on Windows. Paths
// are UTF-8 everywhere above it. Every file is binary: bytes go out as they are given, a '\n'
// never becomes "\r\n". Errors read as the C library words them (strerror), the same on every
// system, so a message the program prints is the same on each.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "boundary/host.h"

namespace zk::os {

// The command line's arguments in UTF-8 (Windows hands main() its "ANSI" code page's; it is asked
// for the UTF-16 line instead).
std::vector<std::string> arguments(int argc, char** argv);

// The local time of day for a time_t (localtime_r, localtime_s).
std::tm local_time(std::time_t t);
// The local time of day now, to the hundredth (a leap second read as :59).
TimeOfDay time_of_day_now();

// Standard input, output and error that arrive closed are opened on the null device, before
// anything else opens a file: otherwise the first file opened takes the number, and what the
// program writes as a notice or a log goes into it. The three are put in binary mode. Returns
// which arrived closed: bit 0 for input, 1 for output, 2 for error.
int prepare_standard_streams();

// A closed pipe or a file over its size limit is a write that fails and is told, not a signal
// that ends the program with no word (where the system has such signals).
void ignore_write_signals();

// Writes to a descriptor of the C library (standard output or error): the bytes written (at least one), or -1 with the
// reason in `why`; retried when a signal interrupts it.
long write_standard(int fd, const char* data, std::size_t size, std::string& why);

// A file open for writing; closed when it goes.
class WriteFile {
public:
    WriteFile() = default;
    ~WriteFile();
    WriteFile(WriteFile&& other) noexcept;
    WriteFile& operator=(WriteFile&& other) noexcept;
    WriteFile(const WriteFile&) = delete;
    WriteFile& operator=(const WriteFile&) = delete;

    bool is_open() const { return handle_ != kClosed; }
    // A regular file (not a device, a pipe or a FIFO): one whose length can be cut.
    bool regular() const;
    // Writes all of it at the file's position; "" or why not. `written` (when given) counts what
    // went out before a failure.
    std::string write_all(const void* data, std::size_t size, std::size_t* written = nullptr);
    // Cuts the file to `size` bytes and puts its position there.
    std::string cut_to(std::uint64_t size);
    // Closes it, telling a failure (a write the file system refuses only at the close).
    std::string close();
    // Takes a lock on the file that a second program's attempt on the same file fails to get,
    // held until this file is closed (or the program ends). False (and why) only when another
    // holds it: on a file system that keeps no locks the file goes unlocked.
    bool lock_exclusively(std::string& why);

    // Only for the seam's own implementations.
    static constexpr std::intptr_t kClosed = -1;
    explicit WriteFile(std::intptr_t handle) : handle_(handle) {}

private:
    std::intptr_t handle_ = kClosed;  // a descriptor, or a HANDLE
};

// Creates `path` as a new file for writing: never an existing file, nor through a link at its
// name (`exists` is set when something of that name is there).
WriteFile create_new(const std::string& path, std::string& why, bool* exists = nullptr);
// Opens an existing file for writing, keeping its contents; a FIFO with no reader is refused at
// once rather than waited on.
WriteFile open_for_writing(const std::string& path, std::string& why);
// Removes a file (not a folder).
void remove_file(const std::string& path);

// A regular file read whole, up to `limit` bytes.
struct ReadResult {
    enum Kind {
        ok,
        cannot_open,  // `error` says why
        folder,
        not_regular,  // a device, a FIFO, a socket
        too_large,    // more than `limit` bytes, or growing past it as it is read
        failed,       // a read failed: `error` says why
        no_memory,
    };
    Kind kind = ok;
    std::string error;
};
ReadResult read_regular_file(const std::string& path, std::size_t limit, std::string& text);

// Whether a folder of that name is there (links followed).
bool is_folder(const std::string& path);

// A folder, opened once, in which files are written without anything outside it being reached:
// each name is one component (no '/', no "..", none the system reads as a device or a stream),
// and nothing at a name inside it is followed when it is a link (a symbolic link, a junction or
// another reparse point).
class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The folder named (links on the way to it followed, as the user named it); "" or why not.
    std::string open(const std::string& path);
    bool is_open() const;

    enum class Sub { ok, not_a_folder, failed };
    // A folder inside this one, never through a link. On `failed`, `why` says why.
    Sub open_sub(const std::string& name, Folder& out, std::string& why) const;

    enum class Entry { absent, regular, link, other, failed };
    // What is at `name`, the link itself when it is one. On `failed`, `why` says why.
    Entry entry(const std::string& name, std::string& why) const;

    // A new file at `name` (never an existing one, nor through a link).
    WriteFile create_new(const std::string& name, std::string& why, bool* exists) const;
    // Gives the file `from` the name `to`, replacing a regular file there in one step.
    std::string rename(const std::string& from, const std::string& to) const;
    void remove(const std::string& name) const;

private:
    std::intptr_t handle_ = -1;  // a descriptor, or a HANDLE
};

// The program's process id, for temporary names.
unsigned long process_id();

// A shared library loaded (dlopen, LoadLibraryW), unloaded when it goes: the test frontends'
// way to a libretro core.
class Library {
public:
    // Loads it, throwing std::runtime_error with the system's reason when it cannot.
    explicit Library(const std::string& path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    // The address of an exported symbol, or null.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

}  // namespace zk::os
