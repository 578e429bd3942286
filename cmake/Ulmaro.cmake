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

# ulmaro_tests(<subsystem> DEPENDS <targets...>)
# Builds tests/<subsystem>/*_test.cpp into one GoogleTest program, <subsystem>_tests.
function(ulmaro_tests subsystem)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${subsystem}_tests ${sources})
  target_link_libraries(${subsystem}_tests PRIVATE ulmaro_testsupport ${ARG_DEPENDS})
  target_compile_definitions(${subsystem}_tests PRIVATE ULMARO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_precompile_headers(${subsystem}_tests PRIVATE <gtest/gtest.h> <QString> <QStringList> <memory> <vector>)
  # One variable only: PRE_TEST discovery splits a list-valued ENVIRONMENT into separate
  # properties. The test main sets QT_QPA_PLATFORM itself.
  gtest_discover_tests(${subsystem}_tests
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "ULMARO_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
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
