# GoogleTest built from its sources (Debian's googletest package) for a cross
# build, whose programs cannot link the library installed for this machine.
# Sets build_tests from QV_BUILD_TESTS; `runner` names what runs the tests
# (wine, qemu-user) and `runner_found` the variable that holds it when found.
set(QV_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
  "GoogleTest's sources, built for a cross build's tests (the installed library is this machine's)")

macro(qv_googletest_from_source runner runner_found)
  set(build_tests OFF)
  if(QV_BUILD_TESTS)
    if(EXISTS ${QV_GOOGLETEST_SOURCE}/CMakeLists.txt AND ${runner_found})
      set(build_tests ON)
    elseif(QV_BUILD_TESTS STREQUAL "AUTO")
      message(STATUS "GoogleTest sources or ${runner} not found: QV_BUILD_TESTS left out")
    else()
      message(FATAL_ERROR "The tests need GoogleTest's sources in ${QV_GOOGLETEST_SOURCE} and ${runner}")
    endif()
  endif()
  if(build_tests)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${QV_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
endmacro()
