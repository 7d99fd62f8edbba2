// zun-korba.exe: the program in a real window on Windows. A program of the GUI subsystem has no
// console of its own: its text goes to the standard streams it was handed (a pipe, a file), else
// to the console it was started from, else (--help, --version, a bad option, no window) to a
// message box.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/std_streams.h"
#include "app/window_program.h"
#include "host/common/os.h"
#include "host/win32/text.h"
#include "host/win32/win32_host.h"

namespace {

bool usable(DWORD which) {
    HANDLE h = GetStdHandle(which);
    return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// Whether standard output and error reach anyone: the ones handed over, or the console of the
// program that started this one (cmd.exe, PowerShell), reopened onto it.
bool find_text_streams() {
    if (usable(STD_ERROR_HANDLE) && usable(STD_OUTPUT_HANDLE)) return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return usable(STD_ERROR_HANDLE);
    if (!usable(STD_OUTPUT_HANDLE)) (void)std::freopen("CONOUT$", "w", stdout);
    if (!usable(STD_ERROR_HANDLE)) (void)std::freopen("CONOUT$", "w", stderr);
    std::cout.clear();
    std::cerr.clear();
    return true;
}

void message_box(const std::string& text, bool error) {
    const std::u16string wide = zk::utf16_from_utf8(text);
    MessageBoxW(nullptr, reinterpret_cast<LPCWSTR>(wide.c_str()), L"ZUN KORBA",
                MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace

int main(int argc, char** argv) {
    const bool text_streams = find_text_streams();
    zk::open_missing_standard_descriptors();  // and binary: a '\n' never becomes "\r\n"
    std::vector<std::string> args = zk::os::arguments(argc, argv);
    if (args.empty()) args.emplace_back("zun-korba");
    std::vector<const char*> args_c;
    for (const std::string& a : args) args_c.push_back(a.c_str());
    std::ostringstream out, err;
    const zk::CommandLine command_line = zk::parse_command_line(
        static_cast<int>(args_c.size()), args_c.data(), text_streams ? std::cout : out, text_streams ? std::cerr : err);
    if (command_line.exit_status) {
        if (!text_streams) message_box(out.str() + err.str(), !err.str().empty());
        return *command_line.exit_status;
    }
    const zk::ProgramOptions& o = command_line.options;
    zk::Win32HostOptions host_options;
    host_options.width = o.width;
    host_options.height = o.height;
    host_options.fullscreen = o.fullscreen;
    host_options.volume = o.volume;
    host_options.muted = o.mute;
    host_options.integer_scaling = o.integer_scaling;
    host_options.pause_on_focus_loss = o.pause_on_focus_loss;
    // With nowhere to write, what the program says on standard error is kept for a box at the end
    // when it ends on an error (no window, an illegal function call).
    std::streambuf* kept = nullptr;
    if (!text_streams) kept = std::cerr.rdbuf(err.rdbuf());
    const int status = zk::run_window_program(o, [&] { return std::make_unique<zk::Win32Host>(host_options); });
    if (kept) std::cerr.rdbuf(kept);
    if (!text_streams && status != 0 && !err.str().empty()) message_box(err.str(), true);
    return status;
}
