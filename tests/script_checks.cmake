# Checks shared by the tests that CMake runs as scripts.

# The generator that builds the compiler, for the projects that a test configures.
set(generator_args -G ${GENERATOR})
if(MAKE_PROGRAM)
  list(APPEND generator_args -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM})
endif()

# Runs a command and keeps its status and its whole output, both streams, in
# <name>_status and <name>_output.
macro(run name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE ${name}_status
    OUTPUT_VARIABLE ${name}_output ERROR_VARIABLE ${name}_output)
endmacro()

function(expect_status name expected)
  if(NOT "${${name}_status}" STREQUAL "${expected}")
    message(FATAL_ERROR "${name}: status ${${name}_status}, expected ${expected}:\n${${name}_output}")
  endif()
endfunction()

function(expect_output name text)
  string(FIND "${${name}_output}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: no \"${text}\" in the output:\n${${name}_output}")
  endif()
endfunction()

function(expect_no_output name text)
  string(FIND "${${name}_output}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${name}: unexpected \"${text}\" in the output:\n${${name}_output}")
  endif()
endfunction()

function(expect_same_bytes actual expected)
  run(compare ${CMAKE_COMMAND} -E compare_files ${actual} ${expected})
  if(NOT compare_status EQUAL 0)
    message(FATAL_ERROR "${actual} differs from ${expected}")
  endif()
endfunction()

function(expect_exists path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} is missing")
  endif()
endfunction()

function(expect_missing path)
  if(EXISTS ${path})
    message(FATAL_ERROR "${path} should not exist")
  endif()
endfunction()
