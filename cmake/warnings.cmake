# Compiler settings every target of ours takes, as INTERFACE targets rather
# than flags scattered per target.
add_library(qv_options INTERFACE)
target_compile_options(qv_options INTERFACE
  -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion)
# Warnings stop the project's own checks; a user's build with a newer compiler
# only shows them.
if(QV_WERROR)
  target_compile_options(qv_options INTERFACE -Werror)
endif()

# The programs carry their C++ runtime, so they start fast and install anywhere.
add_library(qv_program INTERFACE)
target_link_options(qv_program INTERFACE -static-libstdc++ -static-libgcc)

if(QV_SANITIZE)
  target_compile_options(qv_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
    -D_GLIBCXX_ASSERTIONS)
  target_link_options(qv_options INTERFACE -fsanitize=address,undefined)
endif()

if(QV_TSAN)
  target_compile_options(qv_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(qv_options INTERFACE -fsanitize=thread)
endif()

if(QV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QV_FUZZ needs clang (libFuzzer)")
  endif()
  target_compile_options(qv_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
