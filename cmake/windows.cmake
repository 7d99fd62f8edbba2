# The Windows build (`make windows`, cross-built with cmake/mingw-w64-x86_64.cmake): the programs
# and the libretro core as .exe and .dll files linked whole, each with its icon, version
# information and manifest, and build-win/zun-korba-windows.zip for players.

enable_language(RC)

# The icon is the desktop's, drawn by the native build's zk-art (make windows builds it first).
set(ZK_ICONS "" CACHE PATH "The native build's icons/hicolor folder, drawn by zk-art")
set(ZK_ICON_SIZES 16 24 32 48 64 128 256)
set(ZK_ICON_PNGS)
foreach(size ${ZK_ICON_SIZES})
  list(APPEND ZK_ICON_PNGS ${ZK_ICONS}/${size}x${size}/apps/zun-korba.png)
endforeach()
list(GET ZK_ICON_PNGS 0 first_icon)
if(NOT ZK_ICONS OR NOT EXISTS ${first_icon})
  message(FATAL_ERROR "The Windows build takes its icon from the native build: build zk_desktop_files in build/ "
                      "and configure with -DZK_ICONS=<build>/icons/hicolor (make windows does both)")
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZK_ICO ${CMAKE_BINARY_DIR}/resources/zun-korba.ico)
add_custom_command(OUTPUT ${ZK_ICO}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_ico.py ${ZK_ICO} ${ZK_ICON_PNGS}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_ico.py ${ZK_ICON_PNGS}
  COMMENT "Packing the icon for Windows")
add_custom_target(zk_windows_icon DEPENDS ${ZK_ICO})

# zk_windows_resources(target "description") gives a program or a DLL its resources.
string(REPLACE "." "," ZK_RC_VERSION_COMMAS "${PROJECT_VERSION}.0")
set(ZK_RC_VERSION_DOTS "${PROJECT_VERSION}.0")
function(zk_windows_resources target description)
  get_target_property(type ${target} TYPE)
  get_target_property(out ${target} OUTPUT_NAME)
  if(NOT out)
    set(out ${target})
  endif()
  set(ZK_RC_NAME ${out})
  set(ZK_RC_DESCRIPTION "${description}")
  set(ZK_RC_ICON ${ZK_ICO})
  set(dir ${CMAKE_BINARY_DIR}/resources/${target})
  set(manifest "")
  if(type STREQUAL "EXECUTABLE")
    set(ZK_RC_FILENAME ${out}.exe)
    set(ZK_RC_FILETYPE VFT_APP)
    configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/zun-korba.manifest ${dir}/${out}.manifest @ONLY)
    set(ZK_RC_MANIFEST_LINE "1 24 \"${dir}/${out}.manifest\"")  # RT_MANIFEST, for a program
    set(manifest ${dir}/${out}.manifest)
  else()
    set(ZK_RC_FILENAME ${out}.dll)
    set(ZK_RC_FILETYPE VFT_DLL)
    set(ZK_RC_MANIFEST_LINE "")  # a DLL runs in its program's settings
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/resources.rc.in ${dir}/resources.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/resources.rc)
  # windres's own includes, which CMake does not scan
  set_source_files_properties(${dir}/resources.rc PROPERTIES OBJECT_DEPENDS "${ZK_ICO};${manifest}")
  add_dependencies(${target} zk_windows_icon)
endfunction()

zk_windows_resources(zun-korba-headless "ZUN KORBA headless script runner")
if(TARGET zun_korba_libretro)
  zk_windows_resources(zun_korba_libretro "ZUN KORBA libretro core")
endif()

# The window's program (the Windows window adapter adds it here, and its tests).
if(EXISTS ${CMAKE_SOURCE_DIR}/src/host/win32/win32.cmake)
  include(${CMAKE_SOURCE_DIR}/src/host/win32/win32.cmake)
endif()

# What the tests under Wine run against the native build's.
include(${CMAKE_SOURCE_DIR}/cmake/windows_test_programs.cmake)

# The zip for players: the programs, the core with its .info, a README and the copyright notice.
set(ZK_ZIP_DIR ${CMAKE_BINARY_DIR}/zip/zun-korba)
set(ZK_ZIP ${CMAKE_BINARY_DIR}/zun-korba-windows.zip)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt.in ${CMAKE_BINARY_DIR}/zip-files/README.txt @ONLY)
set(ZK_CONTACT "ZUN KORBA maintainers <maintainers@users.noreply.c-seed-0d192892.example>")
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/zip-files/copyright.txt @ONLY)
set(ZK_ZIP_TARGETS zun-korba-headless)
foreach(t zun-korba zun_korba_libretro)
  if(TARGET ${t})
    list(APPEND ZK_ZIP_TARGETS ${t})
  endif()
endforeach()
set(ZK_ZIP_FILES)
set(ZK_ZIP_BINARIES)
foreach(t ${ZK_ZIP_TARGETS})
  list(APPEND ZK_ZIP_FILES $<TARGET_FILE:${t}>)
  list(APPEND ZK_ZIP_BINARIES ${ZK_ZIP_DIR}/$<TARGET_FILE_NAME:${t}>)
endforeach()
list(APPEND ZK_ZIP_FILES ${CMAKE_BINARY_DIR}/zip-files/README.txt ${CMAKE_BINARY_DIR}/zip-files/copyright.txt)
if(TARGET zun_korba_libretro)
  list(APPEND ZK_ZIP_FILES ${CMAKE_BINARY_DIR}/zun_korba_libretro.info)
endif()
# The programs stripped of their symbols, at a fixed time stamp: the same tree makes the same zip.
set(ZK_ZIP_CONTENTS ${ZK_ZIP_BINARIES} ${CMAKE_BINARY_DIR}/zip-files/README.txt ${CMAKE_BINARY_DIR}/zip-files/copyright.txt)
if(TARGET zun_korba_libretro)
  list(APPEND ZK_ZIP_CONTENTS ${CMAKE_BINARY_DIR}/zun_korba_libretro.info)
endif()
add_custom_command(OUTPUT ${ZK_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZK_ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZK_ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${ZK_ZIP_FILES} ${ZK_ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=1767225600 ${CMAKE_STRIP} --strip-all ${ZK_ZIP_BINARIES}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make_zip.py ${ZK_ZIP} zun-korba ${ZK_ZIP_CONTENTS}
  DEPENDS ${ZK_ZIP_TARGETS} ${ZK_ZIP_FILES} ${CMAKE_SOURCE_DIR}/tools/make_zip.py
  COMMENT "Packing ${ZK_ZIP}"
  VERBATIM)
add_custom_target(zk_windows_zip ALL DEPENDS ${ZK_ZIP})
