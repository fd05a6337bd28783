# Build helpers shared by every folder.
#
# Layout of the build tree:
#   ${QB_INSTALL_DIR}   the toolbox as the installer leaves it: deliverable
#                       libraries, R15.x/ and R16.x/ with the bridge, data files
#   ${QB_SYSTEM_DIR}    the stand-in platform (OS, graphics, dialogs, CAD host)
#                       and the host program; not part of the toolbox

set(QB_INSTALL_DIR ${CMAKE_BINARY_DIR}/install)
set(QB_SYSTEM_DIR ${CMAKE_BINARY_DIR}/system)

# Sanitizer and fuzz builds (clang; see scripts/sanitize.sh and
# scripts/fuzz.sh): every object of the project is built with AddressSanitizer
# and UndefinedBehaviorSanitizer, and with the fuzzer's coverage
# instrumentation for a fuzz build.
option(QB_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QB_FUZZ "Build the fuzz targets of tests/fuzz (clang)" OFF)
if(QB_SANITIZE OR QB_FUZZ)
  set(QB_SANITIZERS "address,undefined")
  if(QB_FUZZ)
    string(APPEND QB_SANITIZERS ",fuzzer-no-link")
  endif()
  add_compile_options(-fsanitize=${QB_SANITIZERS} -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Our own code is compiled with -Wall -Wextra; QB_WERROR (on in the test
# build, scripts/test.sh) makes warnings errors.
function(qb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(QB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# qb_library(<name> [SYSTEM] [SUBDIR <dir>] [RPATH <extra>...]
#            SOURCES <src>... [INCLUDE <dir>...] [DEFINES <def>...]
#            [LIBS <lib>...] [PUBLIC_LIBS <lib>...] [OBJECTS <objlib>...])
#
# Builds <name>.so (no "lib" prefix) with hidden symbol visibility from an
# object library <name>_obj. The object library carries the usage
# requirements, so a test executable can link the deliverable's code
# directly (internal classes included) by linking <name>_obj.
# <DEFINES> are private to the library's compilation (e.g. FOO_EXPORTS).
# <OBJECTS>: object libraries shared with other targets, linked ahead of the
# library's own objects (so their static objects are constructed first).
function(qb_library name)
  cmake_parse_arguments(A "SYSTEM" "SUBDIR" "SOURCES;INCLUDE;DEFINES;LIBS;PUBLIC_LIBS;RPATH;OBJECTS" ${ARGN})
  if(A_SYSTEM)
    set(outdir ${QB_SYSTEM_DIR})
  else()
    set(outdir ${QB_INSTALL_DIR})
  endif()
  if(A_SUBDIR)
    set(outdir ${outdir}/${A_SUBDIR})
    set(origin "$ORIGIN/..")
  else()
    set(origin "$ORIGIN")
  endif()
  add_library(${name}_obj OBJECT ${A_SOURCES})
  target_include_directories(${name}_obj PUBLIC ${A_INCLUDE})
  target_compile_definitions(${name}_obj PRIVATE ${A_DEFINES})
  target_link_libraries(${name}_obj PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_LIBS})
  set_target_properties(${name}_obj PROPERTIES
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  qb_warnings(${name}_obj)

  set(shared_objects)
  foreach(lib IN LISTS A_OBJECTS)
    list(APPEND shared_objects $<TARGET_OBJECTS:${lib}>)
  endforeach()
  add_library(${name} SHARED ${shared_objects} $<TARGET_OBJECTS:${name}_obj>)
  target_include_directories(${name} PUBLIC ${A_INCLUDE})
  target_link_libraries(${name} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${outdir}
    SKIP_BUILD_RPATH OFF BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "${origin};${QB_SYSTEM_DIR};${A_RPATH}")
endfunction()

# qb_test_code(<target>): the target is test code (a test program's own
# sources, a helper library of the tests). In the optimised build types it is
# compiled with -Og: it runs once per test case, so its speed does not
# matter, while -O2 code generation of gtest's expanded assertions is most of
# the cost of building the tests (-Og halves it). The code under test keeps
# the build type's optimisation: the test programs link the libraries'
# objects as those were built.
function(qb_test_code target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
endfunction()

# qb_test(<name> SOURCES <src>... LIBS <lib>...)
# A GoogleTest executable registered with CTest. Its main() (cmake/TestMain.cpp,
# compiled once for all of them as qb_test_main in tests/support) points
# QB_CONFIG_DIR, QB_REGISTRY_DIR and QB_SHELL_ROOT (settings store, registry
# store, shell folders) at build/testenv/<name>/ unless they are already set.
function(qb_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES} $<TARGET_OBJECTS:qb_test_main>)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QB_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QB_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    QB_INSTALL_DIR="${QB_INSTALL_DIR}"
    QB_SYSTEM_DIR="${QB_SYSTEM_DIR}"
    QB_TEST_ENV_DIR="${CMAKE_BINARY_DIR}/testenv/${name}"
    QB_TEST_ENV_ROOT="${CMAKE_BINARY_DIR}/testenv")
  qb_warnings(${name})
  qb_test_code(${name})
  if(QB_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM qb_test_main)
    if(QB_TEST_COMPILER_LAUNCHER)
      set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "${QB_TEST_COMPILER_LAUNCHER}")
    endif()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# qb_bench(<name> SOURCES <src>... LIBS <lib>...)
function(qb_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE
    QB_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QB_INSTALL_DIR="${QB_INSTALL_DIR}")
  qb_warnings(${name})
endfunction()
