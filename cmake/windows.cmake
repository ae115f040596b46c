# The Windows programs, cross-built with mingw-w64 (cmake/mingw-w64.cmake).
# They link everything statically, so they import only the system's DLLs,
# and install flat, as the zip holds them. The tests that need nothing of
# Linux are built too and run under wine (tools/wine-run), in a prefix of
# the build tree; the benchmarks are left out.
set(CMAKE_INSTALL_BINDIR .)
set(CMAKE_INSTALL_DOCDIR .)
add_link_options(-static)

set(QV_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
  "GoogleTest's sources, built for the Windows tests (the installed library is Linux's)")
set(QV_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "The wine prefix the Windows tests run in")
find_program(QV_WINE wine)

set(build_bench OFF)
set(build_tests OFF)
if(QV_BUILD_TESTS)
  if(EXISTS ${QV_GOOGLETEST_SOURCE}/CMakeLists.txt AND QV_WINE)
    set(build_tests ON)
  elseif(QV_BUILD_TESTS STREQUAL "AUTO")
    message(STATUS "GoogleTest sources or wine not found: QV_BUILD_TESTS left out")
  else()
    message(FATAL_ERROR "The Windows tests need GoogleTest's sources in ${QV_GOOGLETEST_SOURCE} and wine")
  endif()
endif()

if(build_tests)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QV_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-run ${QV_WINE_PREFIX})
endif()
