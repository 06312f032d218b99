-- The miller's quest. Its state lives in the party variable millQuest:
-- empty before the party has talked to the miller, then "accepted", then
-- "done-" followed by the day it was finished.

local function questState()
  return GET_PARTY_ASL("millQuest")
end

function talkToMiller()
  local state = questState()
  if state == "" then
    SAY("My mill is overrun with rats. Will you help me?")
    SET_PARTY_ASL("millQuest", "accepted")
  elseif state == "accepted" then
    SAY("Have you dealt with the rats yet? " .. GET_PARTY_ASL("ratsKilled") .. " so far.")
  elseif string.find(state, "^done-") then
    SAY("Thank you again, friends. Bread is on the house.")
  else
    SAY("Hm? What was that?")
  end
end

-- Called by the engine whenever a rat in the mill dies.
function ratKilled()
  local count
  count = tonumber(GET_PARTY_ASL("ratsKilled")) + 1
  SET_PARTY_ASL("ratsKilled", count)
  if questState() == "accepted" and count >= 10 then
    SET_PARTY_ASL("millQuest", "done-" .. GET_PARTY_DAYS())
    SAY("The last rat squeaks its final squeak.")
  end
end
