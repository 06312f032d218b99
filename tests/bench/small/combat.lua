-- A combat hook: on its turn a temple guard heals the most wounded friend or
-- strikes the nearest enemy. Actor and Item parameters take only the system
-- functions that return an actor or an item.

function onCombatTurn()
  local wounded
  wounded = HitPoints(MOST_DAMAGED_FRIENDLY())
  if tonumber(wounded) < 10 then
    InvokeSpellOnTargetAs(MOST_DAMAGED_FRIENDLY(), "Cure Light Wounds", Myself())
    return "healed"
  end
  if IsUndead(NEAREST_ENEMY_TO(Myself())) == "1" then
    SAY("Begone, creature of the grave!")
  end
  InvokeSpellOnTarget(NEAREST_ENEMY_TO(Myself()), "Magic Missile")
  return "attacked"
end

-- The charges left on the item being used, as a number.
function chargesLeft()
  return tonumber(GET_ITEM_SA(Item(), "charges")) + 0
end
