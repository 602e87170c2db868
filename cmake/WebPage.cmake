# The browser page build/web/angoka.html: the engine, the run flow and the layout table compiled
# to WebAssembly by Debian's emscripten, in a build of their own (build/web-wasm, configured by
# emcmake from this same source tree), then put together with the page into one file. `make
# web` builds only this; the page is installed under share/angoka so that a user can copy it.
include(ExternalProject)
include(GNUInstallDirs)
find_program(ANGOKA_EMCMAKE emcmake REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ANGOKA_WEB_PAGE ${CMAKE_BINARY_DIR}/web/angoka.html)
# emcc's optimizer runs on node and needs Debian's acorn, which a node installed from elsewhere
# does not find by itself.
set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
ExternalProject_Add(angoka_web
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/web-wasm
  CONFIGURE_COMMAND ${web_env} ${ANGOKA_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G Ninja
    -DCMAKE_BUILD_TYPE=Release -DANGOKA_BUILD_GUI=OFF -DANGOKA_BUILD_TESTS=OFF -DANGOKA_BUILD_BENCH=OFF
    -DANGOKA_WERROR=${ANGOKA_WERROR} -DANGOKA_WEB_PAGE=${ANGOKA_WEB_PAGE}
    -DPython3_EXECUTABLE=${Python3_EXECUTABLE}
  BUILD_COMMAND ${web_env} ${CMAKE_COMMAND} --build <BINARY_DIR>
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${ANGOKA_WEB_PAGE}
  USES_TERMINAL_CONFIGURE ON
  USES_TERMINAL_BUILD ON)

install(FILES ${ANGOKA_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/angoka)
