# The web page, built with emcmake into its own folder (make web): the game on the browser host.
# index.html (with index.js and index.wasm, the manifest, icons and service worker) for a web
# server, and zun-korba.html, one file with everything inside it, that plays from disk (pack.mjs
# makes both from the linked page). The headless runner is built for node too
# (zun-korba-headless.js), to compare the speed of the wasm build with the native one.
string(APPEND CMAKE_CXX_FLAGS " -fexceptions -mbulk-memory")

zk_layer(zk_web host/web zk_host_common)

set(ZK_WEB_DIR ${CMAKE_SOURCE_DIR}/src/host/web)
set(ZK_WEB_EXPORTS _main _malloc _free _zk_web_key _zk_web_screen_key _zk_web_text _zk_web_button _zk_web_motion
  _zk_web_lock_change _zk_web_focus_lost _zk_web_touch _zk_web_gesture _zk_web_pad)
list(JOIN ZK_WEB_EXPORTS "," ZK_WEB_EXPORT_LIST)
# Linked for size: -Oz (smaller than -O2 or -Os here, where compiling at -Oz grows the asyncified
# code), emmalloc, no longjmp, no eval, the browser's TextDecoder.
set(ZK_WEB_LINK
  -Oz -sMALLOC=emmalloc -sSUPPORT_LONGJMP=0 -sDYNAMIC_EXECUTION=0 -sTEXTDECODER=2
  -fexceptions -sASYNCIFY -sASYNCIFY_IMPORTS=zk_web_sleep -sENVIRONMENT=web -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -sINCOMING_MODULE_JS_API=onAbort,instantiateWasm
  "-sEXPORTED_FUNCTIONS=${ZK_WEB_EXPORT_LIST}"
  --js-library ${ZK_WEB_DIR}/page.js --shell-file ${ZK_WEB_DIR}/shell.html)

# The icons, drawn by the program's own code under node.
add_executable(zk-web-icons src/app/web_icons.cpp)
target_link_libraries(zk-web-icons PRIVATE zk_host_common)
target_link_options(zk-web-icons PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
set(ZK_WEB_ICON_DIR ${CMAKE_BINARY_DIR}/web-icons)

add_executable(web_index src/app/web_main.cpp)
target_link_libraries(web_index PRIVATE zk_app zk_web)
set_target_properties(web_index PROPERTIES OUTPUT_NAME index SUFFIX .html
  LINK_DEPENDS "${ZK_WEB_DIR}/page.js;${ZK_WEB_DIR}/shell.html")
target_link_options(web_index PRIVATE ${ZK_WEB_LINK})
add_dependencies(web_index zk-web-icons)
find_program(ZK_NODE NAMES node nodejs REQUIRED)
add_custom_command(TARGET web_index POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZK_WEB_ICON_DIR}
  COMMAND ${ZK_NODE} --no-experimental-fetch ${CMAKE_BINARY_DIR}/zk-web-icons.js ${ZK_WEB_ICON_DIR} 32 192 512
  COMMAND ${ZK_NODE} ${ZK_WEB_DIR}/pack.mjs ${CMAKE_BINARY_DIR} ${ZK_WEB_ICON_DIR}
  COMMENT "Packing the page: icons, manifest, service worker, zun-korba.html"
  VERBATIM)

target_link_options(zun-korba-headless PRIVATE
  -fexceptions -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
