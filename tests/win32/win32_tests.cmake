# zun-korba.exe under Wine against the Linux window (wine_window_test.sh), with two small tools:
# the tones heard in a recording, and a window manager's close sent to a window.
add_executable(zk_tone_bursts tests/win32/tools/tone_bursts.cpp)
add_executable(zk_x_close tests/win32/tools/x_close.cpp)
find_package(X11 REQUIRED)
target_link_libraries(zk_x_close PRIVATE X11::X11)
if(TARGET zun-korba)
  add_test(NAME Wine.WindowMatchesTheLinuxWindow
    COMMAND ${CMAKE_SOURCE_DIR}/tests/win32/wine_window_test.sh ${CMAKE_BINARY_DIR}
            ${ZK_WINDOWS_BUILD}/zun-korba.exe ${ZK_WINE_DIR} ${CMAKE_BINARY_DIR}/wine-window)
  # Sound at real speed, timed: alone on the machine, as SoundAtRealSpeed is.
  set_tests_properties(Wine.WindowMatchesTheLinuxWindow PROPERTIES RUN_SERIAL TRUE)
  add_dependencies(zk_tests zun-korba-headless zk_tone_bursts zk_x_close)
  list(APPEND ZK_WINE_TESTS Wine.WindowMatchesTheLinuxWindow)
endif()
