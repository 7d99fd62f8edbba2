# The web page, built with emcmake into its own folder (make web): the game on the browser host.
# index.html (with index.js and index.wasm) for a web server, and zun-korba.html, one file with
# everything inside it, that plays from disk. The headless runner is built for node too
# (zun-korba-headless.js), to compare the speed of the wasm build with the native one.
string(APPEND CMAKE_CXX_FLAGS " -fexceptions -mbulk-memory")

zk_layer(zk_web host/web zk_host_common)

set(ZK_WEB_DIR ${CMAKE_SOURCE_DIR}/src/host/web)
set(ZK_WEB_LINK
  -fexceptions -sASYNCIFY -sASYNCIFY_IMPORTS=zk_web_sleep -sENVIRONMENT=web -sFILESYSTEM=0
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=0 -sMINIFY_HTML=0
  "-sEXPORTED_FUNCTIONS=_main,_zk_web_text,_zk_web_soft_key,_malloc,_free"
  --js-library ${ZK_WEB_DIR}/page.js --shell-file ${ZK_WEB_DIR}/shell.html)

foreach(page index zun-korba)
  add_executable(web_${page} src/app/web_main.cpp)
  target_link_libraries(web_${page} PRIVATE zk_app zk_web)
  set_target_properties(web_${page} PROPERTIES OUTPUT_NAME ${page} SUFFIX .html
    LINK_DEPENDS "${ZK_WEB_DIR}/page.js;${ZK_WEB_DIR}/shell.html")
  target_link_options(web_${page} PRIVATE ${ZK_WEB_LINK})
endforeach()
target_link_options(web_zun-korba PRIVATE -sSINGLE_FILE=1)

target_link_options(zun-korba-headless PRIVATE
  -fexceptions -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
