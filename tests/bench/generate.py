#!/usr/bin/env python3
"""Writes the same dialogue logic as a VARNO script and as a Lua chunk, so that
the compiler can be timed against a well-known bytecode compiler on comparable
sources:

    tests/bench/generate.py 20000 /tmp/bench
    time build/SolvaneCompile /tmp/bench.varno /tmp/bench.mod
    time luac -o /tmp/bench.luac /tmp/bench.lua
"""
import sys

VARNO = """$PUBLIC $FUNC talk{n}(who, mood) {{
  $VAR heard; $VAR count;
  count =# $GET_PARTY_ASL("visits{n}") +# 1;
  $SET_PARTY_ASL("visits{n}", count);
  $WHILE (count <# 100 && mood != "angry") {{
    heard = $LISTEN();
    $RESPOND("hello|hi", "Greetings, " + who + " ({n})");
    $SWITCH (heard) {{
      $CASE "bye": $BREAK;
      $GCASE "quest{n}": $SAY($GET_CHAR_NAME(who) + " asks");
      $DEFAULT: count =# count *# 2 -# 1;
    }} $ENDSWITCH;
    $IF ($Gender($Myself()) == "female") {{ $SAY("Milady."); }} $ELSE {{ $SAY("Sir."); }};
  }};
  $RETURN count;
}} talk{n};
"""

LUA = """function talk{n}(who, mood)
  local heard; local count
  count = tonumber(GET_PARTY_ASL("visits{n}")) + 1
  SET_PARTY_ASL("visits{n}", count)
  while count < 100 and mood ~= "angry" do
    heard = LISTEN()
    if GREP("hello|hi", LISTENTEXT()) then SAY("Greetings, " .. who .. " ({n})") goto continue end
    if heard == "bye" then break
    elseif GREP("quest{n}", heard) then SAY(GET_CHAR_NAME(who) .. " asks")
    else count = count * 2 - 1 end
    if Gender(Myself()) == "female" then SAY("Milady.") else SAY("Sir.") end
    ::continue::
  end
  return count
end
"""


def main():
    functions = int(sys.argv[1])
    stem = sys.argv[2]
    with open(stem + ".varno", "w") as out:
        out.writelines(VARNO.format(n=n) for n in range(functions))
    with open(stem + ".lua", "w") as out:
        out.writelines(LUA.format(n=n) for n in range(functions))


if __name__ == "__main__":
    main()
