// DLLs on Windows.
#include <windows.h>

#include <stdexcept>

#include "host/common/os.h"

namespace zk::os {

Library::Library(const std::string& path) {
    std::wstring w(path.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, w.data(), static_cast<int>(w.size()));
    // The DLL's own folder is searched for what it needs, the program's current folder never.
    handle_ = n > 0 ? LoadLibraryExW(w.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) : nullptr;
    if (!handle_) throw std::runtime_error("LoadLibrary " + path + ": error " + std::to_string(GetLastError()));
}

Library::~Library() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* Library::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace zk::os
