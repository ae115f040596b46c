# The Windows programs, cross-built with mingw-w64 (cmake/mingw-w64.cmake).
# They link everything statically, so they import only the system's DLLs,
# and install flat, as the zip holds them. The tests that need nothing of
# Linux are built too and run under wine (tools/wine-run), in a prefix of
# the build tree; the benchmarks are left out.
set(CMAKE_INSTALL_BINDIR .)
set(CMAKE_INSTALL_DOCDIR .)
add_link_options(-static)

# qvinfo judges by the signatures built in: Windows has no libmagic. zlib,
# where mingw-w64's is (Debian: libz-mingw-w64-dev), links statically too.
set(CMAKE_DISABLE_FIND_PACKAGE_Libmagic ON)
set(ZLIB_USE_STATIC_LIBS ON)

set(QV_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "The wine prefix the Windows tests run in")
find_program(QV_WINE wine)

include(${CMAKE_CURRENT_LIST_DIR}/googletest_source.cmake)
set(build_bench OFF)
qv_googletest_from_source(wine QV_WINE)
if(build_tests)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/wine-run ${QV_WINE_PREFIX})
endif()
