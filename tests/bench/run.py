#!/usr/bin/env python3
"""Times SolvaneCompile against luac5.4 and cat on generated sources.

    tests/bench/run.py                                   # 1, 4, 16 and 64 MB, 5 runs
    tests/bench/run.py --sizes 1,16 --runs 3 --compiler build/SolvaneCompile
    tests/bench/run.py --compare tests/bench/baseline.txt

For each size, generate.py writes a VARNO source and its Lua twin. One session
then runs, interleaved, SolvaneCompile without and with a listing (into a
temporary directory), `luac5.4 -p` and `luac5.4 -o /dev/null` on the twin, and
`cat` of the source as the floor, and `varno check` with its default warnings and
with none (-w), all pinned to one CPU. A first round warms the
page cache and measures the peak resident memory of every command with GNU
`time -v`; the timed rounds after it give the medians. The report shows MB/s,
the ratios of the compiler's time and memory to luac's and cat's, the scaling
exponent log(t2/t1)/log(s2/s1) between sizes, what the warnings add to
`varno check`, and the sha256 of every module and
listing, so that a change of a single byte shows. A million small public
functions are compiled too, for the memory that a definition costs; and
`varno check --max-errors 0` reports every error of sources of 100,000 and
200,000 broken functions (between as many sound ones), whose exponent shows
that the time grows with the source and not with its errors squared.

With --compare, the checksums are checked against those of an earlier report,
and the exit status is 1 when a module or listing differs.
"""
import argparse
import hashlib
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PINNED = "SOLVANE_BENCH_PINNED"
GNU_TIME = "/usr/bin/time"

COMPILE = "SolvaneCompile"
LISTING = "SolvaneCompile + listing"
LUAC_PARSE = "luac5.4 -p"
LUAC = "luac5.4 -o /dev/null"
CAT = "cat"
CHECK_BROKEN = "varno check --max-errors 0"
BROKEN_COUNTS = (100000, 200000)
CHECK = "varno check"
CHECK_QUIET = "varno check -w"


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--compiler", default=os.path.join(REPOSITORY, "build", "SolvaneCompile"),
                        help="path of SolvaneCompile (default: build/SolvaneCompile)")
    parser.add_argument("--sizes", default="1,4,16,64",
                        help="source sizes in MB (10^6 bytes), comma-separated (default: 1,4,16,64)")
    parser.add_argument("--runs", type=int, default=5,
                        help="timed runs of each command, after the warm-up (default: 5)")
    parser.add_argument("--no-million", dest="million", action="store_false",
                        help="leave out the source of a million small functions")
    parser.add_argument("--no-broken", dest="broken", action="store_false",
                        help="leave out the sources of broken functions")
    parser.add_argument("--seed", type=int, default=generate.DEFAULT_SEED,
                        help="seed of the generator (default: %d)" % generate.DEFAULT_SEED)
    parser.add_argument("--sources", help="directory that keeps the generated sources between "
                        "sessions (default: a temporary one)")
    parser.add_argument("--cpu", type=int, help="CPU to pin to (default: the last one allowed)")
    parser.add_argument("--luac", default="luac5.4", help="the Lua compiler (default: luac5.4)")
    parser.add_argument("--varno", help="path of varno, for its checks with and without "
                        "warnings and the sources of broken functions (default: beside the compiler)")
    parser.add_argument("--compare", metavar="REPORT",
                        help="check the checksums against those of an earlier report")
    args = parser.parse_args()
    args.sizes = [float(s) for s in args.sizes.split(",") if s]
    if args.runs < 1 or not args.sizes:
        parser.error("give at least one size and one run")
    args.compiler = os.path.abspath(args.compiler)
    args.varno = os.path.abspath(args.varno or os.path.join(os.path.dirname(args.compiler), "varno"))
    if not os.access(args.varno, os.X_OK):
        parser.error("no varno at %s (build it, or give --varno)" % args.varno)
    if not os.access(args.compiler, os.X_OK):
        parser.error("no compiler at %s (build it, or give --compiler)" % args.compiler)
    return args


# -- the tools -------------------------------------------------------------------


def install(package):
    """Installs a Debian package, refreshing the package lists if the first try fails."""
    print("installing Debian's %s" % package, file=sys.stderr)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    command = sudo + ["apt-get", "install", "-y", "-q", package]
    if subprocess.run(command, stdout=subprocess.DEVNULL).returncode != 0:
        subprocess.run(sudo + ["apt-get", "update", "-q"], stdout=subprocess.DEVNULL, check=True)
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)


def ensure_tools(luac):
    if shutil.which(luac) is None:
        install("lua5.4")
    gnu = False
    if os.access(GNU_TIME, os.X_OK):
        version = subprocess.run([GNU_TIME, "--version"], capture_output=True, text=True)
        gnu = "GNU" in version.stdout + version.stderr
    if not gnu:
        install("time")


def pin(cpu):
    """Runs the rest of the session on one CPU; the commands inherit it. Under
    taskset the script starts again with the same arguments."""
    if os.environ.get(PINNED):
        return os.environ[PINNED]
    allowed = sorted(os.sched_getaffinity(0))
    cpu = allowed[-1] if cpu is None else cpu
    nproc = len(allowed)
    taskset = shutil.which("taskset")
    if taskset:
        os.environ[PINNED] = "CPU %d with taskset (nproc %d)" % (cpu, nproc)
        os.execv(taskset, [taskset, "-c", str(cpu), sys.executable] + sys.argv)
    os.sched_setaffinity(0, {cpu})
    return "CPU %d with sched_setaffinity, taskset missing (nproc %d)" % (cpu, nproc)


def luac_version(luac):
    result = subprocess.run([luac, "-v"], capture_output=True, text=True)
    return (result.stdout + result.stderr).strip()


# -- sources -----------------------------------------------------------------------


def label(megabytes):
    return "%g MB" % megabytes


class Source:
    def __init__(self, name, varno, lua=None):
        self.name = name
        self.varno = varno
        self.lua = lua
        self.varno_size = os.path.getsize(varno)
        self.lua_size = os.path.getsize(lua) if lua else 0


def make_sources(args, directory):
    sources = []
    for megabytes in args.sizes:
        stem = os.path.join(directory, "bench-%gMB-seed%d" % (megabytes, args.seed))
        if not (os.path.exists(stem + ".varno") and os.path.exists(stem + ".lua")):
            print("generating %s" % label(megabytes), file=sys.stderr)
            generate.write_pair(megabytes, stem, args.seed)
        source = Source(label(megabytes), stem + ".varno", stem + ".lua")
        ratio = source.lua_size / source.varno_size
        if abs(ratio - 1) > generate.MAX_SIZE_RATIO_DRIFT:
            sys.exit("the Lua twin of %s is %.3f of its size" % (source.name, ratio))
        sources.append(source)
    million = None
    if args.million:
        stem = os.path.join(directory, "million")
        if not os.path.exists(stem + ".varno"):
            print("generating a million functions", file=sys.stderr)
            generate.write_million(stem)
        million = Source("million", stem + ".varno")
    return sources, million


def make_broken_sources(args, directory):
    broken = []
    for count in BROKEN_COUNTS if args.broken else ():
        stem = os.path.join(directory, "broken-%d" % count)
        if not os.path.exists(stem + ".varno"):
            print("generating %d broken functions" % count, file=sys.stderr)
            generate.write_broken(stem, 2 * count)
        broken.append(Source("%dk" % (count // 1000), stem + ".varno"))
    return broken


def check_commands(source, args):
    """varno check exits with 1 for a source with errors, as these have."""
    return [Command(CHECK_BROKEN, [args.varno, "check", "--max-errors", "0", source.varno],
                    source.varno_size, expected_status=1)]


# -- running ----------------------------------------------------------------------


class Command:
    """One command on one source, with its measurements."""

    def __init__(self, name, argv, input_size, outputs=(), expected_status=0):
        self.name = name
        self.argv = argv
        self.expected_status = expected_status
        self.input_size = input_size
        self.outputs = list(outputs)
        self.wall = []
        self.cpu = []
        self.peak_rss = None  # bytes
        self.checksums = None  # sha256 of each output, the same in every run

    def median_wall(self):
        return statistics.median(self.wall)


def commands_for(source, args, scratch):
    stem = os.path.join(scratch, source.name.replace(" ", ""))
    compiler = [args.compiler, source.varno]
    commands = [
        Command(COMPILE, compiler + [stem + ".mod"], source.varno_size, [stem + ".mod"]),
        Command(LISTING, compiler + [stem + "-l.mod", stem + ".lst"], source.varno_size,
                [stem + "-l.mod", stem + ".lst"]),
    ]
    if source.lua:
        luac = shutil.which(args.luac)
        commands += [
            Command(LUAC_PARSE, [luac, "-p", source.lua], source.lua_size),
            Command(LUAC, [luac, "-o", "/dev/null", source.lua], source.lua_size),
        ]
    commands.append(Command(CAT, [shutil.which("cat"), source.varno], source.varno_size))
    if source.lua:
        commands += [
            Command(CHECK, [args.varno, "check", source.varno], source.varno_size),
            Command(CHECK_QUIET, [args.varno, "check", "-w", source.varno], source.varno_size),
        ]
    return commands


def spawn(argv, errors):
    """Runs argv with its standard output discarded; returns the wall and CPU
    seconds and the exit code."""
    actions = [
        (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
        (os.POSIX_SPAWN_OPEN, 2, errors, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
    ]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def fail(command, errors, code):
    with open(errors, errors="replace") as text:
        message = text.read()
    sys.exit("%s failed with exit status %d:\n  %s\n%s"
             % (command.name, code, " ".join(command.argv), message[-4000:]))


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as data:
        for block in iter(lambda: data.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def clear_outputs(command):
    for path in command.outputs:
        if os.path.exists(path):
            os.unlink(path)


def record_outputs(command):
    checksums = [sha256(path) for path in command.outputs]
    if command.checksums is None:
        command.checksums = checksums
    elif checksums != command.checksums:
        sys.exit("%s wrote different bytes in two runs of the same source" % command.name)


def measure_memory(command, scratch):
    """The warm-up run, under GNU time -v for the peak resident set size."""
    report = os.path.join(scratch, "time-v.txt")
    errors = os.path.join(scratch, "stderr.txt")
    clear_outputs(command)
    _, _, code = spawn([GNU_TIME, "-v", "-o", report] + command.argv, errors)
    if code != command.expected_status:
        fail(command, errors, code)
    with open(report) as text:
        found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", text.read())
    command.peak_rss = int(found.group(1)) * 1024
    record_outputs(command)


def time_once(command, scratch):
    errors = os.path.join(scratch, "stderr.txt")
    clear_outputs(command)
    wall, cpu, code = spawn(command.argv, errors)
    if code != command.expected_status:
        fail(command, errors, code)
    command.wall.append(wall)
    command.cpu.append(cpu)
    record_outputs(command)


def run_session(groups, runs, scratch):
    """Interleaves every command of every source, round after round, turning the
    order of the commands each round so that none always follows the same one."""
    for commands in groups:
        for command in commands:
            measure_memory(command, scratch)
    for round_ in range(runs):
        print("round %d of %d" % (round_ + 1, runs), file=sys.stderr)
        for commands in groups:
            shift = round_ % len(commands)
            for command in commands[shift:] + commands[:shift]:
                time_once(command, scratch)


# -- the report --------------------------------------------------------------------


def by_name(commands):
    return {command.name: command for command in commands}


def megabytes_per_second(command):
    return command.input_size / 1e6 / command.median_wall()


def exponent(small, large):
    """log(t2/t1)/log(s2/s1) of one command on two sources."""
    return (math.log(large.median_wall() / small.median_wall())
            / math.log(large.input_size / small.input_size))


def print_times(title, commands):
    for command in commands:
        print("%-8s  %-26s %9.4f %9.4f %9.1f %12.1f"
              % (title, command.name, command.median_wall(), statistics.median(command.cpu),
                 megabytes_per_second(command), command.peak_rss / 1e6))
        title = ""


def print_times_heading():
    print("%-8s  %-26s %9s %9s %9s %12s" % ("size", "command", "wall s", "cpu s", "MB/s",
                                          "peak RSS MB"))


def print_broken(broken, broken_groups):
    print()
    print("Every error of broken functions, one a function between as many sound ones")
    print_times_heading()
    for source, commands in zip(broken, broken_groups):
        print_times(source.name, commands)
    if len(broken) == 2:
        print("exponent  %-26s %9.2f" % (CHECK_BROKEN, exponent(broken_groups[0][0],
                                                         broken_groups[1][0])))


def print_report(args, pinned, sources, groups, million, million_commands, started_load):
    print("SolvaneCompile benchmark: %d timed runs of each command after a warm-up run that "
          "measures the memory; medians" % args.runs)
    print("compiler   %s" % args.compiler)
    print("luac       %s" % luac_version(shutil.which(args.luac)))
    print("pinned to  %s" % pinned)
    print("load       %.2f at the start, %.2f at the end (1-minute average)"
          % (started_load, os.getloadavg()[0]))
    print("generator  seed %d" % args.seed)
    print()
    print("Sources")
    print("%-8s  %12s %12s %10s" % ("size", "VARNO bytes", "Lua bytes", "Lua/VARNO"))
    for source in sources:
        print("%-8s  %12d %12d %10.3f" % (source.name, source.varno_size, source.lua_size,
                                          source.lua_size / source.varno_size))
    print()
    print("Times (median wall and user+system seconds), speed of reading the command's own input")
    print_times_heading()
    for source, commands in zip(sources, groups):
        print_times(source.name, commands)
    print()
    print("Ratios of SolvaneCompile to luac5.4 -o /dev/null and to cat (wall time), and of peak RSS")
    print("%-8s  %12s %12s %12s %12s %12s %12s" % ("size", "compile/luac", "listing/luac",
                                                   "compile/cat", "listing/cat", "RSS c/luac",
                                                   "RSS l/luac"))
    for source, commands in zip(sources, groups):
        c = by_name(commands)
        print("%-8s  %12.3f %12.3f %12.1f %12.1f %12.3f %12.3f" % (
            source.name,
            c[COMPILE].median_wall() / c[LUAC].median_wall(),
            c[LISTING].median_wall() / c[LUAC].median_wall(),
            c[COMPILE].median_wall() / c[CAT].median_wall(),
            c[LISTING].median_wall() / c[CAT].median_wall(),
            c[COMPILE].peak_rss / c[LUAC].peak_rss,
            c[LISTING].peak_rss / c[LUAC].peak_rss))
    print()
    print("What the warnings add to varno check: time with the default warnings over time with -w")
    print("%-8s  %12s %12s" % ("size", "wall", "cpu"))
    for source, commands in zip(sources, groups):
        c = by_name(commands)
        print("%-8s  %12.3f %12.3f" % (
            source.name, c[CHECK].median_wall() / c[CHECK_QUIET].median_wall(),
            statistics.median(c[CHECK].cpu) / statistics.median(c[CHECK_QUIET].cpu)))
    print_exponents(sources, groups)
    if million:
        print()
        print("A million small public functions, %d bytes" % million.varno_size)
        print_times_heading()
        print_times("million", million_commands)
        for command in million_commands[:2]:
            print("million   %-26s peak RSS %.1f times the source"
                  % (command.name, command.peak_rss / million.varno_size))
    print()
    print("Checksums (sha256)")
    for line in checksum_lines(sources, groups, million, million_commands):
        print(line)


def print_exponents(sources, groups):
    spans = []
    if len(sources) > 1:
        spans.append((0, len(sources) - 1))
    names = [source.name for source in sources]
    if label(4) in names and label(64) in names:
        span = (names.index(label(4)), names.index(label(64)))
        if span not in spans:
            spans.append(span)
    if not spans:
        return
    print()
    print("Scaling exponents log(t2/t1)/log(s2/s1), 1 is linear")
    heading = ["%s -> %s" % (names[a], names[b]) for a, b in spans]
    print("%-26s  " % "command" + " ".join("%16s" % h for h in heading))
    for index, name in enumerate(command.name for command in groups[0]):
        values = [exponent(groups[a][index], groups[b][index]) for a, b in spans]
        print("%-26s  " % name + " ".join("%16.3f" % v for v in values))


def checksum_lines(sources, groups, million, million_commands):
    lines = []
    rows = list(zip(sources, groups))
    if million:
        rows.append((million, million_commands))
    for source, commands in rows:
        key = source.name.replace(" ", "")
        c = by_name(commands)
        lines.append("checksum %-8s source  %s" % (key, sha256(source.varno)))
        if source.lua:
            lines.append("checksum %-8s lua     %s" % (key, sha256(source.lua)))
        module, listing_module, listing = c[COMPILE].checksums + c[LISTING].checksums
        lines.append("checksum %-8s module  %s" % (key, module))
        lines.append("checksum %-8s listing %s" % (key, listing))
        if listing_module != module:
            lines.append("checksum %-8s module-written-with-listing %s (DIFFERS from the module)"
                         % (key, listing_module))
    return lines


def read_checksums(lines):
    found = {}
    for line in lines:
        parts = line.split()
        if len(parts) >= 4 and parts[0] == "checksum":
            found[(parts[1], parts[2])] = parts[3]
    return found


def compare(path, lines):
    """Prints how the checksums stand against an earlier report; returns whether
    every module and listing of the same sources is unchanged."""
    with open(path) as text:
        before = read_checksums(text)
    now = read_checksums(lines)
    print()
    print("Compared with %s" % path)
    same = True
    for key in dict.fromkeys(size for size, _ in now):
        if (key, "source") not in before:
            print("%-8s  not in the earlier report" % key)
            continue
        if before[(key, "source")] != now[(key, "source")]:
            print("%-8s  the source differs (another generator or seed): not comparable" % key)
            same = False
            continue
        for kind in ("module", "listing"):
            matches = before.get((key, kind)) == now.get((key, kind))
            print("%-8s  %-7s %s" % (key, kind, "same" if matches else "DIFFERS"))
            same = same and matches
    print("every module and listing is the same" if same else "SOMETHING DIFFERS")
    return same


def main():
    args = parse_arguments()
    ensure_tools(args.luac)
    started_load = os.getloadavg()[0]
    pinned = pin(args.cpu)
    scratch = tempfile.mkdtemp(prefix="solvane-bench-")
    try:
        directory = args.sources or scratch
        os.makedirs(directory, exist_ok=True)
        sources, million = make_sources(args, directory)
        groups = [commands_for(source, args, scratch) for source in sources]
        million_commands = []
        if million:
            million_commands = commands_for(million, args, scratch)
        broken = make_broken_sources(args, directory)
        broken_groups = [check_commands(source, args) for source in broken]
        run_session(groups + ([million_commands] if million else []) + broken_groups, args.runs,
                    scratch)
        print_report(args, pinned, sources, groups, million, million_commands, started_load)
        if broken:
            print_broken(broken, broken_groups)
        if args.compare:
            lines = checksum_lines(sources, groups, million, million_commands)
            return 0 if compare(args.compare, lines) else 1
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
