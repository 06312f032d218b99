# Configures the project as on a machine without GoogleTest: the configuration
# must succeed and say that the tests are skipped.
#
#   cmake -DSOURCE_DIR=<project> -DWORK=<scratch folder> -DGENERATOR=<generator>
#         [-DMAKE_PROGRAM=<tool>] -P without_googletest.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/script_checks.cmake)

file(REMOVE_RECURSE ${WORK})
run(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK} ${generator_args}
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
expect_status(configure 0)
expect_output(configure "GoogleTest not found")
