# The libretro core: the program as a shared object that RetroArch (and every libretro frontend)
# loads, with the .info file beside it. Nothing of SDL or X11; the program runs on a fiber.
if(WIN32)
  # Windows' own fibers; the API header alone from Debian's folder (which holds the build
  # machine's headers too).
  find_path(ZK_LIBRETRO_HEADER_DIR libretro.h PATHS /usr/include/libretro-common NO_CMAKE_FIND_ROOT_PATH)
  if(ZK_LIBRETRO_HEADER_DIR)
    zk_header_links(zk_libretro_api ${ZK_LIBRETRO_HEADER_DIR} libretro.h)
    set(ZK_LIBRETRO_INCLUDE ${CMAKE_BINARY_DIR}/header-links/zk_libretro_api)
  endif()
  set(Boost_FOUND TRUE)
else()
  find_package(Boost 1.74 CONFIG COMPONENTS context)
  find_path(ZK_LIBRETRO_INCLUDE libretro.h PATHS /usr/include/libretro-common)
endif()
if(NOT Boost_FOUND OR NOT ZK_LIBRETRO_INCLUDE)
  message(STATUS "The libretro core is not built (it needs libboost-context-dev and retroarch-dev)")
  return()
endif()

if(WIN32)
  add_library(zk_fiber STATIC src/host/common/fiber_windows.cpp)
  target_link_libraries(zk_fiber PUBLIC zk_host_common)
else()
  add_library(zk_fiber STATIC src/host/common/fiber.cpp)
  target_link_libraries(zk_fiber PUBLIC zk_host_common PRIVATE Boost::context)
endif()
zk_layer(zk_libretro host/libretro LINKS zk_host_common SOURCES
  libretro_platform.cpp
  retro_frontend.cpp)
target_include_directories(zk_libretro PUBLIC ${ZK_LIBRETRO_INCLUDE})

# Every library the core holds is built position-independent, to go into a shared object.
foreach(lib zk_input zk_screen zk_machine zk_games zk_scores zk_shell zk_host_common zk_session zk_fiber zk_libretro)
  set_property(TARGET ${lib} PROPERTY POSITION_INDEPENDENT_CODE ON)
endforeach()

add_library(zun_korba_libretro SHARED src/app/libretro_core.cpp)
target_link_libraries(zun_korba_libretro PRIVATE zk_session zk_libretro zk_fiber)
target_include_directories(zun_korba_libretro PRIVATE ${ZK_LIBRETRO_INCLUDE})
target_compile_definitions(zun_korba_libretro PRIVATE ZK_VERSION="${PROJECT_VERSION}")
# The frontend sees the retro_* calls and nothing else, so that the core's own symbols never meet
# another core's or the frontend's.
# (A DLL exports what libretro.h marks dllexport, the retro_* calls alone.)
set(ZK_LIBRETRO_EXPORTS ${CMAKE_SOURCE_DIR}/src/host/libretro/exports.map)
if(NOT WIN32)
  target_link_options(zun_korba_libretro PRIVATE -Wl,--version-script=${ZK_LIBRETRO_EXPORTS})
endif()
if(NOT ZK_SANITIZE AND NOT WIN32)  # a sanitised core takes the sanitiser's symbols from the program that loads it
  target_link_options(zun_korba_libretro PRIVATE -Wl,--no-undefined)
endif()
set_target_properties(zun_korba_libretro PROPERTIES PREFIX "" OUTPUT_NAME zun_korba_libretro
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} LINK_DEPENDS ${ZK_LIBRETRO_EXPORTS})
configure_file(${CMAKE_SOURCE_DIR}/src/host/libretro/zun_korba_libretro.info.in ${CMAKE_BINARY_DIR}/zun_korba_libretro.info @ONLY)

if(ZK_TESTS)
  # The core's own code sees the kit, never the runner or the program above it.
  foreach(kind pass fail)
    set(header host/common/script.h)
    if(kind STREQUAL "fail")
      set(header host/headless/headless_host.h)
    endif()
    add_test(NAME "Layers.zk_libretro.${kind}.${header}"
      COMMAND ${CMAKE_COMMAND} -DCXX=${CMAKE_CXX_COMPILER}
        "-DINCLUDES=$<TARGET_PROPERTY:zk_libretro,INCLUDE_DIRECTORIES>" -DHEADER=${header} -DEXPECT=${kind}
        -DWORK=${CMAKE_BINARY_DIR}/layer_probes/zk_libretro -P ${CMAKE_SOURCE_DIR}/tests/layers/check_include.cmake)
    set_tests_properties("Layers.zk_libretro.${kind}.${header}" PROPERTIES LABELS fast)
  endforeach()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/layer_probes/zk_libretro)
  # The test frontend: our own small loader of the core (dlopen), against the headless runner.
  add_executable(zk_libretro_tests
    tests/libretro/core_test.cpp)
  target_link_libraries(zk_libretro_tests PRIVATE zk_app zk_libretro GTest::gtest GTest::gtest_main ${CMAKE_DL_LIBS})
  target_include_directories(zk_libretro_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${ZK_LIBRETRO_INCLUDE})
  target_compile_definitions(zk_libretro_tests PRIVATE ZK_LIBRETRO_CORE="$<TARGET_FILE:zun_korba_libretro>"
    ZK_VERSION="${PROJECT_VERSION}")
  add_dependencies(zk_libretro_tests zun_korba_libretro)
  gtest_discover_tests(zk_libretro_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS libretro)
  add_test(NAME Install.LibretroCoreWhereRetroArchLooks
           COMMAND ${CMAKE_SOURCE_DIR}/tests/libretro/check_install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(Install.LibretroCoreWhereRetroArchLooks PROPERTIES LABELS libretro)
  # RetroArch itself under Xvfb (skipped without them; a sanitised core cannot go into it).
  if(NOT ZK_SANITIZE)
    add_test(NAME RetroArch.TitleScreenUnderXvfb
             COMMAND ${CMAKE_SOURCE_DIR}/tests/libretro/retroarch_smoke.sh $<TARGET_FILE:zun_korba_libretro> $<TARGET_FILE:zun-korba-headless>
                     ${CMAKE_BINARY_DIR}/retroarch-smoke)
    set_tests_properties(RetroArch.TitleScreenUnderXvfb PROPERTIES LABELS libretro SKIP_RETURN_CODE 77 TIMEOUT 90)
    # Kodi with the installed add-on and GNOME Games with the installed descriptor, each under
    # Xvfb (about 40 and 30 s). Kodi's JSON-RPC port is fixed: one Kodi run at a time.
    add_test(NAME Kodi.StandaloneAt4by3SavesAndLoadsUnderXvfb
             COMMAND ${CMAKE_SOURCE_DIR}/tests/frontends/kodi.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/kodi-run)
    add_test(NAME GnomeGames.ListsStartsAndSteersUnderXvfb
             COMMAND ${CMAKE_SOURCE_DIR}/tests/frontends/gnome_games.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/gnome-games-run)
    set_tests_properties(Kodi.StandaloneAt4by3SavesAndLoadsUnderXvfb GnomeGames.ListsStartsAndSteersUnderXvfb
                         PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS frontends)
  endif()
endif()

if(TARGET bench_libretro)
  target_include_directories(bench_libretro PRIVATE ${ZK_LIBRETRO_INCLUDE})
  target_link_libraries(bench_libretro PRIVATE zk_libretro ${CMAKE_DL_LIBS})
  target_compile_definitions(bench_libretro PRIVATE ZK_LIBRETRO_CORE="$<TARGET_FILE:zun_korba_libretro>"
    ZK_VERSION="${PROJECT_VERSION}")
  add_dependencies(bench_libretro zun_korba_libretro)
endif()
