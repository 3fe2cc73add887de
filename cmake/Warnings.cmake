# Every target of the tree: all warnings, as errors; under clang the lock
# annotations are checked too, so a missed REQUIRES fails the build.
add_compile_options(-Wall -Wextra -Werror)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wthread-safety)
endif()
