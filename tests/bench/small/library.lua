-- Shared text helpers. The helpers live inside text(), so other functions
-- reach them by qualified name: text.join, text.quote.

-- Declared here, defined at the end: calls before the definition find it
-- once it is assigned.
local describe

local text = {}

function text.join(left, right)
  return left .. " " .. right
end

function text.quote(words)
  return "\"" .. words .. "\""
end

function introduce()
  SAY(text.quote(describe(GET_CHAR_NAME(GET_PARTY_ACTIVECHAR()))))
end

function describe(who)
  return text.join(who, "the Bold")
end
