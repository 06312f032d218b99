-- Headless Neovim with the Vim package's language server setup opens an example
-- script and checks what a script author sees: the error of a broken line at
-- its line and column (after a character of two bytes, which the protocol
-- counts as one), the error gone once the line is fixed, the signature of $SAY
-- on hover, and a call of a nested function taking the cursor to its $FUNC line.
--
--   VARNO=build/varno PACKAGES=<folder with pack/varno/start/varno> SCRIPT=/tmp/library.varno \
--     nvim --headless -u NONE -i NONE -n -c 'luafile tests/neovim/lsp_test.lua'

local failures = {}

local function check(ok, what)
  if not ok then
    table.insert(failures, what)
  end
end

local function wait_for(what, condition)
  local ok = vim.wait(10000, condition, 20)
  check(ok, 'timed out waiting for ' .. what)
  return ok
end

local function run()
  -- Loaded as a package, the way plugin managers and package folders load it.
  vim.opt.packpath:prepend(os.getenv('PACKAGES'))
  vim.cmd('packloadall')
  vim.cmd('filetype on')
  local help = vim.api.nvim_get_runtime_file('doc/varno.txt', false)[1]
  check(help ~= nil, 'the package has no doc/varno.txt')
  if help then
    vim.cmd('helptags ' .. vim.fn.fnameescape(vim.fn.fnamemodify(help, ':h')))
  end
  check(pcall(vim.cmd, 'help varno-lsp'), 'the help has no tag varno-lsp')
  vim.cmd('only')
  require('varno.lsp').setup({ cmd = { os.getenv('VARNO'), 'lsp' } })

  vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('SCRIPT')))
  local buf = vim.api.nvim_get_current_buf()
  check(vim.bo[buf].filetype == 'varno', 'the script has filetype ' .. vim.bo[buf].filetype)
  if not wait_for('the server to attach', function()
    return #vim.lsp.buf_get_clients(buf) > 0
  end) then
    return
  end

  -- Line 19 of the example (18 from 0) calls text@quote inside introduce.
  local call = vim.api.nvim_buf_get_lines(buf, 18, 19, true)[1]
  check(call:find('$SAY(text@quote(', 1, true) == 3, 'line 19 is ' .. call)

  -- A broken line before it: "nothing" is undefined, at byte 14 of the line.
  vim.api.nvim_buf_set_lines(buf, 18, 18, true, { '  $SAY("é"); nothing();' })
  if wait_for('the error', function()
    return #vim.diagnostic.get(buf) > 0
  end) then
    local diagnostic = vim.diagnostic.get(buf)[1]
    check(diagnostic.lnum == 18, 'the error is on line ' .. diagnostic.lnum)
    check(diagnostic.col == 14, 'the error starts at column ' .. diagnostic.col)
    check(diagnostic.end_col == 21, 'the error ends at column ' .. tostring(diagnostic.end_col))
    check(diagnostic.message == "Undefined name 'nothing' at start of statement",
      'the error says ' .. diagnostic.message)
  end

  vim.api.nvim_buf_set_lines(buf, 18, 19, true, {})
  wait_for('the error to clear', function()
    return #vim.diagnostic.get(buf) == 0
  end)

  vim.api.nvim_win_set_cursor(0, { 19, 3 })
  local hovers = vim.lsp.buf_request_sync(buf, 'textDocument/hover',
    vim.lsp.util.make_position_params(), 10000) or {}
  local shown = ''
  for _, answer in pairs(hovers) do
    if answer.result then
      shown = shown .. answer.result.contents.value
    end
  end
  check(shown:find('$SAY(String): String', 1, true) ~= nil, 'hover on $SAY shows ' .. shown)

  -- text@quote, declared in text() at line 13.
  vim.api.nvim_win_set_cursor(0, { 19, 10 })
  vim.lsp.buf.definition()
  if wait_for('the jump to the definition', function()
    return vim.api.nvim_win_get_cursor(0)[1] ~= 19
  end) then
    local row = vim.api.nvim_win_get_cursor(0)[1]
    local line = vim.api.nvim_get_current_line()
    check(row == 13 and line:find('$FUNC quote(', 1, true) ~= nil,
      'the definition is line ' .. row .. ': ' .. line)
  end
end

local ok, error = xpcall(run, debug.traceback)
check(ok, tostring(error))
for _, failure in ipairs(failures) do
  io.stderr:write('neovim test: ' .. failure .. '\n')
end
if #failures == 0 then
  io.stderr:write('neovim test passed\n')
  vim.cmd('qall!')
else
  vim.cmd('cquit 1')
end
