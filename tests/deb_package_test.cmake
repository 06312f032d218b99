# Makes the Debian package with cpack, unpacks it with dpkg-deb into a scratch
# root instead of installing it, and uses it as a team would: its varno runs,
# it declares the libraries it needs, it holds the manual pages and the editor
# files, and a game's build finds the compiler through its CMake package and
# compiles SolvaneCompile's bytes. Without cpack or dpkg-deb the test is
# skipped with a message.
#
#   cmake -DBUILD_DIR=<compiler's build tree> -DWORK=<scratch folder> -DCPACK=<cpack>
#         -DDPKG_DEB=<dpkg-deb> -DCOMPILER=<SolvaneCompile> -DVERSION=<version>
#         -DSTATIC_RUNTIME=<ON if the C++ runtime is linked in>
#         -DGENERATOR=<generator> [-DMAKE_PROGRAM=<tool>] -P deb_package_test.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT CPACK OR NOT DPKG_DEB)
  message("deb package test skipped: cpack and dpkg-deb are needed (Debian's dpkg and dpkg-dev)")
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/script_checks.cmake)

set(consumer ${CMAKE_CURRENT_LIST_DIR}/consumer)
set(root ${WORK}/root)
file(REMOVE_RECURSE ${WORK})
file(COPY ${consumer}/ DESTINATION ${WORK}/src)

run(cpack ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK}/out)
expect_status(cpack 0)
file(GLOB packages ${WORK}/out/solvane-compile_${VERSION}_*.deb)
list(LENGTH packages package_count)
if(NOT package_count EQUAL 1)
  message(FATAL_ERROR "expected one package, found: ${packages}\n${cpack_output}")
endif()

# The C library always; the C++ runtime too unless it is linked in.
run(depends ${DPKG_DEB} --field ${packages} Depends)
expect_status(depends 0)
expect_output(depends "libc6 (>= ")
if(NOT STATIC_RUNTIME)
  expect_output(depends "libstdc++6")
endif()

run(unpack ${DPKG_DEB} -x ${packages} ${root})
expect_status(unpack 0)
foreach(installed bin/varno bin/SolvaneCompile bin/SolvaneDump share/man/man1/varno.1
                  share/man/man1/SolvaneCompile.1 share/man/man1/SolvaneDump.1
                  lib/cmake/SolvaneCompile/SolvaneCompileConfig.cmake
                  share/varno/editors/vim/syntax/varno.vim
                  share/varno/editors/vim/lua/varno/lsp.lua
                  share/varno/editors/vscode/package.json
                  share/varno/editors/vscode/syntaxes/varno.tmLanguage.json)
  expect_exists(${root}/usr/${installed})
endforeach()

run(version ${root}/usr/bin/varno --version)
expect_status(version 0)
if(NOT version_output STREQUAL "varno ${VERSION}\n")
  message(FATAL_ERROR "the package's varno --version printed:\n${version_output}")
endif()

# A game's build against the unpacked package, which it finds by its prefix.
set(expected ${WORK}/expected)
file(MAKE_DIRECTORY ${expected})
run(reference ${COMPILER} ${WORK}/src/greet.varno ${expected}/greet.mod ${expected}/greet.lst)
expect_status(reference 0)
run(configure ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build ${generator_args}
    -DCMAKE_PREFIX_PATH=${root}/usr)
expect_status(configure 0)
run(build ${CMAKE_COMMAND} --build ${WORK}/build)
expect_status(build 0)
expect_same_bytes(${WORK}/build/greet.mod ${expected}/greet.mod)
expect_same_bytes(${WORK}/build/greet.lst ${expected}/greet.lst)
