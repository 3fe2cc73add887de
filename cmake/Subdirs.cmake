# slyr_add_subdirectories([dir...]): adds each named folder (every folder
# when none is named, in name order) that has a CMakeLists.txt.
function(slyr_add_subdirectories)
  set(_dirs ${ARGN})
  if(NOT _dirs)
    file(GLOB _dirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT _dirs)
  endif()
  foreach(dir ${_dirs})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
