# Packages the VS Code extension: copies its sources into a work folder, installs
# the locked npm packages there, bundles the extension with esbuild and packs it
# with vsce into VSIX; then checks that the package holds the bundle, the
# grammar, the README and the icon, and nothing of node_modules.
#
#   cmake -DNPM=<npm> -DSOURCE_DIR=editors/vscode -DWORK_DIR=<folder> -DVSIX=<file>
#         -P package_vscode.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT NPM)
  message(FATAL_ERROR "npm is needed to package the VS Code extension (Debian: npm)")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(COPY "${SOURCE_DIR}/" DESTINATION "${WORK_DIR}" PATTERN node_modules EXCLUDE
     PATTERN dist EXCLUDE PATTERN *.vsix EXCLUDE)

function(npm)
  execute_process(COMMAND "${NPM}" ${ARGN} WORKING_DIRECTORY "${WORK_DIR}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm ${ARGN} failed (${failed})")
  endif()
endfunction()
npm(ci --no-audit --no-fund)
# vsce runs the bundle first, as the manifest's vscode:prepublish asks.
npm(run package -- --out "${VSIX}")

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${VSIX}" OUTPUT_VARIABLE listing
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${VSIX} cannot be read")
endif()
foreach(member extension/package.json extension/dist/extension.js extension/README.md
               extension/icon.png extension/syntaxes/varno.tmLanguage.json
               extension/language-configuration.json)
  string(FIND "${listing}" "${member}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${VSIX} lacks ${member}:\n${listing}")
  endif()
endforeach()
if(listing MATCHES "node_modules|extension/extension\\.js")
  message(FATAL_ERROR "${VSIX} holds sources that the bundle replaces:\n${listing}")
endif()
