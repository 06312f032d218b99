#!/usr/bin/env python3
"""Times the compile of small scripts, one process each, against luac5.4.

    tests/bench/small.py                                  # the examples, 10,000 scripts of 2 KB
    tests/bench/small.py --rounds 50 --scripts 1000 --build build

A game holds thousands of small scripts, and each is compiled by a process of its
own, so what counts there is the whole process: its start, its setup and its
exit as much as the compile. Each of SolvaneCompile, `varno check` and `varno
build` is timed on the four examples (whose Lua twins are in tests/bench/small)
and on generated scripts of 2 KB (generate.py, with their Lua twins), against
`luac5.4 -o /dev/null` on the twin. Every output goes to /dev/null. The session
is pinned to one CPU, and the commands run interleaved: each round runs every
command once, in an order that turns from round to round, so that a drift of
the machine's speed touches all alike. The report gives the median wall time
of each command, its ratio to luac's median, and the median count of page
faults; the generated scripts are each compiled once per command, and their
figures are medians over the scripts.
"""
import argparse
import multiprocessing
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import generate  # noqa: E402
import run  # noqa: E402

REPOSITORY = os.path.dirname(os.path.dirname(HERE))
EXAMPLES = ["combat", "library", "quest", "tavern"]
# The generator ends a script with the first function past its target, and
# functions vary much in size: a script is kept when it ends below the ceiling,
# which leaves a median of about 2 KB.
SCRIPT_TARGET_MEGABYTES = 0.0016
SCRIPT_CEILING_BYTES = 2400
# The scripts are written before the session is pinned, by several processes,
# and the pinned session finds them here.
SCRIPTS = "SOLVANE_SMALL_SCRIPTS"
LUAC = "luac5.4 -o /dev/null"


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(REPOSITORY, "build"),
                        help="build tree that holds SolvaneCompile and varno (default: build)")
    parser.add_argument("--rounds", type=int, default=200,
                        help="rounds over each example (default: 200)")
    parser.add_argument("--scripts", type=int, default=10000,
                        help="generated scripts of 2 KB (default: 10000)")
    parser.add_argument("--seed", type=int, default=generate.DEFAULT_SEED,
                        help="seed of the first generated script (default: %d)"
                        % generate.DEFAULT_SEED)
    parser.add_argument("--sources", help="directory that keeps the generated scripts between "
                        "sessions (default: a temporary one)")
    parser.add_argument("--cpu", type=int, help="CPU to pin to (default: the last one allowed)")
    parser.add_argument("--luac", default="luac5.4", help="the Lua compiler (default: luac5.4)")
    args = parser.parse_args()
    if args.rounds < 1 or args.scripts < 0:
        parser.error("give at least one round")
    args.build = os.path.abspath(args.build)
    for tool in ("SolvaneCompile", "varno"):
        if not os.access(os.path.join(args.build, tool), os.X_OK):
            parser.error("no %s in %s (build it, or give --build)" % (tool, args.build))
    return args


def commands(args):
    """The commands timed, each a function of the VARNO source and its Lua twin."""
    compiler = os.path.join(args.build, "SolvaneCompile")
    varno = os.path.join(args.build, "varno")
    return [
        ("SolvaneCompile", lambda source, twin: [compiler, source, os.devnull]),
        ("varno check", lambda source, twin: [varno, "check", source]),
        ("varno build", lambda source, twin: [varno, "build", source, "-o", os.devnull]),
        (LUAC, lambda source, twin: [args.luac, "-o", os.devnull, twin]),
    ]


def timed(argv):
    """The wall seconds and minor page faults of one run of argv. (The peak
    resident memory that wait4 reports counts the spawning process's own.)"""
    program = argv[0] if os.path.isabs(argv[0]) else shutil.which(argv[0])
    start = time.perf_counter()
    pid = os.posix_spawn(program, argv, os.environ, file_actions=QUIET)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed with status %d" % (" ".join(argv), os.waitstatus_to_exitcode(status)))
    return wall, usage.ru_minflt


QUIET = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_RDWR, 0) for fd in (0, 1, 2)]


def interleaved(named, pairs, rounds):
    """Runs each command on each pair `rounds` times, every command once a round
    in a turning order; returns {name: (walls, faults)}."""
    figures = {name: ([], []) for name, _ in named}
    for round_number in range(rounds):
        for source, twin in pairs:
            turn = round_number % len(named)
            for name, argv in named[turn:] + named[:turn]:
                wall, faults = timed(argv(source, twin))
                figures[name][0].append(wall)
                figures[name][1].append(faults)
    return figures


def report(title, figures):
    print(title)
    print("%-24s %12s %10s %14s" % ("command", "median ms", "/ luac", "page faults"))
    luac = statistics.median(figures[LUAC][0])
    for name, (walls, faults) in figures.items():
        wall = statistics.median(walls)
        print("%-24s %12.3f %10.3f %14d" % (name, wall * 1000, wall / luac,
                                           statistics.median(faults)))
    print()


def script_text(seed):
    """The VARNO and Lua texts of the script of `seed`, or None when it is too long."""
    text = generate.Generator(seed).write(int(SCRIPT_TARGET_MEGABYTES * generate.MEGABYTE))
    if text.varno_size > SCRIPT_CEILING_BYTES:
        return None
    return "".join(text.varno), "".join(text.lua)


def write_scripts(folder, count, seed):
    """Writes the first `count` scripts short enough, from `seed` on, unless they are there."""
    stems = [os.path.join(folder, "script%05d" % number) for number in range(count)]
    if all(os.path.exists(stem + ".lua") for stem in stems):
        return
    os.makedirs(folder, exist_ok=True)
    written = 0
    with multiprocessing.Pool(min(8, os.cpu_count() or 1)) as pool:
        for texts in pool.imap(script_text, range(seed, seed + 100 * count + 100), 64):
            if texts is None:
                continue
            for extension, text in zip((".varno", ".lua"), texts):
                with open(stems[written] + extension, "w", encoding="ascii", newline="\n") as out:
                    out.write(text)
            written += 1
            if written == count:
                pool.terminate()
                return
    sys.exit("the generator wrote too few scripts of at most %d bytes" % SCRIPT_CEILING_BYTES)


def script_pairs(folder, count):
    stems = [os.path.join(folder, "script%05d" % number) for number in range(count)]
    return [(stem + ".varno", stem + ".lua") for stem in stems]


def main():
    args = parse_arguments()
    run.ensure_tools(args.luac)
    if args.scripts > 0 and not os.environ.get(SCRIPTS):
        folder = args.sources or tempfile.mkdtemp(prefix="solvane-small-")
        write_scripts(folder, args.scripts, args.seed)
        os.environ[SCRIPTS] = folder
    pinned = run.pin(args.cpu)
    named = commands(args)
    print("Small scripts, one process each; medians of interleaved runs")
    print("build      %s" % args.build)
    print("luac       %s" % run.luac_version(args.luac))
    print("pinned to  %s" % pinned)
    print()
    for example in EXAMPLES:
        source = os.path.join(REPOSITORY, "examples", example + ".varno")
        twin = os.path.join(HERE, "small", example + ".lua")
        title = "%s.varno (%d bytes; Lua twin %d bytes), %d rounds" % (
            example, os.path.getsize(source), os.path.getsize(twin), args.rounds)
        report(title, interleaved(named, [(source, twin)], args.rounds))
    if args.scripts == 0:
        return 0
    folder = os.environ[SCRIPTS]
    try:
        pairs = script_pairs(folder, args.scripts)
        varno_bytes = statistics.median(os.path.getsize(v) for v, _ in pairs)
        lua_bytes = statistics.median(os.path.getsize(l) for _, l in pairs)
        title = "%d generated scripts (median %d bytes; Lua twins %d bytes), once each" % (
            len(pairs), varno_bytes, lua_bytes)
        started = time.perf_counter()
        report(title, interleaved(named, pairs, 1))
        print("all %d runs took %.1f s" % (len(pairs) * len(named), time.perf_counter() - started))
    finally:
        if not args.sources:
            shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
