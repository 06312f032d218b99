# Runs the Neovim test on a copy of an example, with Neovim's own files in the
# work folder. Without nvim the test is skipped with a message.
#
#   cmake -DNVIM=... -DVARNO=... -DSOURCE_DIR=... -DWORK_DIR=... -P run.cmake

if(NOT NVIM)
  message("neovim test skipped: nvim is needed to run it (Debian's neovim package)")
  return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
file(COPY_FILE "${SOURCE_DIR}/examples/library.varno" "${WORK_DIR}/library.varno")
# The plugin as a plugin manager or a package folder holds it: editors/vim whole,
# as the root of a package that Neovim loads.
file(COPY "${SOURCE_DIR}/editors/vim/" DESTINATION "${WORK_DIR}/site/pack/varno/start/varno")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env
          "HOME=${WORK_DIR}" "XDG_CONFIG_HOME=${WORK_DIR}/config" "XDG_DATA_HOME=${WORK_DIR}/data"
          "XDG_STATE_HOME=${WORK_DIR}/state" "XDG_CACHE_HOME=${WORK_DIR}/cache"
          "VARNO=${VARNO}" "PACKAGES=${WORK_DIR}/site" "SCRIPT=${WORK_DIR}/library.varno"
          "${NVIM}" --headless -u NONE -i NONE -n -c "luafile ${SOURCE_DIR}/tests/neovim/lsp_test.lua"
  TIMEOUT 60
  RESULT_VARIABLE failed
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "neovim test failed (${failed}):\n${output}")
endif()
message("${output}")
