# Packages the VS Code extension: copies its sources into a work folder, installs
# the locked npm packages there, bundles the extension with esbuild and packs it
# with vsce into VSIX; then checks that the bundle loads in node, with a stand-in
# for the editor's API, and exports activate and deactivate, and that the
# package holds the bundle, the grammar, the README and the icon, and nothing of
# node_modules.
#
#   cmake -DNPM=<npm> -DNODE=<node> -DSOURCE_DIR=editors/vscode -DWORK_DIR=<folder>
#         -DVSIX=<file> -P package_vscode.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT NPM OR NOT NODE)
  message(FATAL_ERROR "node and npm are needed to package the VS Code extension (Debian: nodejs, npm)")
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

# Every member of the stand-in is a constructible function, so that the client
# library's classes can extend what they find there when the bundle loads.
file(WRITE "${WORK_DIR}/stand-in/vscode/index.js"
     "const handler = { get: (target, name) => (name in target ? target[name] :\n"
     "  (target[name] = new Proxy(function () {}, handler))) };\n"
     "module.exports = new Proxy({}, handler);\n")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "NODE_PATH=${WORK_DIR}/stand-in"
          "${NODE}" -e "const m = require(process.argv[1]);
if (typeof m.activate !== 'function' || typeof m.deactivate !== 'function') process.exit(1);"
          "${WORK_DIR}/dist/extension.js"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the bundle dist/extension.js does not load or lacks activate and deactivate")
endif()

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
