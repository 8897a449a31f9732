# Shared build helpers. Every library globs its own folder so that adding a
# unit never means editing a list another folder owns.

set(JA_WARNINGS -Wall -Wextra)

# ja_library(NAME target DIR folder [RECURSE] [PUBLIC libs...] [PRIVATE libs...]);
# RECURSE also takes the units of the folder's subfolders (a layer split by
# topic). PUBLIC names what the library's headers include, PRIVATE what only
# its sources use; scripts/check-layers holds every #include to these lists.
function(ja_library)
  cmake_parse_arguments(A "RECURSE" "NAME;DIR" "PUBLIC;PRIVATE" ${ARGN})
  if(A_RECURSE)
    set(_glob GLOB_RECURSE)
  else()
    set(_glob GLOB)
  endif()
  file(${_glob} _src CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${A_DIR}/*.cpp ${CMAKE_SOURCE_DIR}/${A_DIR}/*.h)
  # Fuzz entry points and an executable's main() are not the library's.
  list(FILTER _src EXCLUDE REGEX "/(fuzz_[^/]*|main)\\.cpp$")
  set(_cpp ${_src})
  list(FILTER _cpp INCLUDE REGEX "\\.cpp$")
  if(_cpp)
    add_library(${A_NAME} STATIC ${_src})
    target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
    target_compile_options(${A_NAME} PRIVATE ${JA_WARNINGS})
    target_link_libraries(${A_NAME} PUBLIC ${A_PUBLIC} PRIVATE ${A_PRIVATE})
  else()
    # A layer with no units yet still links, so dependents can name it.
    add_library(${A_NAME} INTERFACE)
    target_include_directories(${A_NAME} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${A_NAME} INTERFACE ${A_PUBLIC} ${A_PRIVATE})
  endif()
endfunction()

# ja_tests(DIR folder LABEL label DEPS libs...): one test executable per
# tst_*.cpp in the folder, run by ctest with the given label.
function(ja_tests)
  cmake_parse_arguments(A "" "DIR;LABEL" "DEPS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${A_DIR}/tst_*.cpp)
  string(REPLACE "/" "_" _prefix "${A_DIR}")
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    set(_exe ${_prefix}_${_n})
    add_executable(${_exe} ${_t})
    target_compile_options(${_exe} PRIVATE ${JA_WARNINGS})
    target_link_libraries(${_exe} PRIVATE ${A_DEPS} test_support GTest::gtest GTest::gmock)
    add_test(NAME ${_exe} COMMAND ${_exe})
    set_tests_properties(${_exe} PROPERTIES LABELS ${A_LABEL}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;JA_TEST_DATA=${CMAKE_SOURCE_DIR}/${A_DIR}"
      TIMEOUT 600)
  endforeach()
endfunction()

# ja_bench(NAME bench_x SOURCES ... DEPS ...)
function(ja_bench)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  target_compile_options(${A_NAME} PRIVATE ${JA_WARNINGS})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()
