#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "host/common/os.h"

namespace zk {

// The runner's output folder, opened once. Files are written only inside it, whatever is in it:
// every folder on the way is opened from the one above without following a link, a name that is
// a link, a folder, a FIFO or a device is refused without being opened, and a file takes its
// name only when it has been written and closed whole (a temporary name in the same folder until
// then), so a failed write leaves nothing behind and a second name of the old file keeps its
// contents.
class OutDir {
public:
    // An empty path is the current folder. Nothing is opened until the first write.
    explicit OutDir(std::string path);
    ~OutDir();
    OutDir(const OutDir&) = delete;
    OutDir& operator=(const OutDir&) = delete;

    // Writes `name` (a relative path of real components) inside the folder. Returns an empty
    // string, or why the file was not written.
    std::string write(std::string_view name, const std::uint8_t* data, std::size_t size);

private:
    std::string path_;
    os::Folder folder_;
};

}  // namespace zk
