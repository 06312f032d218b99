#!/usr/bin/env python3
"""Measures the peak resident memory of `varno lsp` on one big document.

    tests/bench/lsp_memory.py                             # build/varno, 21.5 MB
    tests/bench/lsp_memory.py --varno build/varno --megabytes 21.5

The document is public functions of one shape, one a line, up to the size asked
for. The server is started and initialized, and the document opened; then a
change breaks it near its end (an unfinished declaration before its last
function), and last it is closed. After each step, once its diagnostics have
come, the server's VmHWM and VmRSS are read from /proc and printed beside the
bound that the server keeps: twelve times the open document's size and 64 MiB.
"""
import argparse
import json
import os
import subprocess
import sys

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
URI = "file:///bench/big.varno"


def function(n):
    return f'$PUBLIC $FUNC f{n}(a, b) {{ $VAR x; x = a + b + "k{n}"; $SAY(x); }} f{n};\n'


def functions(size):
    parts = []
    total = 0
    n = 0
    while total < size:
        part = function(n)
        parts.append(part)
        total += len(part)
        n += 1
    return "".join(parts)


class Server:
    def __init__(self, varno):
        self.process = subprocess.Popen([varno, "lsp"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE)

    def send(self, message):
        body = json.dumps(message).encode()
        self.process.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
        self.process.stdin.flush()

    def receive(self):
        length = 0
        while True:
            line = self.process.stdout.readline()
            if not line:
                sys.exit("the server closed its output")
            if line in (b"\r\n", b"\n"):
                break
            name, _, value = line.decode().partition(":")
            if name.lower() == "content-length":
                length = int(value)
        return json.loads(self.process.stdout.read(length))

    def wait_for(self, method):
        while True:
            message = self.receive()
            if message.get("method") == method:
                return message

    def status_kib(self, field):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--varno", default=os.path.join(REPOSITORY, "build", "varno"))
    parser.add_argument("--megabytes", type=float, default=21.5)
    args = parser.parse_args()

    text = functions(int(args.megabytes * 1e6))
    last = function(0)
    broken = text[: len(text) - len(last)] + "$FUNC (\n" + text[len(text) - len(last):]
    bound_kib = 12 * (len(broken) >> 10) + (64 << 10)

    server = Server(args.varno)
    server.send({"jsonrpc": "2.0", "id": 0, "method": "initialize",
                 "params": {"capabilities": {}}})
    server.receive()
    server.send({"jsonrpc": "2.0", "method": "initialized", "params": {}})

    def report(step):
        peak = server.status_kib("VmHWM")
        resident = server.status_kib("VmRSS")
        print(f"{step:<14} VmHWM {peak / 1024:7.1f} MiB   VmRSS {resident / 1024:7.1f} MiB"
              f"   bound {bound_kib / 1024:7.1f} MiB   {'within' if peak <= bound_kib else 'OVER'}")

    print(f"document: {len(text):,} bytes, {text.count(chr(10)):,} functions")
    server.send({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                 "params": {"textDocument": {"uri": URI, "languageId": "varno", "version": 1,
                                             "text": text}}})
    server.wait_for("textDocument/publishDiagnostics")
    report("open")
    server.send({"jsonrpc": "2.0", "method": "textDocument/didChange",
                 "params": {"textDocument": {"uri": URI, "version": 2},
                            "contentChanges": [{"text": broken}]}})
    server.wait_for("textDocument/publishDiagnostics")
    report("breaking edit")
    server.send({"jsonrpc": "2.0", "method": "textDocument/didClose",
                 "params": {"textDocument": {"uri": URI}}})
    server.wait_for("textDocument/publishDiagnostics")
    report("close")
    server.send({"jsonrpc": "2.0", "id": 1, "method": "shutdown"})
    server.receive()
    server.send({"jsonrpc": "2.0", "method": "exit"})
    server.process.wait()


if __name__ == "__main__":
    main()
