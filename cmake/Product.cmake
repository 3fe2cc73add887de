# The two product libraries build as the platform builds its own code:
# gnu++98, no exceptions, no RTTI, all warnings as errors.
function(slyr_product target)
  set_target_properties(${target} PROPERTIES
    CXX_STANDARD 98
    CXX_EXTENSIONS ON
    CXX_VISIBILITY_PRESET default)
  target_compile_options(${target} PRIVATE
    -fno-exceptions -fno-rtti -Wall -Wextra -Werror)
  # Sanitizer runtimes live in the executable, so only a plain build can
  # insist that the library resolves every symbol itself.
  if(SLYR_SANITIZE STREQUAL "")
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
