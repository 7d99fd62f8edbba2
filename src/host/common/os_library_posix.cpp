// Shared libraries on Linux (the web build has none).
#include <dlfcn.h>

#include <stdexcept>

#include "host/common/os.h"

namespace zk::os {

Library::Library(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) throw std::runtime_error(std::string("dlopen: ") + dlerror());
}

Library::~Library() { dlclose(handle_); }

void* Library::symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace zk::os
