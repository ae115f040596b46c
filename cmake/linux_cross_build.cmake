# A Linux build for another processor (cmake/linux-TARGET.cmake): the tests
# run under the target's qemu-user emulator, or directly where this machine
# runs its programs (i686 on x86-64); the benchmarks, whose library is this
# machine's, are left out.
if(QV_CROSS_EMULATOR)
  find_program(QV_EMULATOR ${QV_CROSS_EMULATOR})
  if(QV_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QV_EMULATOR})
  endif()
else()
  set(QV_EMULATOR none)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/googletest_source.cmake)
set(build_bench OFF)
qv_googletest_from_source("${QV_CROSS_EMULATOR}" QV_EMULATOR)
