# Shared build settings and helpers for every layer, tool, test, benchmark and fuzz target.

set(TEAHOUSE_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports impossible overlaps inside std::string concatenation at -O2 and above
  # (a known false positive of its -Wrestrict); nothing of ours is behind it.
  list(APPEND TEAHOUSE_WARNINGS -Wno-restrict)
endif()

set(TEAHOUSE_SAN_FLAGS "")
if(TEAHOUSE_SANITIZE)
  set(TEAHOUSE_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
                         -fno-omit-frame-pointer)
endif()
if(TEAHOUSE_FUZZ)
  # Every library is instrumented for coverage; only the fuzz targets get libFuzzer's main.
  list(APPEND TEAHOUSE_SAN_FLAGS -fsanitize=fuzzer-no-link,address,undefined
       -fno-omit-frame-pointer)
endif()
add_compile_options(${TEAHOUSE_SAN_FLAGS})
add_link_options(${TEAHOUSE_SAN_FLAGS})

# teahouse_library(<target> SOURCES <files...> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# A static library; headers are included as "layer/file.h" from the root. DEPS are what the
# library's own headers need, passed on to whoever links it; PRIVATE_DEPS are what only its
# sources need (a static library's private dependencies are still linked, but their headers
# and compile flags stay here: SDL is reachable from platform/ alone).
function(teahouse_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${TEAHOUSE_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# teahouse_executable(<name> SOURCES <files...> [DEPS <targets...>])
function(teahouse_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TEAHOUSE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
endfunction()

# teahouse_test(<name> SOURCES <files...> [DEPS <targets...>] [WORKDIR <dir>])
# A GoogleTest program registered with CTest, one CTest entry per test case.
function(teahouse_test name)
  if(NOT TEAHOUSE_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "WORKDIR" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TEAHOUSE_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    TEAHOUSE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TEAHOUSE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(NOT ARG_WORKDIR)
    set(ARG_WORKDIR ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${ARG_WORKDIR} DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 60)
endfunction()

# teahouse_bench(<name> SOURCES <files...> [DEPS <targets...>])
function(teahouse_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: ${name} skipped")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TEAHOUSE_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# teahouse_fuzz(<name> SOURCES <files...> [DEPS <targets...>])
# A libFuzzer target fuzz_<name>; ./check runs each for a while.
function(teahouse_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(fuzz_${name} PRIVATE ${TEAHOUSE_WARNINGS})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY TEAHOUSE_FUZZ_TARGETS fuzz_${name})
endfunction()

# teahouse_check_links(): each layer's libraries link only libraries of their own folder or
# of the layers below it, and the rules library only res and base; a link against the order
# stops the configuration. The includes are checked by tests/layers/.
# The game screen (teahouse_game) is built in game/ beside the rules but draws the HUD and
# opens the panels of content/: it ranks between content and menus ("game-screen").
set(TEAHOUSE_LAYERS platform base res gfx snd ui game content game-screen menus app)
set(TEAHOUSE_LAYER_RANKS 0 2 4 6 6 8 10 12 13 14 16)
# library (without the teahouse_ prefix) and the folder that builds it
set(TEAHOUSE_LAYER_LIBRARIES
  platform platform  platform_sdl platform  base base  res res  gfx gfx  snd snd  ui ui
  rules game  content content  game game-screen  menus menus  app app  cursor app  shell app)
function(teahouse_check_links)
  foreach(layer rank IN ZIP_LISTS TEAHOUSE_LAYERS TEAHOUSE_LAYER_RANKS)
    set(rank_${layer} ${rank})
  endforeach()
  set(pairs ${TEAHOUSE_LAYER_LIBRARIES})
  while(pairs)
    list(POP_FRONT pairs library folder)
    set(folder_${library} ${folder})
    list(APPEND libraries ${library})
  endwhile()
  foreach(library ${libraries})
    if(NOT TARGET teahouse_${library})
      continue()
    endif()
    get_target_property(deps teahouse_${library} LINK_LIBRARIES)
    if(NOT deps)
      continue()
    endif()
    set(mine ${folder_${library}})
    foreach(dep ${deps})
      if(NOT dep MATCHES "^teahouse_(.*)$" OR NOT DEFINED folder_${CMAKE_MATCH_1})
        continue()
      endif()
      set(theirs ${folder_${CMAKE_MATCH_1}})
      if(NOT theirs STREQUAL mine AND NOT rank_${theirs} LESS rank_${mine})
        message(FATAL_ERROR "teahouse_${library} (${mine}/) links ${dep} (${theirs}/): "
                            "against the layer order")
      endif()
      if(library STREQUAL "rules" AND NOT theirs MATCHES "^(res|base)$")
        message(FATAL_ERROR "teahouse_rules links ${dep}: the rules link res and base alone")
      endif()
    endforeach()
  endforeach()
endfunction()
