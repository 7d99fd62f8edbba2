# The window's program on Windows, zun-korba.exe: the kit's frontend over the Windows API
# (src/host/win32), a program of the GUI subsystem linked whole like the others.
add_library(zk_win32 STATIC
  src/host/win32/audio.cpp src/host/win32/keymap.cpp src/host/win32/pads.cpp src/host/win32/text.cpp
  src/host/win32/win32_host.cpp src/host/win32/win32_platform.cpp src/host/win32/window.cpp)
zk_include_root(zk_win32 host/win32)
target_compile_definitions(zk_win32 PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
target_link_libraries(zk_win32 PUBLIC zk_host_common PRIVATE ole32 winmm shell32)
add_executable(zun-korba WIN32 src/app/win32_main.cpp)
target_link_libraries(zun-korba PRIVATE zk_app zk_win32 zk_options)
zk_windows_resources(zun-korba "ZUN KORBA")
