-- The twin of machine_loop.varno, in integers as the machine computes.
local n = tonumber(arg[1])
local i, sum, mix = 0, 0, 1
while i < n do
  sum = sum + i % 7
  mix = (mix * 3 + i) & 65535
  i = i + 1
end
print(sum + mix)
