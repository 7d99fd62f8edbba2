# The web page, built with emcmake into its own folder (make web): the game on the browser host.
# index.html (with index.js and index.wasm, the manifest, icons and service worker) for a web
# server, and zun-korba.html, one file with everything inside it, that plays from disk (pack.mjs
# makes both: the first from the linked page, the one file from web_single's link). The headless runner is built for node too
# (zun-korba-headless.js), to compare the speed of the wasm build with the native one.
string(APPEND CMAKE_CXX_FLAGS " -fexceptions -mbulk-memory")

zk_layer(zk_web host/web LINKS zk_host_common SOURCES
  web_host.cpp
  web_platform.cpp)

set(ZK_WEB_DIR ${CMAKE_SOURCE_DIR}/src/host/web)
set(ZK_WEB_EXPORTS _main _malloc _free _zk_web_key _zk_web_screen_key _zk_web_text _zk_web_button _zk_web_motion
  _zk_web_lock_change _zk_web_focus_lost _zk_web_touch _zk_web_gesture _zk_web_pad)
# A recording handed to the page to replay (page.js).
list(APPEND ZK_WEB_EXPORTS _zk_web_replay)
list(JOIN ZK_WEB_EXPORTS "," ZK_WEB_EXPORT_LIST)
# Linked for size: -Oz (smaller than -O2 or -Os here, where compiling at -Oz grows the asyncified
# code), emmalloc, no longjmp, no eval, the browser's TextDecoder.
set(ZK_WEB_LINK_BASE
  -Oz -sMALLOC=emmalloc -sSUPPORT_LONGJMP=0 -sDYNAMIC_EXECUTION=0 -sTEXTDECODER=2
  -fexceptions -sASYNCIFY -sENVIRONMENT=web -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0 -sMINIFY_HTML=0 -sINCOMING_MODULE_JS_API=onAbort,instantiateWasm
  "-sEXPORTED_FUNCTIONS=${ZK_WEB_EXPORT_LIST}"
  --js-library ${ZK_WEB_DIR}/page.js)

# ASYNCIFY instruments only the functions that can be on the stack at the wait (zk_web_sleep), the
# only place the game hands the thread back. By default it would take every call through a pointer
# and every invoke_* wrapper (each call inside a cleanup, with emscripten's exceptions) as able to
# reach the wait, nearly the whole program. asyncify_list.mjs writes the list from the call graph
# of the page linked once with its names (web_index_names) and the roots in asyncify_roots.txt;
# web_index_check is the page with that list and wasm-opt's asyncify asserts (a trap when an
# uninstrumented function is on the stack at a wait), which the browser test plays through all
# three games.
set(ZK_WEB_ASYNCIFY_LIST ${CMAKE_BINARY_DIR}/asyncify-list.txt)
set(ZK_WEB_LINK ${ZK_WEB_LINK_BASE} "-sASYNCIFY_IMPORTS=zk_web_sleep,invoke_*"
  "-sASYNCIFY_ONLY=@${ZK_WEB_ASYNCIFY_LIST}" --shell-file ${ZK_WEB_DIR}/shell.html)

add_executable(web_index_names src/app/web_main.cpp)
target_link_libraries(web_index_names PRIVATE zk_app zk_web)
set_target_properties(web_index_names PROPERTIES OUTPUT_NAME index-names SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/asyncify LINK_DEPENDS "${ZK_WEB_DIR}/page.js")
target_link_options(web_index_names PRIVATE ${ZK_WEB_LINK_BASE} -sASYNCIFY_IMPORTS=zk_web_sleep --profiling-funcs)
find_program(ZK_WASM_DIS wasm-dis REQUIRED)
find_program(ZK_NODE NAMES node nodejs REQUIRED)
add_custom_command(OUTPUT ${ZK_WEB_ASYNCIFY_LIST}
  COMMAND ${ZK_NODE} ${ZK_WEB_DIR}/asyncify_list.mjs ${ZK_WASM_DIS} ${CMAKE_BINARY_DIR}/asyncify/index-names.wasm
    ${ZK_WEB_DIR}/asyncify_roots.txt ${ZK_WEB_ASYNCIFY_LIST}
  DEPENDS web_index_names ${ZK_WEB_DIR}/asyncify_list.mjs ${ZK_WEB_DIR}/asyncify_roots.txt
  COMMENT "Listing the functions ASYNCIFY instruments"
  VERBATIM)
add_custom_target(web_asyncify_list DEPENDS ${ZK_WEB_ASYNCIFY_LIST})

# The one-file page (zun-korba.html) is linked on its own, without replaying a recording, which
# only the served page offers (the script's parser and player are a tenth of the page); its list
# comes from its own call graph, by the same roots.
set(ZK_WEB_SINGLE_LIST ${CMAKE_BINARY_DIR}/asyncify-list-single.txt)
add_executable(web_single_names src/app/web_main.cpp)
target_compile_definitions(web_single_names PRIVATE ZK_WEB_NO_REPLAY)
target_link_libraries(web_single_names PRIVATE zk_app zk_web)
set_target_properties(web_single_names PROPERTIES OUTPUT_NAME index-names SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/asyncify-single LINK_DEPENDS "${ZK_WEB_DIR}/page.js")
target_link_options(web_single_names PRIVATE ${ZK_WEB_LINK_BASE} -sASYNCIFY_IMPORTS=zk_web_sleep --profiling-funcs)
add_custom_command(OUTPUT ${ZK_WEB_SINGLE_LIST}
  COMMAND ${ZK_NODE} ${ZK_WEB_DIR}/asyncify_list.mjs ${ZK_WASM_DIS} ${CMAKE_BINARY_DIR}/asyncify-single/index-names.wasm
    ${ZK_WEB_DIR}/asyncify_roots.txt ${ZK_WEB_SINGLE_LIST}
  DEPENDS web_single_names ${ZK_WEB_DIR}/asyncify_list.mjs ${ZK_WEB_DIR}/asyncify_roots.txt
  COMMENT "Listing the functions ASYNCIFY instruments in the one-file page"
  VERBATIM)
add_custom_target(web_single_list DEPENDS ${ZK_WEB_SINGLE_LIST})
add_executable(web_single src/app/web_main.cpp)
target_compile_definitions(web_single PRIVATE ZK_WEB_NO_REPLAY)
target_link_libraries(web_single PRIVATE zk_app zk_web)
set_target_properties(web_single PROPERTIES OUTPUT_NAME index SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/single
  LINK_DEPENDS "${ZK_WEB_DIR}/page.js;${ZK_WEB_DIR}/shell.html;${ZK_WEB_SINGLE_LIST}")
target_link_options(web_single PRIVATE ${ZK_WEB_LINK_BASE} "-sASYNCIFY_IMPORTS=zk_web_sleep,invoke_*"
  "-sASYNCIFY_ONLY=@${ZK_WEB_SINGLE_LIST}" --shell-file ${ZK_WEB_DIR}/shell.html)
add_dependencies(web_single web_single_list)
# One more wasm-opt at -Oz, run until it gains nothing: 1.1 KB gzipped off the one file, which keeps
# it under its 110 KB (wasm-opt is binaryen's, emscripten's own optimizer).
find_program(ZK_WASM_OPT wasm-opt REQUIRED)
add_custom_command(TARGET web_single POST_BUILD
  COMMAND ${ZK_WASM_OPT} -Oz --converge --enable-bulk-memory ${CMAKE_BINARY_DIR}/single/index.wasm
    -o ${CMAKE_BINARY_DIR}/single/index.wasm
  COMMENT "Optimizing the one-file page's wasm again"
  VERBATIM)

# The icons, drawn by the program's own code under node.
add_executable(zk-web-icons src/app/web_icons.cpp)
target_link_libraries(zk-web-icons PRIVATE zk_host_common)
target_link_options(zk-web-icons PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
set(ZK_WEB_ICON_DIR ${CMAKE_BINARY_DIR}/web-icons)

# zopfli compresses the wasm inside zun-korba.html (scripts/install-deps installs it); terser, from
# npm (tests/web/package-lock.json, installed by make web), minifies index.js.
find_program(ZK_ZOPFLI zopfli REQUIRED)
add_executable(web_index src/app/web_main.cpp)
target_link_libraries(web_index PRIVATE zk_app zk_web)
set_target_properties(web_index PROPERTIES OUTPUT_NAME index SUFFIX .html
  LINK_DEPENDS "${ZK_WEB_DIR}/page.js;${ZK_WEB_DIR}/shell.html;${ZK_WEB_ASYNCIFY_LIST};${ZK_WEB_DIR}/pack.mjs")
target_link_options(web_index PRIVATE ${ZK_WEB_LINK})
add_dependencies(web_index zk-web-icons web_asyncify_list web_single)
add_custom_command(TARGET web_index POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZK_WEB_ICON_DIR}
  COMMAND ${ZK_NODE} --no-experimental-fetch ${CMAKE_BINARY_DIR}/zk-web-icons.js ${ZK_WEB_ICON_DIR} 32 192 512
  COMMAND ${ZK_NODE} ${ZK_WEB_DIR}/pack.mjs ${CMAKE_BINARY_DIR} ${ZK_WEB_ICON_DIR} ${ZK_ZOPFLI}
    --terser=${CMAKE_SOURCE_DIR}/tests/web/node_modules/terser/main.js --single=${CMAKE_BINARY_DIR}/single
  COMMENT "Packing the page: icons, manifest, service worker, zun-korba.html"
  VERBATIM)

# The check build: the page's list with the asserts, and its names (a trap's stack names the
# function missing from the list). The browser test plays check/index.html.
add_executable(web_index_check src/app/web_main.cpp)
target_link_libraries(web_index_check PRIVATE zk_app zk_web)
set_target_properties(web_index_check PROPERTIES OUTPUT_NAME index SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/check
  LINK_DEPENDS "${ZK_WEB_DIR}/page.js;${ZK_WEB_DIR}/shell.html;${ZK_WEB_ASYNCIFY_LIST}")
target_link_options(web_index_check PRIVATE ${ZK_WEB_LINK} -sBINARYEN_EXTRA_PASSES=--pass-arg=asyncify-asserts
  --profiling-funcs)
add_dependencies(web_index_check web_asyncify_list)
add_custom_command(TARGET web_index_check POST_BUILD
  COMMAND ${ZK_NODE} ${ZK_WEB_DIR}/asyncify_list.mjs --verify ${ZK_WASM_DIS} ${CMAKE_BINARY_DIR}/check/index.wasm
    ${ZK_WEB_ASYNCIFY_LIST}
  COMMENT "Checking that the check build instruments exactly the listed functions"
  VERBATIM)

target_link_options(zun-korba-headless PRIVATE
  -fexceptions -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
