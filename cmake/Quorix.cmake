# One library target per source folder; the folder's .cpp/.h files are globbed,
# so adding a unit needs no edit here.
set(QUORIX_WARNINGS -Wall -Wextra -Wno-unused-parameter)

function(quorix_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${_src})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${QUORIX_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch.h)
endfunction()

# One test program per source folder, from tests/<folder>/*.cpp, with the
# shared test main; each test case becomes its own ctest entry.
function(quorix_tests target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${target} ${_src})
  target_compile_options(${target} PRIVATE ${QUORIX_WARNINGS})
  target_link_libraries(${target} PRIVATE testmain ${ARG_DEPS} GTest::gtest GTest::gmock)
  target_precompile_headers(${target} REUSE_FROM testmain)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES TIMEOUT 120
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
endfunction()
