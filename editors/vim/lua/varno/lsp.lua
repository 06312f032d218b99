-- Starts the VARNO language server, `varno lsp` over standard input and output,
-- for every buffer of the varno filetype. In init.lua:
--
--   require('varno.lsp').setup({ cmd = { '/path/to/varno', 'lsp' } })
--
-- Works on Neovim 0.7, which has only vim.lsp.start_client, and uses
-- vim.lsp.start where a newer Neovim has it.
local M = {}

-- Scripts of one folder share a server.
local function root_dir(bufnr)
  return vim.fn.fnamemodify(vim.api.nvim_buf_get_name(bufnr), ':p:h')
end

function M.setup(opts)
  opts = opts or {}
  local config = {
    name = 'varno',
    cmd = opts.cmd or { 'varno', 'lsp' },
    on_attach = opts.on_attach,
    capabilities = opts.capabilities,
  }
  local clients = {}

  local function attach(bufnr)
    local root = root_dir(bufnr)
    if vim.lsp.start then
      vim.lsp.start(vim.tbl_extend('force', config, { root_dir = root }), { bufnr = bufnr })
      return
    end
    local id = clients[root]
    if id == nil or vim.lsp.client_is_stopped(id) then
      id = vim.lsp.start_client(vim.tbl_extend('force', config, { root_dir = root }))
      clients[root] = id
    end
    if id then
      vim.lsp.buf_attach_client(bufnr, id)
    end
  end

  vim.api.nvim_create_autocmd('FileType', {
    group = vim.api.nvim_create_augroup('varno_lsp', { clear = true }),
    pattern = 'varno',
    callback = function(args)
      attach(args.buf)
    end,
  })
end

return M
