# Installs the compiler into a fresh prefix and builds the game in consumer/
# against it, as a game's own build would: the modules must be SolvaneCompile's
# bytes, an unchanged rebuild must do nothing, a changed script must be all that
# is compiled again, and a script with an error must fail the build with the line
# that editors read.
#
#   cmake -DBUILD_DIR=<compiler's build tree> -DWORK=<scratch folder>
#         -DCOMPILER=<SolvaneCompile> -DGENERATOR=<generator> [-DMAKE_PROGRAM=<tool>]
#         -P package_test.cmake
cmake_minimum_required(VERSION 3.25)

set(consumer ${CMAKE_CURRENT_LIST_DIR}/consumer)
set(src ${WORK}/src)
set(prefix ${WORK}/prefix)
set(game ${WORK}/game)

include(${CMAKE_CURRENT_LIST_DIR}/script_checks.cmake)

file(REMOVE_RECURSE ${WORK})
file(COPY ${consumer}/ DESTINATION ${src})

# The compiler's installation: programs, manual pages and the package files.
run(install ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
expect_status(install 0)
foreach(installed bin/varno bin/SolvaneCompile bin/SolvaneDump share/man/man1/varno.1
                  share/man/man1/SolvaneCompile.1 share/man/man1/SolvaneDump.1
                  share/man/man5/varno-test.5)
  expect_exists(${prefix}/${installed})
endforeach()
file(GLOB package_files ${prefix}/lib*/cmake/SolvaneCompile/SolvaneCompileConfig*.cmake)
list(LENGTH package_files package_file_count)
if(NOT package_file_count EQUAL 2)
  message(FATAL_ERROR "expected the package file and its version file, found: ${package_files}")
endif()

# What SolvaneCompile itself writes for the same scripts.
set(expected ${WORK}/expected)
file(MAKE_DIRECTORY ${expected}/shop ${expected}/quests)
foreach(script greet shop/prices combat quests/mill)
  run(reference ${COMPILER} ${src}/${script}.varno ${expected}/${script}.mod
      ${expected}/${script}.lst)
  expect_status(reference 0)
endforeach()

set(configure_args ${generator_args} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_INSTALL_PREFIX=${game})
run(configure ${CMAKE_COMMAND} -S ${src} -B ${WORK}/build ${configure_args})
expect_status(configure 0)
run(build ${CMAKE_COMMAND} --build ${WORK}/build)
expect_status(build 0)
foreach(script greet.varno shop/prices.varno combat.varno mill.varno)
  expect_output(build "Compiling VARNO script ${script}")
endforeach()
foreach(product greet.mod greet.lst shop/prices.mod shop/prices.lst combat.mod)
  expect_same_bytes(${WORK}/build/${product} ${expected}/${product})
endforeach()
# A script's kept path starts at its call's BASE_DIRECTORY.
expect_same_bytes(${WORK}/build/mill.mod ${expected}/quests/mill.mod)
expect_missing(${WORK}/build/combat.lst)

# Each transcript test is a CTest test of its own.
run(transcripts ${CMAKE_CTEST_COMMAND} --test-dir ${WORK}/build --output-on-failure)
expect_status(transcripts 0)
expect_output(transcripts "Test #1: greet ")
expect_output(transcripts "100% tests passed")

run(rebuild ${CMAKE_COMMAND} --build ${WORK}/build)
expect_status(rebuild 0)
expect_no_output(rebuild "Compiling VARNO script")

# A comment changes the script but not its module.
file(APPEND ${src}/greet.varno "// Said to everyone who comes in.\n")
run(changed ${CMAKE_COMMAND} --build ${WORK}/build)
expect_status(changed 0)
expect_output(changed "Compiling VARNO script greet.varno")
expect_no_output(changed "prices.varno")
expect_no_output(changed "combat.varno")
expect_same_bytes(${WORK}/build/greet.mod ${expected}/greet.mod)

# The modules are installed below the default folder or the one asked for; the
# listings stay in the build tree.
run(game_install ${CMAKE_COMMAND} --install ${WORK}/build)
expect_status(game_install 0)
expect_same_bytes(${game}/share/Game/greet.mod ${expected}/greet.mod)
expect_same_bytes(${game}/share/Game/shop/prices.mod ${expected}/shop/prices.mod)
expect_same_bytes(${game}/data/combat/combat.mod ${expected}/combat.mod)
expect_same_bytes(${game}/share/Game/quests/mill.mod ${expected}/quests/mill.mod)
expect_missing(${game}/share/Game/quests/quests)
expect_missing(${game}/share/Game/greet.lst)

run(broken_configure ${CMAKE_COMMAND} -S ${src} -B ${WORK}/broken ${configure_args}
    -DGAME_BROKEN=ON)
expect_status(broken_configure 0)
run(broken ${CMAKE_COMMAND} --build ${WORK}/broken --target broken)
if(broken_status EQUAL 0)
  message(FATAL_ERROR "a script with an error built:\n${broken_output}")
endif()
expect_output(broken "${src}/broken.varno:3:3: error: Expected ending block name - greet: found 'great'\n")
expect_missing(${WORK}/broken/broken.mod)
run(broken_transcripts ${CMAKE_CTEST_COMMAND} --test-dir ${WORK}/broken --output-on-failure)
if(broken_transcripts_status EQUAL 0)
  message(FATAL_ERROR "a transcript that differs passed:\n${broken_transcripts_output}")
endif()
expect_output(broken_transcripts "FAIL ${src}/broken-tests/greet_changed.vtest")
expect_output(broken_transcripts "-$SAY(\"Good day, Ann\") = \"\"")
expect_output(broken_transcripts "+$SAY(\"Hello, Ann\") = \"\"")

# WARNINGS_AS_ERRORS fails the build on a warning, and WARNINGS passes flags on.
run(warned_configure ${CMAKE_COMMAND} -S ${src} -B ${WORK}/warned ${configure_args}
    -DGAME_WARNED=ON)
expect_status(warned_configure 0)
run(warned ${CMAKE_COMMAND} --build ${WORK}/warned --target warned)
if(warned_status EQUAL 0)
  message(FATAL_ERROR "a script with a warning built with WARNINGS_AS_ERRORS:\n${warned_output}")
endif()
expect_output(warned "${src}/warned.varno:2:8: error: the local 'unused' is never read")
expect_output(warned "[-Werror=unused-variable]")
expect_missing(${WORK}/warned/warned.mod)
run(quiet ${CMAKE_COMMAND} --build ${WORK}/warned --target quiet)
expect_status(quiet 0)
expect_exists(${WORK}/warned/quiet.mod)

run(too_new ${CMAKE_COMMAND} -S ${src} -B ${WORK}/too-new ${configure_args}
    -DGAME_COMPILER_VERSION=5.0)
if(too_new_status EQUAL 0)
  message(FATAL_ERROR "a request for version 5.0 was met:\n${too_new_output}")
endif()
expect_output(too_new "requested version \"5.0\"")
