#!/usr/bin/env python3
"""Times `varno run` on machine_loop.varno beside lua5.4 on its twin machine_loop.lua.

    tests/bench/machine_vs_lua.py                       # a loop of 3 million passes, 5 runs
    tests/bench/machine_vs_lua.py --passes 10000000 --runs 9 --varno build/varno

Both loops compute the same sum, which is checked. The commands run interleaved,
pinned to one CPU when taskset is there; the report gives the median wall time
of each whole process, the machine's code words a second (the steps that
`varno run --format=json` counts, over its wall time, so compiling the script
and starting the process count against it), and the ratio of the two times.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))


def timed(command):
    start = time.perf_counter()
    result = subprocess.run(command, capture_output=True, text=True, check=True)
    return time.perf_counter() - start, result.stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--varno", default=os.path.join(REPOSITORY, "build", "varno"))
    parser.add_argument("--lua", default="lua5.4")
    parser.add_argument("--passes", type=int, default=3_000_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", type=int, default=os.cpu_count() - 1)
    args = parser.parse_args()
    if shutil.which(args.lua) is None:
        sys.exit("%s not found (Debian: apt-get install lua5.4)" % args.lua)
    pin = ["taskset", "-c", str(args.cpu)] if shutil.which("taskset") else []
    varno = pin + [args.varno, "run", os.path.join(HERE, "machine_loop.varno"), "loop",
                   str(args.passes), "--format=json", "--max-steps", str(2**62)]
    lua = pin + [args.lua, os.path.join(HERE, "machine_loop.lua"), str(args.passes)]

    times = {"varno run": [], "lua5.4": []}
    steps = None
    for _ in range(args.runs + 1):  # the first round warms the caches and is not counted
        varno_time, varno_out = timed(varno)
        lua_time, lua_out = timed(lua)
        end = json.loads(varno_out.splitlines()[0])
        if end.get("return") != lua_out.strip():
            sys.exit("the loops disagree: varno %s, lua %s" % (end, lua_out.strip()))
        steps = end["steps"]
        times["varno run"].append(varno_time)
        times["lua5.4"].append(lua_time)
    for name in times:
        times[name] = statistics.median(times[name][1:])

    print("machine benchmark: %d passes of machine_loop, %d runs, medians%s"
          % (args.passes, args.runs, ", pinned to CPU %d" % args.cpu if pin else ""))
    print("%-10s %10s %16s" % ("command", "wall s", "words/s"))
    print("%-10s %10.4f %16.0f" % ("varno run", times["varno run"], steps / times["varno run"]))
    print("%-10s %10.4f" % ("lua5.4", times["lua5.4"]))
    print("varno run / lua5.4: %.2f" % (times["varno run"] / times["lua5.4"]))


if __name__ == "__main__":
    main()
