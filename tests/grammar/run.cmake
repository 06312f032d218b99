# Runs the grammar test: installs the pinned tokenizer packages into WORK_DIR
# (once for each version of the lockfile), then runs the test with node's test
# runner. Where node or npm is missing, or the packages cannot be installed, the
# test is skipped with a message that says why.
#
#   cmake -DNODE=... -DNPM=... -DSOURCE_DIR=tests/grammar -DWORK_DIR=... -P run.cmake

set(skipped "grammar test skipped:")

if(NOT NODE OR NOT NPM)
  message("${skipped} node and npm are needed to run the TextMate tokenizer")
  return()
endif()

execute_process(COMMAND "${NODE}" --version OUTPUT_VARIABLE node_version OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^v" "" node_version "${node_version}")
if(node_version VERSION_LESS 18.15)
  message("${skipped} node ${node_version} is too old for its test runner; 18.15 or later is needed")
  return()
endif()

# A copy of the lockfile beside the packages records which versions they are.
set(stamp "${WORK_DIR}/installed-package-lock.json")
file(MAKE_DIRECTORY "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE_DIR}/package-lock.json" "${stamp}"
                RESULT_VARIABLE lock_differs OUTPUT_QUIET ERROR_QUIET)
if(lock_differs)
  file(COPY_FILE "${SOURCE_DIR}/package.json" "${WORK_DIR}/package.json")
  file(COPY_FILE "${SOURCE_DIR}/package-lock.json" "${WORK_DIR}/package-lock.json")
  execute_process(
    COMMAND "${NPM}" ci --prefer-offline --no-audit --no-fund --fetch-retries=1
    WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE npm_failed OUTPUT_VARIABLE npm_output ERROR_VARIABLE npm_output)
  if(npm_failed)
    message("${skipped} npm could not install vscode-textmate and vscode-oniguruma "
            "(is the npm registry reachable?)\n${npm_output}")
    return()
  endif()
  file(COPY_FILE "${SOURCE_DIR}/package-lock.json" "${stamp}")
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "GRAMMAR_TEST_PACKAGES=${WORK_DIR}"
          "${NODE}" --test "${SOURCE_DIR}/grammar.test.mjs"
  RESULT_VARIABLE test_failed)
if(test_failed)
  message(FATAL_ERROR "grammar test failed")
endif()
