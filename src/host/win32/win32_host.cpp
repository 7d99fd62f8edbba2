/*
 * Builds the Windows platform from the options and runs the frontend over it, translating the
 * settings the frontend handles itself.
 */
#include "host/win32/win32_host.h"

#include <ostream>

#include "host/win32/win32_platform.h"

namespace zk {
namespace {

FrontendOptions frontend_options(const Win32HostOptions& o) {
    FrontendOptions f;
    f.volume = o.volume;
    f.muted = o.muted;
    f.scaling = o.integer_scaling ? Scaling::integer : Scaling::sharp;
    f.pause_on_focus_loss = o.pause_on_focus_loss;
    // The stream is captured by pointer, so it must outlive the host.
    if (o.notices) f.notices = [out = o.notices](const std::string& line) { *out << line << '\n'; };
    return f;
}

}  // namespace

namespace detail {
Win32PlatformHolder::Win32PlatformHolder(const Win32HostOptions& options)
    : platform(std::make_unique<Win32Platform>(options)) {}
// Defined here because destroying the unique_ptr needs Win32Platform's full definition, which the
// header only declares.
Win32PlatformHolder::~Win32PlatformHolder() = default;
}  // namespace detail

Win32Host::Win32Host(const Win32HostOptions& options)
    : Win32PlatformHolder(options),
      Frontend(*platform, frontend_options(options)) {}

Win32Host::~Win32Host() = default;

}  // namespace zk
