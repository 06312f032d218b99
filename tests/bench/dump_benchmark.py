#!/usr/bin/env python3
"""Times SolvaneDump on hostile modules and measures its peak memory.

    tests/bench/dump_benchmark.py build/SolvaneDump [runs]

Each module is written to a temporary directory and dumped `runs` times (5 by
default) with the output thrown away. The table gives the file's size, the best
time, the time per megabyte, and the largest resident set of any run beside the
budget of four times the file plus 16 MiB. The time per megabyte should stay
flat across sizes of one shape: the dump is linear in its file.
"""

import os
import struct
import subprocess
import sys
import tempfile
import time

MIB = 1 << 20
TIME = "/usr/bin/time"  # GNU time, Debian's package time
HEADER_WORD = 0x06000001


def counted(text):
    length = len(text)
    if length < 0xFF:
        return bytes([length]) + text
    if length < 0xFFFE:
        return b"\xff" + struct.pack("<H", length) + text
    return b"\xff\xff\xff" + struct.pack("<I", length) + text


def module(words, constants, entry_points):
    parts = [struct.pack("<I", len(words)), struct.pack(f"<{len(words)}I", *words)]
    parts.append(struct.pack("<I", len(constants)))
    parts.extend(counted(text) for text in constants)
    parts.append(struct.pack("<I", len(entry_points)))
    parts.extend(counted(name) + struct.pack("<I", address) for name, address in entry_points)
    return b"".join(parts)


def long_constant_fetched_often(constant_bytes, fetches):
    """One long constant, fetched by every word."""
    words = [HEADER_WORD] + [0x02000001] * fetches
    return module(words, [b"", b"x" * constant_bytes], [])


def one_byte_constants(count):
    """Constants as small as they come, each fetched once, from the last to the first."""
    words = [HEADER_WORD] + [0x02000000 | (count - i) for i in range(1, count)]
    return module(words, [b""] + [b"c"] * (count - 1), [])


def long_name_called_often(name_bytes, calls):
    """One long entry-point name, called by every word."""
    words = [HEADER_WORD] + [0x07000001] * calls
    return module(words, [b""], [(b"n" * name_bytes, 1)])


def many_entry_points(count):
    """Entry points as small as they come, all at one address."""
    return module([HEADER_WORD, 0x08000000], [b""], [(b"e", 1)] * count)


def huge_count_cut_short(count):
    """Claims `count` empty constants; the last one is cut short."""
    return (struct.pack("<II", 1, HEADER_WORD) + struct.pack("<I", count) + b"\0" * (count - 1) +
            b"\x05ab")


SHAPES = [
    ("4 MiB constant, 50,000 fetches", lambda: long_constant_fetched_often(4 * MIB, 50_000)),
    ("4 MiB constant, 200,000 fetches", lambda: long_constant_fetched_often(4 * MIB, 200_000)),
    ("16 MiB constant, 800,000 fetches", lambda: long_constant_fetched_often(16 * MIB, 800_000)),
    ("1,000,000 one-byte constants", lambda: one_byte_constants(1_000_000)),
    ("4,000,000 one-byte constants", lambda: one_byte_constants(4_000_000)),
    ("4 MiB name, 200,000 calls", lambda: long_name_called_often(4 * MIB, 200_000)),
    ("1,000,000 entry points", lambda: many_entry_points(1_000_000)),
    ("4,000,000 entry points", lambda: many_entry_points(4_000_000)),
    ("30,000,000 constants claimed, cut short", lambda: huge_count_cut_short(30_000_000)),
]


def run(dump, path):
    """Wall time, exit status and peak resident set in bytes of one dump.

    GNU time measures the peak, as it starts the dump from a small process of
    its own: a child of this script would count this script's memory too.
    """
    with tempfile.TemporaryFile("w+") as report:
        start = time.perf_counter()
        command = [TIME, "-f", "%x %M", "-o", f"/dev/fd/{report.fileno()}", dump, path]
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       pass_fds=(report.fileno(),), check=False)
        elapsed = time.perf_counter() - start
        report.seek(0)
        status, kibibytes = report.read().split()[-2:]
    return elapsed, int(status), int(kibibytes) * 1024


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    dump = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 5
    print(f"{'module':42} {'file':>9} {'status':>6} {'best':>9} {'per MB':>9} "
          f"{'peak':>9} {'budget':>9}")
    with tempfile.TemporaryDirectory() as directory:
        for name, build in SHAPES:
            path = os.path.join(directory, "module.bin")
            with open(path, "wb") as out:
                out.write(build())
            size = os.path.getsize(path)
            results = [run(dump, path) for _ in range(runs)]
            best = min(elapsed for elapsed, _, _ in results)
            peak = max(rss for _, _, rss in results)
            status = results[0][1]
            budget = 4 * size + 16 * MIB
            print(f"{name:42} {size / MIB:7.1f}Mi {status:6} {best * 1000:7.1f}ms "
                  f"{best * 1000 / (size / 1e6):7.2f}ms {peak / MIB:7.1f}Mi {budget / MIB:7.1f}Mi"
                  + ("" if peak <= budget else "  OVER BUDGET"))


if __name__ == "__main__":
    main()
