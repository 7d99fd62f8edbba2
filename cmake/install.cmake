# The icon made from the game's art, the desktop files, the install rules and the Debian package.
include(GNUInstallDirs)

set(ZK_HOMEPAGE "https://zun-korba.example.org" CACHE STRING "The project's home page, for the AppStream file")
set(ZK_PICTURES_URL "${ZK_HOMEPAGE}/docs/images" CACHE STRING "Where the README's pictures are published")
set(ZK_APP_ID "org.zunkorba.ZunKorba" CACHE STRING "The AppStream component id (reverse domain name)")
set(ZK_CONTACT "ZUN KORBA maintainers <maintainers@users.noreply.c-seed-0d192892.example>"
    CACHE STRING "The package's maintainer")

# zk-art draws the icons (and scales the README's pictures) from the game's own drawing code.
add_executable(zk-art tools/zk_art.cpp)
target_link_libraries(zk-art PRIVATE zk_host_common)

set(ZK_ICON_SIZES 16 22 24 32 48 64 128 256)
set(ZK_ICON_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)
set(ZK_ICON_FILES)
foreach(size ${ZK_ICON_SIZES})
  list(APPEND ZK_ICON_FILES ${ZK_ICON_DIR}/${size}x${size}/apps/zun-korba.png)
endforeach()
add_custom_command(OUTPUT ${ZK_ICON_FILES}
  COMMAND zk-art icons ${ZK_ICON_DIR}
  DEPENDS zk-art
  COMMENT "Drawing the icons from the metal donut")

# The manual page and the Debian changelog, compressed as Debian wants them (no time stamp, so
# the package is reproducible).
set(ZK_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(ZK_GEN ${CMAKE_BINARY_DIR}/packaging)
configure_file(${ZK_PACKAGING}/zun-korba.6.in ${ZK_GEN}/zun-korba.6 @ONLY)
configure_file(${ZK_PACKAGING}/zun-korba-headless.6.in ${ZK_GEN}/zun-korba-headless.6 @ONLY)
configure_file(${ZK_PACKAGING}/zun-korba.metainfo.xml.in ${ZK_GEN}/${ZK_APP_ID}.metainfo.xml @ONLY)
configure_file(${ZK_PACKAGING}/changelog ${ZK_GEN}/changelog @ONLY)
configure_file(${ZK_PACKAGING}/copyright ${ZK_GEN}/copyright @ONLY)
add_custom_command(OUTPUT ${ZK_GEN}/zun-korba.6.gz ${ZK_GEN}/zun-korba-headless.6.gz ${ZK_GEN}/changelog.gz
  COMMAND gzip -9nkf ${ZK_GEN}/zun-korba.6 ${ZK_GEN}/zun-korba-headless.6 ${ZK_GEN}/changelog
  DEPENDS ${ZK_GEN}/zun-korba.6 ${ZK_GEN}/zun-korba-headless.6 ${ZK_GEN}/changelog)
add_custom_target(zk_desktop_files ALL
  DEPENDS ${ZK_ICON_FILES} ${ZK_GEN}/zun-korba.6.gz ${ZK_GEN}/zun-korba-headless.6.gz ${ZK_GEN}/changelog.gz)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Debian puts games in /usr/games (the package build sets it); elsewhere bin/ is usual.
set(ZK_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Where the game's program is installed")
if(ZK_SDL)
  install(TARGETS zun-korba RUNTIME DESTINATION ${ZK_INSTALL_BINDIR})
endif()
# The runner replays recordings (`zun-korba-headless --check`, as the manual page tells players).
install(TARGETS zun-korba-headless RUNTIME DESTINATION ${ZK_INSTALL_BINDIR})
foreach(size ${ZK_ICON_SIZES})
  install(FILES ${ZK_ICON_DIR}/${size}x${size}/apps/zun-korba.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${ZK_PACKAGING}/zun-korba.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZK_GEN}/${ZK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${ZK_GEN}/zun-korba.6.gz ${ZK_GEN}/zun-korba-headless.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${ZK_GEN}/copyright ${ZK_GEN}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zun-korba)

# `make package`: a .deb whose dependencies dpkg-shlibdeps finds from the binary.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zun-korba)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZK_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "three metal-ball action games from the DOS era")
# CPack puts the summary on the first line: this is the extended description only.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Three short mouse-driven action games on a 320x200 screen of 256 colours:
shaded metal balls, donuts and funnels, PC-speaker tones, a 60-second clock
and high scores, shown at 4:3 with sharp pixels in a resizable window.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZK_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

if(ZK_TESTS AND ZK_SDL)
  add_test(NAME Install.TreeDesktopEntryMetainfoAndVersion
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/check_install.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(Install.TreeDesktopEntryMetainfoAndVersion PROPERTIES LABELS fast)
endif()

# --- The libretro core: where Debian's RetroArch finds cores and their descriptions
# (libretro_directory and libretro_info_path in /etc/retroarch.cfg, with the /usr prefix).
if(TARGET zun_korba_libretro)
  # Debian's multiarch folder whatever the prefix was at configure time (the package is built
  # with /usr/local and installed under /usr).
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(ZK_LIBRETRO_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
  else()
    set(ZK_LIBRETRO_LIBDIR ${CMAKE_INSTALL_LIBDIR})
  endif()
  set(ZK_LIBRETRO_DIR ${ZK_LIBRETRO_LIBDIR}/libretro CACHE STRING "Where the libretro core is installed")
  set(ZK_LIBRETRO_INFO_DIR ${CMAKE_INSTALL_DATADIR}/libretro/info CACHE STRING "Where its .info file is installed")
  install(TARGETS zun_korba_libretro LIBRARY DESTINATION ${ZK_LIBRETRO_DIR})
  install(FILES ${CMAKE_BINARY_DIR}/zun_korba_libretro.info DESTINATION ${ZK_LIBRETRO_INFO_DIR})

  # GNOME Games lists the descriptors it finds beside the cores (libretro-gtk's core descriptor).
  install(FILES ${ZK_PACKAGING}/zun-korba.libretro DESTINATION ${ZK_LIBRETRO_DIR})

  # Kodi's game add-on, laid out as Debian's kodi-game-libretro-* packages lay theirs: the
  # description, button map and texts among Kodi's shared add-ons, and beside Kodi's binary
  # add-ons a link to the core in the libretro folder. The icon links to the installed one.
  set(ZK_KODI_ID game.libretro.zun-korba)
  set(ZK_KODI_DIR ${CMAKE_INSTALL_DATADIR}/kodi/addons/${ZK_KODI_ID} CACHE STRING "Where Kodi's game add-on is installed")
  set(ZK_KODI_LIBDIR ${ZK_LIBRETRO_LIBDIR}/kodi/addons/${ZK_KODI_ID} CACHE STRING "Where the add-on's link to the core is installed")
  set(ZK_KODI_GEN ${CMAKE_BINARY_DIR}/kodi)
  configure_file(${ZK_PACKAGING}/kodi/addon.xml.in ${ZK_KODI_GEN}/addon.xml @ONLY)
  file(RELATIVE_PATH ZK_KODI_CORE_LINK /${ZK_KODI_LIBDIR} /${ZK_LIBRETRO_DIR}/zun_korba_libretro.so)
  file(RELATIVE_PATH ZK_KODI_ICON_LINK /${ZK_KODI_DIR}/resources
       /${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps/zun-korba.png)
  file(CREATE_LINK ${ZK_KODI_CORE_LINK} ${ZK_KODI_GEN}/zun_korba_libretro.so SYMBOLIC)
  file(CREATE_LINK ${ZK_KODI_ICON_LINK} ${ZK_KODI_GEN}/icon.png SYMBOLIC)
  install(FILES ${ZK_KODI_GEN}/addon.xml DESTINATION ${ZK_KODI_DIR})
  install(DIRECTORY ${ZK_PACKAGING}/kodi/resources DESTINATION ${ZK_KODI_DIR})
  install(FILES ${ZK_KODI_GEN}/icon.png DESTINATION ${ZK_KODI_DIR}/resources)
  install(FILES ${ZK_KODI_GEN}/zun_korba_libretro.so DESTINATION ${ZK_KODI_LIBDIR})
  # Kodi keeps save states only for a game started from a file: this one, which the core ignores.
  install(FILES ${ZK_PACKAGING}/kodi/zun-korba.zkb DESTINATION ${CMAKE_INSTALL_DATADIR}/games/zun-korba)
endif()
# --- end of the libretro core block
