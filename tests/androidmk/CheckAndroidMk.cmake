# cmake -DCOMMANDS=compile_commands.json -DMK=Android.mk -DMODULES=LIST
#       [-DPRODUCT=LIST] [-DLEFT_OUT=LIST] [-DBOARD=NAME] [-DDEFINES=LIST]
#       [-DSYSTEM_INCLUDES=LIST] -P CheckAndroidMk.cmake
# (LIST: items separated by "|")
#
# Reads the Android.mk with make as a tree's build does (tree.mk), for the
# board BOARD (TARGET_BOARD_PLATFORM; default "generic"). Fails unless each
# module lists exactly the sources that CMake compiles into its targets
# (MODULES: "module=target[,target...]"), defines each macro of DEFINES
# exactly where those targets do, and, for the modules in PRODUCT, asks for
# the same language and warning flags as far as the platform's GCC 4.6 knows
# them. LEFT_OUT: the flags "flag=why" that CMake may use and the Android.mk
# leaves out. SYSTEM_INCLUDES: the platform's header folders that a product
# module may reach only as system headers (-isystem in its flags), never
# through LOCAL_C_INCLUDES, which the build passes as -I, where their
# warnings would stop our -Werror. Prints each module's findings and a last
# line "OK" or "FAILED".

cmake_minimum_required(VERSION 3.20)
# Lists come separated by "|", which passes through ctest untouched.
foreach(var MODULES PRODUCT LEFT_OUT DEFINES SYSTEM_INCLUDES)
  string(REPLACE "|" ";" ${var} "${${var}}")
endforeach()
set(failed FALSE)
macro(fail text)
  message("  FAIL ${text}")
  set(failed TRUE)
endmacro()

# The flags compared: the language, exceptions and RTTI, visibility of
# inlines, and every warning.
function(interesting_flags out)
  set(kept)
  foreach(f ${ARGN})
    if(f MATCHES "^-std=" OR f MATCHES "^-W[^l,pa]" OR f MATCHES "^-W[lpa][^,]"
       OR f MATCHES "^-f(no-)?(exceptions|rtti)$" OR f STREQUAL "-fvisibility-inlines-hidden")
      list(APPEND kept ${f})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES kept)
  list(SORT kept)
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# The names among DEFINES that the flags define (-DNAME, -DNAME=VALUE).
function(defined_names out)
  set(kept)
  foreach(f ${ARGN})
    if(f MATCHES "^-D([A-Za-z0-9_]+)")
      if(CMAKE_MATCH_1 IN_LIST DEFINES)
        list(APPEND kept ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# ---- the Android.mk, read by make as the tree's build reads it ----
get_filename_component(mk_dir ${MK} DIRECTORY)
get_filename_component(mk_name ${MK} NAME)
if(NOT DEFINED BOARD)
  set(BOARD generic)
endif()
find_program(MAKE_PROGRAM NAMES gmake make REQUIRED)
execute_process(COMMAND ${MAKE_PROGRAM} -s -f ${CMAKE_CURRENT_LIST_DIR}/tree.mk MK=${mk_name}
                  PRINT=modules TARGET_BOARD_PLATFORM=${BOARD}
                WORKING_DIRECTORY ${mk_dir} OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make could not read ${MK}:\n${errors}")
endif()
message("board: ${BOARD}")
string(REPLACE ";" "\\;" text "${text}")
string(REPLACE "\n" ";" lines "${text}")
set(mk_modules)
foreach(line ${lines})
  if(line MATCHES "^module (.+)$")
    set(module ${CMAKE_MATCH_1})
    list(APPEND mk_modules ${module})
  elseif(line MATCHES "^(LOCAL_[A-Z_]+) ?(.*)$")
    separate_arguments(words UNIX_COMMAND "${CMAKE_MATCH_2}")
    set(mk_${module}_${CMAKE_MATCH_1} "${words}")
  endif()
endforeach()

# ---- what CMake compiles, target by target ----
file(READ ${COMMANDS} json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON file GET "${json}" ${i} file)
  string(JSON dir GET "${json}" ${i} directory)
  # A relative directory (a planted file's) is the file's own.
  get_filename_component(commands_dir ${COMMANDS} DIRECTORY)
  get_filename_component(dir "${dir}" ABSOLUTE BASE_DIR ${commands_dir})
  get_filename_component(file "${file}" ABSOLUTE BASE_DIR ${dir})
  string(JSON command GET "${json}" ${i} command)
  if(NOT command MATCHES "CMakeFiles/([^/ ]+)\\.dir/")
    continue()
  endif()
  set(target ${CMAKE_MATCH_1})
  file(RELATIVE_PATH rel ${mk_dir} ${file})
  list(APPEND cm_${target}_sources ${rel})
  separate_arguments(args UNIX_COMMAND "${command}")
  interesting_flags(flags ${args})
  list(APPEND cm_${target}_flags ${flags})
  defined_names(names ${args})
  list(APPEND cm_${target}_defines ${names})
endforeach()

set(left_out_flags)
foreach(entry ${LEFT_OUT})
  string(REGEX REPLACE "=.*" "" flag "${entry}")
  list(APPEND left_out_flags ${flag})
endforeach()

foreach(pair ${MODULES})
  string(REGEX REPLACE "=.*" "" module "${pair}")
  string(REGEX REPLACE "^[^=]*=" "" targets "${pair}")
  string(REPLACE "," ";" targets "${targets}")
  message("${module} (CMake: ${targets}):")
  if(NOT module IN_LIST mk_modules)
    fail("no module ${module} in ${MK}")
    continue()
  endif()

  set(cm_sources)
  set(cm_flags)
  set(cm_defines)
  foreach(t ${targets})
    if(NOT DEFINED cm_${t}_sources)
      fail("CMake compiles nothing into ${t}")
    endif()
    list(APPEND cm_sources ${cm_${t}_sources})
    list(APPEND cm_flags ${cm_${t}_flags})
    list(APPEND cm_defines ${cm_${t}_defines})
  endforeach()
  set(mk_sources ${mk_${module}_LOCAL_SRC_FILES})
  foreach(s ${cm_sources})
    if(NOT s IN_LIST mk_sources)
      fail("only in CMake: ${s}")
    endif()
  endforeach()
  foreach(s ${mk_sources})
    if(NOT s IN_LIST cm_sources)
      fail("only in the Android.mk: ${s}")
    endif()
  endforeach()
  list(LENGTH mk_sources n)
  message("  sources: ${n}")
  # The board's macros: defined by the Android.mk for this board exactly
  # where CMake defines them.
  defined_names(mk_defines ${mk_${module}_LOCAL_CFLAGS} ${mk_${module}_LOCAL_CPPFLAGS})
  foreach(d ${DEFINES})
    if(d IN_LIST cm_defines AND NOT d IN_LIST mk_defines)
      fail("CMake defines ${d}, the Android.mk not for board ${BOARD}")
    elseif(d IN_LIST mk_defines AND NOT d IN_LIST cm_defines)
      fail("the Android.mk defines ${d} for board ${BOARD}, CMake not")
    endif()
  endforeach()

  if(NOT module IN_LIST PRODUCT)
    continue()
  endif()
  foreach(d ${SYSTEM_INCLUDES})
    if(d IN_LIST mk_${module}_LOCAL_C_INCLUDES)
      fail("the platform's ${d} on -I (LOCAL_C_INCLUDES), where its headers' warnings stop -Werror")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES cm_flags)
  interesting_flags(mk_flags ${mk_${module}_LOCAL_CFLAGS} ${mk_${module}_LOCAL_CPPFLAGS})
  foreach(f ${cm_flags})
    if(f MATCHES "^-std=")
      # GCC 4.6's default is gnu++98, and the platform's build names none.
      if(NOT f STREQUAL "-std=gnu++98")
        fail("CMake compiles ${module} as ${f}, not gnu++98")
      endif()
    elseif(f IN_LIST left_out_flags)
      message("  left out: ${f}")
    elseif(NOT f IN_LIST mk_flags)
      fail("flag only in CMake: ${f}")
    endif()
  endforeach()
  foreach(f ${mk_flags})
    if(f MATCHES "^-std=")
      fail("the Android.mk names a language: ${f}")
    elseif(NOT f IN_LIST cm_flags)
      fail("flag only in the Android.mk: ${f}")
    endif()
  endforeach()
  message("  flags: ${mk_flags}")
endforeach()

if(failed)
  message(FATAL_ERROR "FAILED")
endif()
message("OK")
