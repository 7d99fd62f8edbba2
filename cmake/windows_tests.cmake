# The Windows build (make windows, in ZK_WINDOWS_BUILD) under Wine, held against this native
# build: the runner's scripts and hostile inputs, the system seam, the core's DLL. One Wine prefix
# for the whole run (made by the first test, removed by the last); each test skips when Wine or the
# Windows build is not there.
set(ZK_WINDOWS_BUILD ${CMAKE_SOURCE_DIR}/build-win CACHE PATH "The Windows build the Wine tests run")
if(ZK_SANITIZE)
  return()  # the same programs as the plain build's run; once is enough
endif()
set(ZK_WINE_DIR ${CMAKE_BINARY_DIR}/wine)
set(ZK_WINE_TESTS)

add_test(NAME Wine.Prefix COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/wine_prefix.sh up ${ZK_WINE_DIR})
add_test(NAME Wine.PrefixRemoved COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/wine_prefix.sh down ${ZK_WINE_DIR})
set_tests_properties(Wine.Prefix PROPERTIES FIXTURES_SETUP zk_wine TIMEOUT 120 LABELS wine)
set_tests_properties(Wine.PrefixRemoved PROPERTIES FIXTURES_CLEANUP zk_wine TIMEOUT 60 LABELS wine)

# Every script of tests/scripts, and a table of hostile scripts, OUTDIRs and command lines.
add_test(NAME Wine.RunnerMatchesTheNativeRunner
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/windows/wine_runner_test.py
          --wine-dir ${ZK_WINE_DIR} --native $<TARGET_FILE:zun-korba-headless>
          --exe ${ZK_WINDOWS_BUILD}/zun-korba-headless.exe --scripts ${CMAKE_SOURCE_DIR}/tests/scripts
          --work ${CMAKE_BINARY_DIR}/wine-runner)
list(APPEND ZK_WINE_TESTS Wine.RunnerMatchesTheNativeRunner)

include(${CMAKE_SOURCE_DIR}/cmake/windows_test_programs.cmake)

# The system seam's cases, the same lines from each system.
add_test(NAME Wine.SystemSeamAnswersAsOnLinux
  COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/wine_seam_test.sh ${ZK_WINE_DIR} $<TARGET_FILE:seam_check>
          ${ZK_WINDOWS_BUILD}/seam_check.exe ${CMAKE_BINARY_DIR}/wine-seam)
list(APPEND ZK_WINE_TESTS Wine.SystemSeamAnswersAsOnLinux)

if(TARGET zun_korba_libretro)
  add_test(NAME Wine.CoreDllMatchesTheNativeCore
    COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/wine_core_test.sh ${ZK_WINE_DIR}
            $<TARGET_FILE:core_session> $<TARGET_FILE:zun_korba_libretro>
            ${ZK_WINDOWS_BUILD}/core_session.exe ${ZK_WINDOWS_BUILD}/zun_korba_libretro.dll
            ${CMAKE_BINARY_DIR}/wine-core)
  list(APPEND ZK_WINE_TESTS Wine.CoreDllMatchesTheNativeCore)
endif()

# zun-korba.exe against the Linux window.
include(${CMAKE_SOURCE_DIR}/tests/win32/win32_tests.cmake)

set_tests_properties(${ZK_WINE_TESTS} PROPERTIES FIXTURES_REQUIRED zk_wine SKIP_RETURN_CODE 77 TIMEOUT 240 LABELS wine)
