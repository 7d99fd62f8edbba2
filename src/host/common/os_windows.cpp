// The system seam on Windows: UTF-16 paths and handles (CreateFileW and its kin), never the C
// runtime's text mode.
#include <windows.h>
#include <winternl.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <new>
#include <utility>
#include <vector>

#include "host/common/os.h"

namespace zk::os {
namespace {

// A Windows error in the words glibc's strerror gives its nearest errno, so that a message reads
// the same on each system.
std::string error_text(DWORD e) {
    // Several codes share one text, so a caller that must tell cases apart, as the `exists` tests
    // do, compares the raw code before it comes here.
    switch (e) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return "No such file or directory";
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_PRIVILEGE_NOT_HELD: return "Permission denied";
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return "File exists";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return "No space left on device";
        case ERROR_DIRECTORY: return "Not a directory";
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA: return "Broken pipe";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return "Cannot allocate memory";
        case ERROR_INVALID_HANDLE: return "Bad file descriptor";
        case ERROR_WRITE_PROTECT: return "Read-only file system";
        case ERROR_FILENAME_EXCED_RANGE: return "File name too long";
        case ERROR_DIR_NOT_EMPTY: return "Directory not empty";
        case ERROR_CANT_RESOLVE_FILENAME: return "Too many levels of symbolic links";
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_PARAMETER: return "Invalid argument";
        case ERROR_NOT_SAME_DEVICE: return "Invalid cross-device link";
        // ERROR_WRITE_FAULT has no case of its own and lands here, which is the text the write
        // functions want when a write makes no progress.
        default: return "Input/output error";
    }
}
// Must run before any other call that can set the thread's last error. Folder::open, for one,
// takes the text before it closes the handle.
std::string last_error() { return error_text(GetLastError()); }

HANDLE handle_of(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }
// INVALID_HANDLE_VALUE becomes -1, the value Folder takes for closed, and handle_of(-1) gives
// INVALID_HANDLE_VALUE back.
std::intptr_t to_int(HANDLE h) { return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<std::intptr_t>(h); }

// UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool wide(const std::string& s, std::wstring& out) {
    out.clear();
    // MultiByteToWideChar fails on a length of 0, so an empty string is settled here as a success.
    // Callers for which an empty path is an error test for it themselves.
    if (s.empty()) return true;
    if (s.size() > INT_MAX) return false;
    // The first call only counts the UTF-16 units and the second fills them in: "é", two bytes,
    // gives n = 1. MB_ERR_INVALID_CHARS makes malformed bytes fail instead of turning into U+FFFD,
    // which would name another file.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), nullptr, 0);
    if (n <= 0) return false;
    out.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(), static_cast<int>(s.size()), out.data(), n);
    return true;
}

std::string narrow(const wchar_t* s) {
    // With a length of -1 the count includes the terminator: L"ab" gives n = 3, three bytes are
    // written and pop_back drops the last. An empty string gives 1, a failure 0, and both return
    // an empty string.
    const int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
    out.pop_back();
    return out;
}

// glibc's text for EILSEQ. It stands apart from error_text because callers give it when wide()
// says no, without asking for an error code.
constexpr const char* kNotUtf8 = "Invalid or incomplete multibyte or wide character";

// One component of a name inside a folder, as Windows would take it: anything else might reach
// another stream of a file (name:stream), a device (CON, NUL, COM1...) or another folder (a '\'),
// or be stored under another name than the one given (a trailing dot or space).
bool plain_component(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    for (const wchar_t c : name)
        if (c < 0x20 || c == L'\\' || c == L'/' || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'<' ||
            c == L'>' || c == L'|')
            return false;
    if (name.back() == L'.' || name.back() == L' ') return false;
    // Windows finds a device name in what precedes the first dot, spaces at its end ignored: both
    // "nul.txt" and "nul .txt" give the stem "NUL". Without a dot, find returns npos and the whole
    // name is the stem.
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    // Device names match in any case. Only ASCII goes through toupper, whose argument must fit an
    // unsigned char.
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](wchar_t c) { return c < 0x80 ? static_cast<wchar_t>(std::toupper(c)) : c; });
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* d : kDevices)
        if (stem == d) return false;
    // "com1.log" gives the stem "COM1" and is refused, while "com10" has five characters and
    // passes. 0xB9, 0xB2 and 0xB3 are the superscript digits 1, 2 and 3, which Windows takes as
    // port numbers too.
    if (stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
        ((stem[3] >= L'0' && stem[3] <= L'9') || stem[3] == 0xB9 || stem[3] == 0xB2 || stem[3] == 0xB3))
        return false;
    return true;
}
constexpr const char* kNotAName = "Invalid argument (not a name Windows can hold)";

BY_HANDLE_FILE_INFORMATION info_of(HANDLE h, bool& ok) {
    // Zeroed first, so that a caller may compute with the fields before it looks at ok, as
    // read_regular_file does with the size.
    BY_HANDLE_FILE_INFORMATION info{};
    ok = GetFileInformationByHandle(h, &info) != 0;
    return info;
}

// What a handle opened without following a reparse point refers to.
bool is_reparse_point(const BY_HANDLE_FILE_INFORMATION& info) {
    return (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// CREATE_NEW: nothing already there is opened, a link at the name included.
std::intptr_t create_exclusively(const std::wstring& path, std::string& why, bool* exists) {
    // FILE_SHARE_READ alone lets others read the file as it grows, but not open it for writing,
    // rename it or delete it while this handle is open.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        // Written only on failure, so the caller has to set it to false beforehand, as create_new
        // does.
        if (exists) *exists = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS;
        why = error_text(e);
    }
    return to_int(h);
}

}  // namespace

std::vector<std::string> arguments(int argc, char** argv) {
    int n = 0;
    // argv comes in the process's ANSI code page, which cannot hold every character, so the UTF-16
    // command line is split again. argc and argv serve only when that fails.
    wchar_t** w = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!w) return {argv, argv + argc};
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(narrow(w[i]));
    // The pointers and the strings are one block, released by one call, and only once each string
    // has been converted.
    LocalFree(w);
    return out;
}

std::tm local_time(std::time_t t) {
    std::tm local{};
    // Microsoft's localtime_s takes the result first and the time second, the reverse of the C
    // standard's function.
    localtime_s(&local, &t);
    return local;
}

int prepare_standard_streams() {
    // One bit per descriptor that had nothing behind it: 5 means that standard input (1) and
    // standard error (4) were closed.
    int closed = 0;
    // In ascending order, because an open takes the lowest free descriptor. Left empty, 1 or 2
    // could go to a file opened later, which would then receive the program's output.
    for (int fd = 0; fd <= 2; ++fd) {
        const intptr_t h = _get_osfhandle(fd);
        if (h == -1 || h == -2) {  // -2: no console or stream behind it
            closed |= 1 << fd;
            const int got = _wopen(L"NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
            // A descriptor that was free is usually filled by the open itself. One that exists
            // without a stream (-2) is still taken, so NUL arrives under another number and is
            // copied over it.
            if (got >= 0 && got != fd) {
                _dup2(got, fd);
                _close(got);
            }
        }
        // Binary: the C runtime's text mode would turn every '\n' of a log into "\r\n".
        _setmode(fd, _O_BINARY);
    }
    SetConsoleOutputCP(CP_UTF8);
    return closed;
}

void ignore_write_signals() {
    // Windows raises no signal for a broken pipe or a large file: the write fails and says so.
}

long write_standard(int fd, const char* data, std::size_t size, std::string& why) {
    // Writes to the handle beneath the descriptor, past the C runtime's buffers: text still held
    // in stdout's buffer would come out after this.
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE || h == reinterpret_cast<HANDLE>(-2)) {
        why = "Bad file descriptor";
        return -1;
    }
    DWORD n = 0;
    // At most 1 GiB goes out per call, which fits both the DWORD and the 32-bit long returned. The
    // caller has to go on from the count it gets back. The leading :: picks the Windows function
    // over the class WriteFile.
    if (!::WriteFile(h, data, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &n, nullptr)) {
        why = last_error();
        return -1;
    }
    // No progress counts as a failure, so that a caller looping until all is written cannot spin
    // for ever.
    if (n == 0) {
        why = error_text(ERROR_WRITE_FAULT);
        return -1;
    }
    return static_cast<long>(n);
}

WriteFile::~WriteFile() {
    // An error from closing is lost here. A caller that wants to know of it calls close() first.
    if (is_open()) CloseHandle(handle_of(handle_));
}

// The source is left closed, so that just one object ever closes the handle.
WriteFile::WriteFile(WriteFile&& other) noexcept : handle_(std::exchange(other.handle_, kClosed)) {}

WriteFile& WriteFile::operator=(WriteFile&& other) noexcept {
    if (this != &other) {
        // The handle held so far is closed before the new one replaces it, or it would leak.
        if (is_open()) CloseHandle(handle_of(handle_));
        handle_ = std::exchange(other.handle_, kClosed);
    }
    return *this;
}

bool WriteFile::regular() const {
    // Pipes and consoles are not of type disk and stop here. A folder's handle is, hence the
    // attribute test below.
    if (!is_open() || GetFileType(handle_of(handle_)) != FILE_TYPE_DISK) return false;
    bool ok = false;
    const auto info = info_of(handle_of(handle_), ok);
    return ok && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string WriteFile::write_all(const void* data, std::size_t size, std::size_t* written) {
    const auto* p = static_cast<const char*>(data);
    std::size_t at = 0;
    std::string why;
    // Goes on after a short write and splits large data: 2.5 GiB takes at least three calls. A
    // size of 0 makes no call and succeeds.
    while (at < size) {
        DWORD n = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size - at, 1u << 30));
        if (!::WriteFile(handle_of(handle_), p + at, chunk, &n, nullptr)) {
            why = last_error();
            break;
        }
        if (n == 0) {
            why = error_text(ERROR_WRITE_FAULT);
            break;
        }
        at += n;
    }
    // Set on failure too, so that the caller knows how many bytes went out before the error, for
    // instance to cut the file back with cut_to.
    if (written) *written = at;
    return why;
}

std::string WriteFile::cut_to(std::uint64_t size) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts or extends the file at the file pointer, so the pointer moves first. It
    // stays there, and the next write_all goes on from the new end.
    if (!SetFilePointerEx(handle_of(handle_), at, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_of(handle_)))
        return last_error();
    return {};
}

std::string WriteFile::close() {
    if (!is_open()) return error_text(ERROR_INVALID_HANDLE);
    // handle_ is marked closed before the result is known, so that the destructor does not close
    // the same handle again when CloseHandle fails.
    if (!CloseHandle(handle_of(std::exchange(handle_, kClosed)))) return last_error();
    return {};
}

bool WriteFile::lock_exclusively(std::string& why) {
    // Windows' locks bar other handles from the bytes locked: one byte far past any recording's end
    // is locked, so that a reader of the file is not barred, only a second lock.
    OVERLAPPED at{};
    // The two halves make offset 0x7FFFFFFFFFFFFFFE, so the one locked byte ends at the largest
    // signed 64-bit offset. Windows allows a lock past the end of a file. Each program must use
    // this same byte, or the locks would not meet.
    at.Offset = 0xFFFFFFFEu;
    at.OffsetHigh = 0x7FFFFFFFu;
    if (LockFileEx(handle_of(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return true;
    const DWORD e = GetLastError();
    // Only a lock held by someone else returns false. Any other error, such as a file system
    // without locks, returns true and the caller goes on unlocked.
    if (e != ERROR_LOCK_VIOLATION && e != ERROR_IO_PENDING) return true;
    why = "another program holds a lock on it";
    return false;
}

WriteFile create_new(const std::string& path, std::string& why, bool* exists) {
    // Set before anything can fail, since a bad path returns without reaching create_exclusively.
    if (exists) *exists = false;
    std::wstring w;
    // wide() accepts an empty string, hence the separate test.
    if (!wide(path, w) || path.empty()) {
        why = path.empty() ? "No such file or directory" : kNotUtf8;
        return {};
    }
    return WriteFile(create_exclusively(w, why, exists));
}

WriteFile open_for_writing(const std::string& path, std::string& why) {
    std::wstring w;
    if (!wide(path, w) || path.empty()) {
        why = path.empty() ? "No such file or directory" : kNotUtf8;
        return {};
    }
    // Existing contents stay, with the file pointer at the start. Other writers may open the file
    // as well, so sharing does not keep two programs apart; lock_exclusively does.
    const HANDLE h = CreateFileW(w.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) why = last_error();
    return WriteFile(to_int(h));
}

void remove_file(const std::string& path) {
    std::wstring w;
    // Gives no word of a failure: a path that is not UTF-8 or a file that cannot be deleted is
    // passed over.
    if (wide(path, w)) DeleteFileW(w.c_str());
}

ReadResult read_regular_file(const std::string& path, std::size_t limit, std::string& text) {
    text.clear();
    std::wstring w;
    if (!wide(path, w)) return {ReadResult::cannot_open, kNotUtf8};
    if (path.empty()) return {ReadResult::cannot_open, "No such file or directory"};
    // BACKUP_SEMANTICS opens a folder too, to say it is one.
    const HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return {ReadResult::cannot_open, last_error()};
    // No branch below sets ok, so success is what a default ReadResult stands for.
    ReadResult r;
    bool ok = false;
    const auto info = info_of(h, ok);
    const std::uint64_t size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    // The type comes before ok, as GetFileInformationByHandle may fail on a pipe or device, which
    // should be reported as not regular rather than as a failed read.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        r.kind = ReadResult::not_regular;
    } else if (!ok) {
        r = {ReadResult::failed, last_error()};
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        r.kind = ReadResult::folder;
    } else if (size > limit) {
        r.kind = ReadResult::too_large;
    } else {
        try {
            // The spare byte lets the end be seen without growing: a 10-byte file gets 11 bytes,
            // the first read fills 10 and the next returns 0.
            text.resize(static_cast<std::size_t>(size) + 1);
            std::size_t got = 0;
            for (;;) {
                if (got == text.size()) {
                    // The file may have grown since its size was taken. The buffer doubles up to
                    // limit + 1 bytes: with a limit of 100, filling byte 101 proves the file too
                    // large, and nothing more is read.
                    if (text.size() > limit) break;
                    text.resize(std::min(text.size() * 2, limit + 1));
                }
                DWORD n = 0;
                const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - got, 1u << 30));
                if (!ReadFile(h, text.data() + got, chunk, &n, nullptr)) {
                    r = {ReadResult::failed, last_error()};
                    break;
                }
                if (n == 0) break;
                got += n;
            }
            // Cuts the text to what was read, after a failed read too, so a caller must look at
            // the kind before using it.
            text.resize(got);
            if (r.kind == ReadResult::ok && got > limit) r.kind = ReadResult::too_large;
        } catch (const std::bad_alloc&) { r.kind = ReadResult::no_memory; }
    }
    CloseHandle(h);
    return r;
}

bool is_folder(const std::string& path) {
    std::wstring w;
    if (path.empty() || !wide(path, w)) return false;
    const DWORD a = GetFileAttributesW(w.c_str());
    // INVALID_FILE_ATTRIBUTES has all its bits set, the folder bit included, so it must be ruled
    // out first.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

Folder::~Folder() {
    if (handle_ != -1) CloseHandle(handle_of(handle_));
}

Folder::Folder(Folder&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (handle_ != -1) CloseHandle(handle_of(handle_));
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

bool Folder::is_open() const { return handle_ != -1; }

namespace {

// One name inside a folder, as UTF-16; false and why when it cannot be one.
bool component(const std::string& name, std::wstring& w, std::string& why) {
    if (!wide(name, w)) {
        why = kNotUtf8;
        return false;
    }
    // open_at stores the length in bytes in a USHORT: 32767 characters make 65534, while 32768
    // would make 65536 and wrap to 0.
    if (!plain_component(w) || w.size() > 32767) {
        why = kNotAName;
        return false;
    }
    return true;
}

// Opens `name` inside the folder `root` by its handle, as openat does with a descriptor: the name is
// looked up in that folder whatever becomes of the path that led to it, and a reparse point (a
// symbolic link, a junction) at the name is opened itself, never followed.
HANDLE open_at(std::intptr_t root, const std::wstring& name, ACCESS_MASK access, ULONG share, ULONG disposition,
               ULONG options, DWORD& error) {
    UNICODE_STRING us;
    us.Buffer = const_cast<wchar_t*>(name.c_str());
    // Counted in bytes, without the terminator. The const_cast above serves only the field's type,
    // as the name is just read.
    us.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    us.MaximumLength = us.Length;
    OBJECT_ATTRIBUTES oa;
    InitializeObjectAttributes(&oa, &us, OBJ_CASE_INSENSITIVE, handle_of(root), nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE h = nullptr;
    // SYNCHRONIZE has to go with FILE_SYNCHRONOUS_IO_NONALERT, or NtCreateFile refuses the call.
    // With both, ReadFile-style calls on the handle wait for their result.
    const NTSTATUS status =
        NtCreateFile(&h, access | SYNCHRONIZE, &oa, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share, disposition,
                     options | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
    // The native call returns its status instead of setting the last error. It is turned into a
    // Windows code for error_text, and `error` is written only on failure.
    if (status < 0) {
        error = RtlNtStatusToDosError(status);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// Enough to open names beneath the folder and to read its attributes through info_of, with no
// right to change it.
constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;

}  // namespace

// Each folder is held by its handle, opened without FILE_SHARE_DELETE: it can be neither renamed
// nor removed (nor put back as a junction) while it is used, and every name is opened relative to
// the handle.
std::string Folder::open(const std::string& path) {
    std::wstring w;
    // An empty path means the current folder here, not an error as in the functions that take a
    // file's path.
    if (!wide(path.empty() ? "." : path, w)) return kNotUtf8;
    // Unlike open_sub, this follows a link at the path: the caller's own path may lead through
    // one. Windows opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE h = CreateFileW(w.c_str(), kFolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    bool ok = false;
    const auto info = info_of(h, ok);
    if (!ok || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const std::string why = ok ? "Not a directory" : last_error();
        CloseHandle(h);
        return why;
    }
    *this = Folder();
    // Reached only on success, so a failed open leaves this object holding the folder it had.
    handle_ = to_int(h);
    return {};
}

Folder::Sub Folder::open_sub(const std::string& name, Folder& out, std::string& why) const {
    std::wstring w;
    if (!component(name, w, why)) return Sub::failed;
    DWORD error = 0;
    // No option demands a folder, so a file opens as well and can be told apart below as
    // not_a_folder.
    const HANDLE h = open_at(handle_, w, kFolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, 0, error);
    if (h == INVALID_HANDLE_VALUE) {
        why = error_text(error);
        return Sub::failed;
    }
    bool ok = false;
    const auto info = info_of(h, ok);
    // A junction carries the folder attribute too, so the reparse test is what keeps a walk from
    // leaving the tree.
    if (!ok || is_reparse_point(info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const std::string failure = ok ? "" : last_error();
        CloseHandle(h);
        if (ok) return Sub::not_a_folder;
        why = failure;
        return Sub::failed;
    }
    // The old handle goes only after the new one is open, so `out` may be this very folder when
    // walking down a path.
    out = Folder();
    out.handle_ = to_int(h);
    return Sub::ok;
}

Folder::Entry Folder::entry(const std::string& name, std::string& why) const {
    std::wstring w;
    if (!component(name, w, why)) return Entry::failed;
    DWORD error = 0;
    // Asks for attributes only and shares everything, so that the look neither fails on nor
    // hinders others using the file.
    const HANDLE h = open_at(handle_, w, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             FILE_OPEN, 0, error);
    if (h == INVALID_HANDLE_VALUE) {
        // An absent name is an answer, not a failure, and leaves why as it was.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Entry::absent;
        why = error_text(error);
        return Entry::failed;
    }
    bool ok = false;
    const auto info = info_of(h, ok);
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    const DWORD e = GetLastError();
    CloseHandle(h);
    if (!ok) {
        why = error_text(e);
        return Entry::failed;
    }
    // Comes before the kind, since a link to a file or folder would otherwise pass for a regular
    // file or for other.
    if (is_reparse_point(info)) return Entry::link;
    return disk && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? Entry::regular : Entry::other;
}

WriteFile Folder::create_new(const std::string& name, std::string& why, bool* exists) const {
    if (exists) *exists = false;
    std::wstring w;
    if (!component(name, w, why)) return {};
    DWORD error = 0;
    // FILE_CREATE: nothing already there is opened, a link at the name included.
    const HANDLE h =
        open_at(handle_, w, FILE_GENERIC_WRITE, FILE_SHARE_READ, FILE_CREATE, FILE_NON_DIRECTORY_FILE, error);
    if (h == INVALID_HANDLE_VALUE) {
        if (exists) *exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        why = error_text(error);
    }
    return WriteFile(to_int(h));
}

std::string Folder::rename(const std::string& from, const std::string& to) const {
    std::wstring a, b;
    std::string why;
    if (!component(from, a, why) || !component(to, b, why)) return why;
    DWORD error = 0;
    // DELETE is the right Windows asks for to rename. A link at the old name is renamed itself,
    // and FILE_NON_DIRECTORY_FILE refuses a folder.
    const HANDLE h = open_at(handle_, a, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                             FILE_NON_DIRECTORY_FILE, error);
    if (h == INVALID_HANDLE_VALUE) return error_text(error);
    // The new name in the same folder, by its handle too; a file there is replaced in one step.
    std::vector<char> buffer(sizeof(FILE_RENAME_INFORMATION) + b.size() * sizeof(wchar_t));
    // The structure ends in the first character of a name of variable length, so the buffer has
    // room for the rest of it behind.
    auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    // The new name is looked up from this handle, so the file cannot land in another folder if the
    // path has changed meanwhile.
    info->RootDirectory = handle_of(handle_);
    info->FileNameLength = static_cast<ULONG>(b.size() * sizeof(wchar_t));
    std::copy(b.begin(), b.end(), info->FileName);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        NtSetInformationFile(h, &io, info, static_cast<ULONG>(buffer.size()), FileRenameInformation);
    CloseHandle(h);
    // The error comes from the saved status, not the last error, so closing the handle first does
    // not disturb it.
    return status < 0 ? error_text(RtlNtStatusToDosError(status)) : std::string();
}

void Folder::remove(const std::string& name) const {
    std::wstring w;
    std::string why;
    DWORD error = 0;
    if (!component(name, w, why)) return;
    // FILE_DELETE_ON_CLOSE marks the file, and closing the handle below removes it. A link goes
    // itself, not its target; a folder is refused. Failures are not reported.
    const HANDLE h = open_at(handle_, w, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
                             FILE_NON_DIRECTORY_FILE | FILE_DELETE_ON_CLOSE, error);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

unsigned long process_id() { return GetCurrentProcessId(); }

}  // namespace zk::os
