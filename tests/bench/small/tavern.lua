-- The keeper of the Crooked Lantern: greets the active character, then answers
-- what the party says until someone says goodbye.

local function greeting(name)
  return "Welcome to the Crooked Lantern, " .. name .. "!"
end

function tavernKeeper()
  local heard
  SAY(greeting(GET_CHAR_NAME(GET_PARTY_ACTIVECHAR())))
  while true do
    heard = LISTEN()
    -- A matching respond says its line and starts the next pass of the loop.
    if RESPOND(heard, "ale|beer", "A fine dark ale, two coppers the mug.") then goto continue end
    if RESPOND(heard, "room|bed", "Rooms are upstairs. Mind the third step.") then goto continue end
    if RESPOND(heard, "rumou?r", "They say the old mill is overrun with rats again.") then goto continue end
    if heard == "bye" then
      break
    end
    SAY("Eh? Speak up, traveller.")
    ::continue::
  end
  SAY("Safe roads, friend.")
end
