# Shared build helpers. Every library globs its own folder so that adding a
# unit never means editing a list another folder owns.

set(JA_WARNINGS -Wall -Wextra)
if(JA_WERROR)
  list(APPEND JA_WARNINGS -Werror)
endif()

# ja_automoc(target sources...): runs moc for the target only when one of its
# files declares a meta-object; moc on every target costs two build steps
# each. The files are read at configure time, so a file that gains Q_OBJECT
# needs a new configure (scripts/build with any argument, or touching
# CMakeLists.txt) before it links.
function(ja_automoc target)
  foreach(_f ${ARGN})
    file(STRINGS ${_f} _meta REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)")
    if(_meta)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      return()
    endif()
  endforeach()
endfunction()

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
    ja_automoc(${A_NAME} ${_src})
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

# ja_tests(DIR folder DEPS libs... [UI suites...] [DB suites...]): one test
# executable per tst_*.cpp in the folder. Its ctest labels say what it needs:
# "ui" when it drives windows (on Qt's offscreen platform), "db" when it needs
# the PostgreSQL server handed over in PGHOST and the rest, "unit" when it
# needs neither; so `ctest -LE db` runs without a server. UI and DB name the
# suites (tst_Name), or ALL for every suite of the folder.
function(ja_tests)
  cmake_parse_arguments(A "" "DIR" "DEPS;UI;DB" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${A_DIR}/tst_*.cpp)
  string(REPLACE "/" "_" _prefix "${A_DIR}")
  set(_names)
  foreach(_t ${_tests})
    get_filename_component(_n ${_t} NAME_WE)
    list(APPEND _names ${_n})
    set(_exe ${_prefix}_${_n})
    add_executable(${_exe} ${_t})
    ja_automoc(${_exe} ${_t})
    target_compile_options(${_exe} PRIVATE ${JA_WARNINGS})
    target_link_libraries(${_exe} PRIVATE ${A_DEPS} test_support GTest::gtest GTest::gmock)
    add_test(NAME ${_exe} COMMAND ${_exe})
    set(_labels)
    foreach(_need UI DB)
      if("ALL" IN_LIST A_${_need} OR _n IN_LIST A_${_need})
        string(TOLOWER ${_need} _label)
        list(APPEND _labels ${_label})
      endif()
    endforeach()
    if(NOT _labels)
      set(_labels unit)
    endif()
    set_tests_properties(${_exe} PROPERTIES LABELS "${_labels}"
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;JA_TEST_DATA=${CMAKE_SOURCE_DIR}/${A_DIR}"
      TIMEOUT 600)
  endforeach()
  foreach(_n ${A_UI} ${A_DB})
    if(NOT _n STREQUAL "ALL" AND NOT _n IN_LIST _names)
      message(FATAL_ERROR "ja_tests: ${A_DIR} has no suite ${_n}")
    endif()
  endforeach()
endfunction()

# ja_bench(NAME bench_x SOURCES ... DEPS ...)
function(ja_bench)
  cmake_parse_arguments(A "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  ja_automoc(${A_NAME} ${A_SOURCES})
  target_compile_options(${A_NAME} PRIVATE ${JA_WARNINGS})
  target_link_libraries(${A_NAME} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()
