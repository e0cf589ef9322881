# The browser build: the same engine, game and program, linked by emscripten into
# farm.html (+ .js, .wasm, .data). Configured by the `web` preset; the libraries
# come from scripts/web/deps.sh (FARM_WEB_PREFIX), the fonts from
# scripts/web/fonts.sh (FARM_WEB_FONTS). scripts/web/build.sh does all of it.
set(FARM_WEB_PREFIX "" CACHE PATH "Prefix holding the web libraries (scripts/web/deps.sh prints it)")
set(FARM_WEB_FONTS "" CACHE PATH "Folder with the font subsets for the page (scripts/web/fonts.sh)")
if(NOT EXISTS "${FARM_WEB_PREFIX}/lib/libSDL2.a" OR NOT EXISTS "${FARM_WEB_PREFIX}/lib/libsqlite3.a"
   OR NOT EXISTS "${FARM_WEB_PREFIX}/lib/libcrypto.a")
  message(FATAL_ERROR "FARM_WEB_PREFIX (${FARM_WEB_PREFIX}) lacks the web libraries: build with scripts/web/build.sh")
endif()

# Routines whose await_suspend hands over a handle need real tail calls; the
# emscripten runtime throws, so exceptions stay on.
set(WEB_CODE_FLAGS -fexceptions -mtail-call)
add_compile_options(${WEB_CODE_FLAGS} -Wall -Wextra -Wno-unused-parameter)

# Header-only host libraries: expose their folders only, not the host's whole include dir.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/web_include)
foreach(dir glm nlohmann stb)
  find_path(WEB_${dir}_ROOT ${dir} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  if(NOT EXISTS ${CMAKE_BINARY_DIR}/web_include/${dir})
    file(CREATE_LINK ${WEB_${dir}_ROOT}/${dir} ${CMAKE_BINARY_DIR}/web_include/${dir} SYMBOLIC)
  endif()
endforeach()

# The GL prototypes' types (the entry points themselves come from the context).
find_file(WEB_GLCOREARB GL/glcorearb.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/web_include/GL)
if(NOT EXISTS ${CMAKE_BINARY_DIR}/web_include/GL/glcorearb.h)
  file(CREATE_LINK ${WEB_GLCOREARB} ${CMAKE_BINARY_DIR}/web_include/GL/glcorearb.h SYMBOLIC)
endif()

file(GLOB_RECURSE PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp)
add_library(farm_platform STATIC ${PLATFORM_SOURCES})
target_include_directories(farm_platform PUBLIC src)
target_include_directories(farm_platform SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/web_include
  ${CMAKE_BINARY_DIR}/web_include/stb ${FARM_WEB_PREFIX}/include)
# Ahead of emscripten's own (older) SDL headers, which its compiler always searches.
target_include_directories(farm_platform BEFORE PUBLIC ${FARM_WEB_PREFIX}/include/SDL2)
target_compile_definitions(farm_platform PUBLIC ENG_CHECKS=0)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  src/core/*.cpp src/data/*.cpp src/stage/*.cpp src/animals/*.cpp src/factory/*.cpp
  src/characters/*.cpp src/wild/*.cpp src/progression/*.cpp src/presentation/*.cpp
  src/ui/*.cpp src/services/*.cpp src/autoplay/*.cpp src/game/*.cpp)
add_library(farm_game STATIC ${GAME_SOURCES})
target_link_libraries(farm_game PUBLIC farm_platform)
# The assets are packaged at /assets in the page's file system.
target_compile_definitions(farm_game PUBLIC FARM_VERSION="${PROJECT_VERSION}" FARM_SOURCE_DIR="")

file(GLOB APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp)
add_executable(farm ${APP_SOURCES})
set_target_properties(farm PROPERTIES SUFFIX ".html")
target_link_libraries(farm PRIVATE farm_game
  ${FARM_WEB_PREFIX}/lib/libSDL2.a ${FARM_WEB_PREFIX}/lib/libsqlite3.a ${FARM_WEB_PREFIX}/lib/libcrypto.a)

set(WEB_DIR ${CMAKE_SOURCE_DIR}/web)
# SHELL: keeps CMake from folding the repeated option into one.
set(WEB_PRELOAD "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
if(FARM_WEB_FONTS)
  list(APPEND WEB_PRELOAD "SHELL:--preload-file ${FARM_WEB_FONTS}@/fonts")
endif()
target_link_options(farm PRIVATE ${WEB_CODE_FLAGS}
  -sUSE_SDL=0 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2 -sFULL_ES3=1
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFETCH=1 -lidbfs.js
  # SDL2's audio and callbacks need these runtime helpers (a file: "$" survives no shell).
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB_DIR}/library_funcs.json
  "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"addRunDependency\",\"removeRunDependency\",\"UTF8ToString\"]"
  -sMINIFY_HTML=0 --shell-file ${WEB_DIR}/shell.html --pre-js ${WEB_DIR}/pre.js
  ${WEB_PRELOAD})
set_property(TARGET farm APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/shell.html ${WEB_DIR}/pre.js)

# The engine's navigation tests against the grid backend, run by node: the same
# behaviour the desktop's Recast backend is held to.
find_path(WEB_GTEST_SRC src/gtest-all.cc PATHS /usr/src/googletest/googletest NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(WEB_GTEST_SRC)
  add_library(web_gtest STATIC ${WEB_GTEST_SRC}/src/gtest-all.cc ${WEB_GTEST_SRC}/src/gtest_main.cc)
  target_include_directories(web_gtest SYSTEM PUBLIC ${WEB_GTEST_SRC}/include PRIVATE ${WEB_GTEST_SRC})
  target_compile_definitions(web_gtest PUBLIC GTEST_HAS_PTHREAD=0)
  add_executable(web_nav_test tests/nav_anim/nav_test.cpp)
  set_target_properties(web_nav_test PROPERTIES SUFFIX ".js")
  target_include_directories(web_nav_test PRIVATE tests)
  target_link_libraries(web_nav_test PRIVATE farm_platform web_gtest
    ${FARM_WEB_PREFIX}/lib/libSDL2.a ${FARM_WEB_PREFIX}/lib/libsqlite3.a ${FARM_WEB_PREFIX}/lib/libcrypto.a)
  target_link_options(web_nav_test PRIVATE ${WEB_CODE_FLAGS} -sALLOW_MEMORY_GROWTH=1 -sFETCH=1 -sNODERAWFS=1
    -sEXIT_RUNTIME=1)
endif()
