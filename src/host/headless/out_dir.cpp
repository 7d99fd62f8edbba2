#include "host/headless/out_dir.h"

#include <atomic>
#include <chrono>

namespace zk {

OutDir::OutDir(std::string path) : path_(std::move(path)) {}

OutDir::~OutDir() = default;

std::string OutDir::write(std::string_view name, const std::uint8_t* data, std::size_t size) {
    if (!folder_.is_open()) {
        // The folder itself is the one named on the command line, links and all.
        if (const std::string why = folder_.open(path_); !why.empty())
            return "cannot open the output folder " + (path_.empty() ? "." : path_) + ": " + why;
    }
    // Each folder on the way, never through a link.
    os::Folder held;
    const os::Folder* dir = &folder_;
    std::size_t start = 0;
    for (std::size_t slash; (slash = name.find('/', start)) != name.npos; start = slash + 1) {
        const std::string part(name.substr(start, slash - start));
        std::string why;
        os::Folder next;
        switch (dir->open_sub(part, next, why)) {
            case os::Folder::Sub::ok: break;
            case os::Folder::Sub::not_a_folder:
                return "cannot open the folder " + part + ": not a folder (a link or a file)";
            case os::Folder::Sub::failed: return "cannot open the folder " + part + ": " + why;
        }
        held = std::move(next);
        dir = &held;
    }
    const std::string leaf(name.substr(start));
    std::string why;
    switch (dir->entry(leaf, why)) {
        case os::Folder::Entry::absent:
        case os::Folder::Entry::regular: break;
        case os::Folder::Entry::link: return "the name is a link";
        case os::Folder::Entry::other: return "the name is not a regular file";
        case os::Folder::Entry::failed: return why;
    }

    // A temporary name beside it, made afresh so that nothing already there is opened.
    static std::atomic<unsigned> counter{0};
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string temp;
    os::WriteFile file;
    for (int attempt = 0; attempt < 100 && !file.is_open(); ++attempt) {
        temp = ".zk-" + std::to_string(os::process_id()) + "-" + std::to_string(stamp % 1000000007ULL) + "-" +
               std::to_string(counter++) + ".tmp";
        bool exists = false;
        file = dir->create_new(temp, why, &exists);
        if (!file.is_open() && !exists) return "cannot create a file: " + why;
    }
    if (!file.is_open()) return "cannot create a file: " + why;
    why = file.write_all(data, size);
    if (why.empty()) why = file.close();
    if (why.empty()) why = dir->rename(temp, leaf);
    if (!why.empty()) {
        file = os::WriteFile();  // closed before it goes, for a system that removes no open file
        dir->remove(temp);
    }
    return why;
}

}  // namespace zk
