# Helpers that turn the folder layout into libraries, tests and benchmarks.
# Each subsystem is its own library so that one subsystem's build does not wait on another's.

# A library from every .cpp directly inside the given folders (an INTERFACE library when empty).
# DEPS reach the library's users too; PRIVATE_DEPS (libraries its headers do not show) only its
# own sources.
function(volmir_library name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS;PRIVATE_DEPS;INCLUDES" ${ARGN})
  set(srcs "")
  foreach(d ${L_DIRS})
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${L_INCLUDES})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    if(L_PRIVATE_DEPS)
      target_link_libraries(${name} PRIVATE ${L_PRIVATE_DEPS})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src ${L_INCLUDES})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

set(VOLMIR_GAME_MODULES "" CACHE INTERNAL "")

# src/game/<name>/*.cpp -> volmir_<name> (links no graphics); src/game/<name>/client/*.cpp -> volmir_<name>_client.
function(volmir_game_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  set(deps volmir_platform)
  set(cdeps "")
  foreach(d ${M_DEPS})
    list(APPEND deps volmir_${d})
    list(APPEND cdeps volmir_${d}_client)
  endforeach()
  volmir_library(volmir_${name} DIRS src/game/${name} DEPS ${deps})
  # src/game/<name>/server/*.cpp -> volmir_<name>_server: what only the dedicated server runs.
  file(GLOB ssrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/game/${name}/server/*.cpp)
  if(ssrcs)
    volmir_library(volmir_${name}_server DIRS src/game/${name}/server DEPS volmir_${name})
  endif()
  if(VOLMIR_CLIENT)
    # A module without client sources does not pull in the graphics platform by itself.
    file(GLOB csrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/game/${name}/client/*.cpp)
    set(gfx "")
    if(csrcs)
      set(gfx volmir_platform_gfx)
    endif()
    volmir_library(volmir_${name}_client DIRS src/game/${name}/client
      DEPS volmir_${name} ${gfx} ${cdeps})
  endif()
  set(VOLMIR_GAME_MODULES ${VOLMIR_GAME_MODULES} ${name} CACHE INTERNAL "")
endfunction()

# Aggregates for the programs and the tests.
macro(volmir_aggregate)
  add_library(volmir_game_all INTERFACE)
  add_library(volmir_game_all_client INTERFACE)
  foreach(m ${VOLMIR_GAME_MODULES})
    target_link_libraries(volmir_game_all INTERFACE volmir_${m})
    if(TARGET volmir_${m}_server)
      target_link_libraries(volmir_game_all INTERFACE volmir_${m}_server)
    endif()
    if(VOLMIR_CLIENT)
      target_link_libraries(volmir_game_all_client INTERFACE volmir_${m}_client)
    endif()
  endforeach()
  if(VOLMIR_CLIENT)
    target_link_libraries(volmir_game_all_client INTERFACE volmir_game_all)
  endif()
endmacro()

# tests/<area>/**.cpp -> test_<area>, linked against the library of the same area.
# Areas: core, platform, platform_gfx, and game/<module>. A test folder with a "client" subfolder
# links the module's client library, and a module's tests link its server part too; tests run
# headless (offscreen video, dummy audio).
function(volmir_add_test_exe exe lib dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT VOLMIR_CLIENT)
    # Tests under a "client" folder need the graphics platform; the server-only build leaves them out.
    list(FILTER srcs EXCLUDE REGEX "/client/")
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${exe} ${srcs})
  target_link_libraries(${exe} PRIVATE ${lib} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${exe} PRIVATE VOLMIR_BUILD_DIR="${CMAKE_BINARY_DIR}"
    VOLMIR_SERVER_BIN="$<TARGET_FILE:volmir-server>")
  if(TARGET volmir)
    target_compile_definitions(${exe} PRIVATE VOLMIR_CLIENT_BIN="$<TARGET_FILE:volmir>")
  endif()
  # Every test, and the listing of the tests, runs through env with these variables: the
  # headless drivers and, in a sanitized build, the sanitizers' options and preloaded driver.
  # (A test property would take only the first variable of a list through the discovery.)
  set(env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy VOLMIR_HEADLESS=1 ${VOLMIR_SANITIZER_ENV})
  find_program(VOLMIR_ENV_PROGRAM env REQUIRED)
  set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR "${VOLMIR_ENV_PROGRAM};${env}")
  gtest_discover_tests(${exe} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

function(volmir_tests)
  # The dedicated server must run on machines without graphics, windowing or audio libraries.
  add_test(NAME Build.ServerLinksNoGraphics
    COMMAND sh -c "ldd \"$<TARGET_FILE:volmir-server>\" > volmir-server.ldd && cat volmir-server.ldd && ! grep -i -E 'libSDL|libGL|libEGL|epoxy|mixer|libX11|wayland' volmir-server.ldd"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  volmir_add_test_exe(test_core volmir_core ${CMAKE_SOURCE_DIR}/tests/core)
  volmir_add_test_exe(test_platform volmir_platform ${CMAKE_SOURCE_DIR}/tests/platform/logic)
  if(VOLMIR_CLIENT)
    volmir_add_test_exe(test_platform_gfx volmir_platform_gfx ${CMAKE_SOURCE_DIR}/tests/platform/gfx)
  endif()
  foreach(m ${VOLMIR_GAME_MODULES})
    set(dir ${CMAKE_SOURCE_DIR}/tests/game/${m})
    if(VOLMIR_CLIENT)
      volmir_add_test_exe(test_${m} volmir_${m}_client ${dir})
    else()
      volmir_add_test_exe(test_${m} volmir_${m} ${dir})
    endif()
    if(TARGET test_${m} AND TARGET volmir_${m}_server)
      target_link_libraries(test_${m} PRIVATE volmir_${m}_server)
    endif()
  endforeach()
endfunction()

# bench/*.cpp -> one benchmark program each; bench/client/*.cpp need the graphical client.
function(volmir_benchmarks)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  if(VOLMIR_CLIENT)
    file(GLOB csrcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/client/*.cpp)
    list(APPEND srcs ${csrcs})
  endif()
  foreach(s ${srcs})
    get_filename_component(n ${s} NAME_WE)
    add_executable(bench_${n} ${s})
    # bench/<m>.cpp links the library of the same name (volmir_<m>_client, volmir_<m>), else all.
    if(VOLMIR_CLIENT AND TARGET volmir_${n}_client)
      set(lib volmir_${n}_client)
    elseif(TARGET volmir_${n})
      set(lib volmir_${n})
    elseif(VOLMIR_CLIENT)
      set(lib volmir_game_all_client)
    else()
      set(lib volmir_game_all)
    endif()
    target_link_libraries(bench_${n} PRIVATE ${lib} benchmark::benchmark benchmark::benchmark_main)
    if(TARGET volmir_${n}_server)
      target_link_libraries(bench_${n} PRIVATE volmir_${n}_server)
    endif()
  endforeach()
endfunction()
