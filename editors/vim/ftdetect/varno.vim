autocmd BufNewFile,BufRead *.varno setfiletype varno
