# The programs the tests under Wine run on both systems, built alike for Linux (the native build)
# and for Windows (build-win): the system seam's cases, and the test frontend's short session on
# the libretro core.
add_executable(seam_check tests/windows/seam_check.cpp)
target_link_libraries(seam_check PRIVATE zk_host_common)
if(TARGET zun_korba_libretro)
  add_executable(core_session tests/windows/core_session.cpp)
  target_link_libraries(core_session PRIVATE zk_libretro)
  target_include_directories(core_session PRIVATE ${CMAKE_SOURCE_DIR}/tests ${ZK_LIBRETRO_INCLUDE})
  target_compile_definitions(core_session PRIVATE ZK_VERSION="${PROJECT_VERSION}" ZK_LIBRETRO_CORE="")
  add_dependencies(core_session zun_korba_libretro)
endif()
