# Helpers that give every subsystem the same shape: one library per folder of src/,
# one test program per folder of tests/.

# ulmaro_library(<name> DEPENDS <targets...>)
# Builds src/<name>/*.cpp into the static library ulmaro_<name>. Programs and other
# libraries link it as Ulmaro::<name>, which takes every object file of the archive:
# classes register themselves by name from static initializers in their own files,
# and a linker that took only the referenced objects would leave them unknown.
function(ulmaro_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;RESOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(ulmaro_${name} STATIC ${sources} ${ARG_RESOURCES})
  add_library(ulmaro_${name}_whole INTERFACE)
  target_link_libraries(ulmaro_${name}_whole INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,ulmaro_${name}>")
  add_library(Ulmaro::${name} ALIAS ulmaro_${name}_whole)
  target_include_directories(ulmaro_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(ulmaro_${name} PUBLIC ${ARG_DEPENDS})
  target_precompile_headers(ulmaro_${name} PRIVATE <QString> <QStringList> <QList> <memory> <vector>)
endfunction()

# ulmaro_qt_private_headers(<sources...>)
# Gives the named sources of the current folder Qt's private headers (the window system's
# queue, qpa/qwindowsysteminterface_p.h and its kin; the rich-text layout). Only these
# sources: the private include folders on a whole target would change the command line of
# every one of its objects. They are built on their own, outside the batches of a unity build.
function(ulmaro_qt_private_headers)
  set_source_files_properties(${ARGN} PROPERTIES
    # The versioned folders of the private headers only: the targets also bring the
    # system's include folder, which must stay a system one.
    INCLUDE_DIRECTORIES "$<FILTER:$<TARGET_PROPERTY:Qt6::GuiPrivate,INTERFACE_INCLUDE_DIRECTORIES>;$<TARGET_PROPERTY:Qt6::CorePrivate,INTERFACE_INCLUDE_DIRECTORIES>,INCLUDE,/[0-9]+\\.[0-9]+\\.[0-9]+>"
    SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# ulmaro_window_system_queue(<sources...>): the same, for the sources that reach into the
# window system's queue.
function(ulmaro_window_system_queue)
  ulmaro_qt_private_headers(${ARGN})
endfunction()

# ulmaro_tests(<subsystem> DEPENDS <targets...>)
# Builds tests/<subsystem>/*_test.cpp into one GoogleTest program, <subsystem>_tests.
# With ULMARO_TEST_SHARDS=N (N > 0) CTest runs each program as N shards instead of one
# process per test.
function(ulmaro_tests subsystem)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${subsystem}_tests ${sources})
  target_link_libraries(${subsystem}_tests PRIVATE ulmaro_testsupport ${ARG_DEPENDS})
  target_compile_definitions(${subsystem}_tests PRIVATE ULMARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # A test program starts many times. Position-independent, it would first apply half a
  # million relocations (the sanitizers' tables point everywhere); at a fixed address there
  # are none. The code stays position-independent, as Qt wants.
  target_link_options(${subsystem}_tests PRIVATE -no-pie)
  # Test code is mostly assertions and fixtures: unoptimised, the sanitized test batches
  # compile in about 40 % less time, and the libraries they call stay optimised.
  target_compile_options(${subsystem}_tests PRIVATE $<$<CONFIG:Debug>:-O0>)
  target_precompile_headers(${subsystem}_tests PRIVATE <gtest/gtest.h> <QString> <QStringList> <memory> <vector>)
  # Without precompiled headers (the batched ci build) every batch still starts from the
  # test framework, whichever test file the batch happens to open with.
  # Test files keep many short file-local names (fixtures, case tables, enumeration aliases)
  # in the one test namespace: they are batched by eight, not by the libraries' sixteen.
  set_target_properties(${subsystem}_tests PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE "#include <gtest/gtest.h>"
                                                      UNITY_BUILD_BATCH_SIZE 8)
  set(data "ULMARO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  if(ULMARO_TEST_SHARDS GREATER 0)
    # CTest runs the program as that many shards, each running its share of the tests in
    # one process: a process start costs more than most tests.
    math(EXPR last "${ULMARO_TEST_SHARDS} - 1")
    foreach(index RANGE ${last})
      add_test(NAME ${subsystem}_tests.shard${index} COMMAND ${subsystem}_tests)
      set_tests_properties(${subsystem}_tests.shard${index} PROPERTIES
        ENVIRONMENT "${data};GTEST_TOTAL_SHARDS=${ULMARO_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
  else()
    # Every test in a process of its own. One variable only: PRE_TEST discovery splits a
    # list-valued ENVIRONMENT into separate properties. The test main sets QT_QPA_PLATFORM itself.
    gtest_discover_tests(${subsystem}_tests DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${data}")
  endif()
endfunction()

# ulmaro_add_fuzzer(<name> <source> <library> [<function>])
# Declares the fuzz target <name>, whose seed corpus tests/fuzz/corpus/<name>/ must hold a
# seed. With ULMARO_FUZZ (clang only) builds the libFuzzer program fuzz_<name> from
# <source> linking <library>; <function> names the target function when one source serves
# several programs. Every declared target is listed in <build>/fuzz-targets.txt and built
# by the target `fuzzers`, which is what scripts/fuzz builds and runs.
function(ulmaro_add_fuzzer name source library)
  file(GLOB seeds ${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name}/*)
  if(NOT seeds)
    message(FATAL_ERROR "The fuzz target ${name} has no seed in tests/fuzz/corpus/${name}/")
  endif()
  set_property(GLOBAL APPEND PROPERTY ULMARO_FUZZ_TARGETS ${name})
  if(NOT ULMARO_FUZZ)
    return()
  endif()
  add_executable(fuzz_${name} ${source})
  if(ARGC GREATER 3)
    target_compile_definitions(fuzz_${name} PRIVATE ULMARO_FUZZ_TARGET=${ARGV3})
  endif()
  target_link_libraries(fuzz_${name} PRIVATE ${library})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
  if(NOT TARGET fuzzers)
    add_custom_target(fuzzers)
  endif()
  add_dependencies(fuzzers fuzz_${name})
endfunction()

# ulmaro_write_fuzz_targets()
# Writes the names of the declared fuzz targets, one a line, to <build>/fuzz-targets.txt;
# called once every folder has declared its targets.
function(ulmaro_write_fuzz_targets)
  get_property(names GLOBAL PROPERTY ULMARO_FUZZ_TARGETS)
  list(JOIN names "\n" lines)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/fuzz-targets.txt CONTENT "${lines}\n")
endfunction()

# ulmaro_embed_text(<target> <file> <symbol>)
# Compiles a data file into <target> as `extern const std::string_view <symbol>`.
function(ulmaro_embed_text target file symbol)
  get_filename_component(name ${file} NAME_WE)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}_embedded.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/${file} -DOUTPUT=${output}
            -DSYMBOL=${symbol} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE ${output})
  set_source_files_properties(${output} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
