# varno_add_modules(<target> SOURCES <script>... [LISTINGS] [DESTINATION <dir>]
#                   [BASE_DIRECTORY <dir>] [WARNINGS_AS_ERRORS] [WARNINGS <flag>...])
#
# Compiles each VARNO script into a module with `varno build`. A script at
# <folder>/<name>.varno below the base folder becomes <folder>/<name>.mod below
# the current build folder (a script from elsewhere becomes <name>.mod there),
# and with LISTINGS also gets the listing <name>.lst beside its module. The base
# folder is BASE_DIRECTORY, relative to the current source folder, by default
# that folder itself: a top-level call for scripts/tavern.varno gives
# scripts/tavern.mod, or tavern.mod with BASE_DIRECTORY scripts.
# <target> builds them all and is part of the default build. A script is compiled
# again only when it or the compiler has changed; an error fails the build with
# the lines "FILE:LINE:COL: error: MESSAGE" that editors and CI read.
#
# Warnings are printed as "FILE:LINE:COL: warning: MESSAGE [-WNAME]". WARNINGS
# passes its flags (-Wall, -WNAME, -Wno-NAME, -Werror=NAME, -w) to every build;
# WARNINGS_AS_ERRORS makes every warning fail the build, as -Werror does.
#
# `cmake --install` installs the modules, keeping their folders, below
# DESTINATION, by default <datadir>/<project name> (share/<project name>), where
# a package's data for every machine belongs: modules are the same on all.
include_guard(GLOBAL)

function(varno_add_modules target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "LISTINGS;WARNINGS_AS_ERRORS"
    "DESTINATION;BASE_DIRECTORY" "SOURCES;WARNINGS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "varno_add_modules: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "varno_add_modules: no SOURCES given for ${target}")
  endif()
  if(NOT arg_DESTINATION)
    if(CMAKE_INSTALL_DATADIR)
      set(arg_DESTINATION "${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}")
    else()
      set(arg_DESTINATION "share/${PROJECT_NAME}")
    endif()
  endif()

  get_filename_component(base "${arg_BASE_DIRECTORY}" ABSOLUTE
    BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")

  set(warning_args ${arg_WARNINGS})
  if(arg_WARNINGS_AS_ERRORS)
    list(APPEND warning_args -Werror)
  endif()

  set(products)
  foreach(source IN LISTS arg_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH relative "${base}" "${source}")
    if(relative MATCHES "^\\.\\./")
      get_filename_component(relative "${source}" NAME)
    endif()
    get_filename_component(folder "${relative}" DIRECTORY)
    get_filename_component(name "${relative}" NAME_WLE)
    set(stem "${CMAKE_CURRENT_BINARY_DIR}/${name}")
    if(folder)
      set(stem "${CMAKE_CURRENT_BINARY_DIR}/${folder}/${name}")
    endif()

    set(outputs "${stem}.mod")
    set(listing_args)
    if(arg_LISTINGS)
      list(APPEND outputs "${stem}.lst")
      set(listing_args --listing "${stem}.lst")
    endif()
    file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/${folder}")
    add_custom_command(OUTPUT ${outputs}
      COMMAND SolvaneCompile::varno build "${source}" -o "${stem}.mod" ${listing_args}
        ${warning_args}
      MAIN_DEPENDENCY "${source}"
      DEPENDS "$<TARGET_FILE:SolvaneCompile::varno>"
      COMMENT "Compiling VARNO script ${relative}"
      VERBATIM)
    list(APPEND products ${outputs})
    install(FILES "${stem}.mod" DESTINATION "${arg_DESTINATION}/${folder}")
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${products})
endfunction()

# varno_add_tests(DIRECTORY <dir> [PREFIX <prefix>])
#
# Registers each transcript test <dir>/.../<name>.vtest as a CTest test of its
# own, which runs `varno test` on it and fails when its transcript differs. A
# test is named by its path below <dir> without the extension, after <prefix>.
# The folder is searched again whenever the build runs, so a new test needs no
# change to the build files.
function(varno_add_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "DIRECTORY;PREFIX" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "varno_add_tests: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_DIRECTORY)
    message(FATAL_ERROR "varno_add_tests: no DIRECTORY given")
  endif()
  get_filename_component(dir "${arg_DIRECTORY}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${dir}/*.vtest")
  foreach(test IN LISTS tests)
    file(RELATIVE_PATH name "${dir}" "${test}")
    string(REGEX REPLACE "\\.vtest$" "" name "${name}")
    add_test(NAME "${arg_PREFIX}${name}" COMMAND SolvaneCompile::varno test "${test}")
  endforeach()
endfunction()
