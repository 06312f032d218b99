#!/usr/bin/env python3
"""Times how soon `varno lsp` answers a change to a long script with its diagnostics.

    tests/bench/lsp_latency.py                                   # build/varno, 10,000 lines
    tests/bench/lsp_latency.py --varno build/varno --lines 10000 --changes 60

The script comes from generate.py, the generator of the compiler's benchmark,
ended after the first function that reaches the number of lines asked for. The
server is started, initialized and given the script; then the changes alternate
between the script with an error typed into its middle (a name that is not
defined, the usual state while typing) and the script as it was, each sent as
the whole text, as an editor with full-text sync sends it. A change's latency
runs from its last byte written to the end of the publishDiagnostics that
answers it. The report gives the median, the 90th percentile and the worst of
each kind of change.
"""
import argparse
import json
import os
import select
import statistics
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
URI = "file:///bench/long.varno"
ERROR = 1  # the severity of an error among the diagnostics


def long_script(lines, seed):
    generator = generate.Generator(seed)
    while len(generator.text.varno) < lines or generator.prototypes:
        generator.global_function()
    return "".join(generator.text.varno)


def with_error(text):
    """The text with an undefined name as the first statement of a function in its middle."""
    middle = text.index("{\n", len(text) // 2) + 2
    return text[:middle] + "  nothing_here();\n" + text[middle:]


class Server:
    def __init__(self, varno):
        self.process = subprocess.Popen([varno, "lsp"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE)
        self.buffer = b""

    def send(self, message):
        content = json.dumps(message).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(content) + content)
        self.process.stdin.flush()

    def receive(self):
        while True:
            header_end = self.buffer.find(b"\r\n\r\n")
            if header_end >= 0:
                length = int(self.buffer[:header_end].split(b":")[1])
                start = header_end + 4
                if len(self.buffer) >= start + length:
                    message = json.loads(self.buffer[start:start + length])
                    self.buffer = self.buffer[start + length:]
                    return message
            select.select([self.process.stdout], [], [])
            block = os.read(self.process.stdout.fileno(), 1 << 20)
            if not block:
                raise RuntimeError("the server ended")
            self.buffer += block

    def diagnostics(self, version):
        while True:
            message = self.receive()
            if (message.get("method") == "textDocument/publishDiagnostics"
                    and message["params"].get("version") == version):
                return message["params"]["diagnostics"]

    def close(self):
        self.send({"jsonrpc": "2.0", "id": 2, "method": "shutdown"})
        self.send({"jsonrpc": "2.0", "method": "exit"})
        self.process.stdin.close()
        self.process.wait()


def errors(diagnostics):
    """The diagnostics that are errors: the server publishes the warnings beside them."""
    return [diagnostic for diagnostic in diagnostics if diagnostic.get("severity") == ERROR]


def change(server, text, version):
    server.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                 "params": {"textDocument": {"uri": URI, "version": version},
                            "contentChanges": [{"text": text}]}})
    start = time.perf_counter()
    diagnostics = server.diagnostics(version)
    return time.perf_counter() - start, diagnostics


def summary(name, seconds):
    ordered = sorted(seconds)
    p90 = ordered[min(len(ordered) - 1, int(len(ordered) * 0.9))]
    return "%-22s %4d changes  median %6.2f ms  90%% %6.2f ms  worst %6.2f ms" % (
        name, len(ordered), statistics.median(ordered) * 1000, p90 * 1000, ordered[-1] * 1000)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--varno", default=os.path.join(REPOSITORY, "build", "varno"))
    parser.add_argument("--lines", type=int, default=10000)
    parser.add_argument("--changes", type=int, default=60)
    parser.add_argument("--seed", type=int, default=generate.DEFAULT_SEED)
    args = parser.parse_args()

    script = long_script(args.lines, args.seed)
    broken = with_error(script)
    print("script     %d lines, %d bytes; the error at line %d"
          % (script.count("\n"), len(script), broken[:broken.index("nothing_here")].count("\n") + 1))

    server = Server(args.varno)
    server.send({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {}})
    server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": URI, "languageId": "varno", "version": 1,
                                             "text": script}}})
    if errors(server.diagnostics(1)):
        raise SystemExit("the generated script does not compile")

    timings = {"with the error": [], "fixed again": []}
    version = 1
    for _ in range(args.changes // 2):
        for name, text, expected in (("with the error", broken, 1), ("fixed again", script, 0)):
            version += 1
            seconds, diagnostics = change(server, text, version)
            if len(errors(diagnostics)) != expected:
                raise SystemExit("version %d has %d errors" % (version, len(errors(diagnostics))))
            timings[name].append(seconds)
    server.close()

    for name, seconds in timings.items():
        print(summary(name, seconds))
    print(summary("all", timings["with the error"] + timings["fixed again"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
