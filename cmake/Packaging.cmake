# `cpack -G DEB` in the build folder packs what `cmake --install` installs (the
# programs, their manual pages, the CMake package and the editor files) into a
# Debian package, solvane-compile_<version>_<architecture>.deb, for a team to
# install with apt. The libraries it needs are found from the programs
# themselves by dpkg-shlibdeps (Debian's dpkg-dev); CMake, which a game's build
# uses the package with, and the editors are suggested.
set(CPACK_PACKAGE_NAME solvane-compile)
set(CPACK_PACKAGE_VENDOR "SolvaneCompile")
set(CPACK_PACKAGE_CONTACT "SolvaneCompile maintainers <solvane-compile@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "VARNO compiler, language server, module inspector and editor files")
set(CPACK_PACKAGE_DESCRIPTION
    "SolvaneCompile compiles VARNO, the scripting language of a role-playing game\n\
engine's event, dialogue and combat logic, into the modules that the engine\n\
loads. The package holds the compiler, the varno command with its language\n\
server, the module inspector SolvaneDump, their manual pages, the CMake\n\
package through which a game's build compiles its scripts, and the VS Code\n\
and Vim files below /usr/share/varno/editors.")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cmake (>= 3.14), neovim | vim")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
