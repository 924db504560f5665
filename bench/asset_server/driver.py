#!/usr/bin/env python3
"""Loads the Launcher's asset server, nginx and python's http.server side by
side with wrk, measures the Launcher's start-up time to its first answer, its
peak memory and the executables' sizes, and prints Markdown tables.

Run through bench/asset_server/run.sh, which builds what it needs and gives
this a private network namespace (port 19744 is the Launcher's fixed port).
"""
import argparse
import json
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

OURS_PORT = 19744
NGINX_PORT = 19745
PYTHON_PORT = 19746
SERVERS = ("ours", "nginx", "python")
MODES = ("keep-alive", "new connection")

NGINX_CONF = """
worker_processes 1;
daemon off;
pid {tmp}/nginx.pid;
error_log {tmp}/nginx-error.log warn;
events {{ worker_connections 4096; }}
http {{
    access_log off;
    sendfile on;
    tcp_nopush on;
    tcp_nodelay on;
    keepalive_timeout 65;
    keepalive_requests 100000000;
    open_file_cache max=64 inactive=60s;
    client_body_temp_path {tmp}/nginx-body;
    proxy_temp_path {tmp}/nginx-proxy;
    fastcgi_temp_path {tmp}/nginx-fastcgi;
    uwsgi_temp_path {tmp}/nginx-uwsgi;
    scgi_temp_path {tmp}/nginx-scgi;
    types {{
        text/html html;
        text/css css;
        text/javascript js;
        application/json json;
        image/svg+xml svg;
    }}
    charset utf-8;
    charset_types text/css text/javascript;
    server {{
        listen 127.0.0.1:{port};
        root {web};
        index index.html;
    }}
}}
"""


# ---- Processes -------------------------------------------------------------------


def wait_for_port(port, limit=10.0):
    until = time.monotonic() + limit
    while time.monotonic() < until:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            time.sleep(0.01)
    return False


def first_answer(port, path="/"):
    """One GET on a fresh connection; True when a complete 200 came back.
    The answer is read by its length and the client closes first, as browsers do."""
    with socket.create_connection(("127.0.0.1", port), timeout=2) as s:
        s.sendall(f"GET {path} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n".encode())
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = s.recv(65536)
            if not chunk:
                return False
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        match = re.search(rb"Content-Length: (\d+)", head, re.I)
        if not re.match(rb"HTTP/1\.[01] 200 ", head) or not match:
            return False
        while len(body) < int(match.group(1)):
            chunk = s.recv(65536)
            if not chunk:
                return False
            body += chunk
        return len(body) == int(match.group(1))


class Launcher:
    """The real Launcher, with a stand-in browser on its search path that
    stays open until stopped: the Launcher serves until that browser ends."""

    def __init__(self, binary, tmp):
        self.binary = binary
        self.tmp = Path(tmp)
        self.bin = self.tmp / "bin"
        self.bin.mkdir(exist_ok=True)
        self.browser_pid = self.tmp / "browser.pid"
        fake = self.bin / "microsoft-edge"
        fake.write_text(f'#!/bin/sh\necho $$ > "{self.browser_pid}"\nexec /bin/sleep 100000\n')
        fake.chmod(0o755)
        self.env = {"PATH": str(self.bin), "HOME": str(self.tmp / "home")}
        self.process = None

    def start(self, pinned=False):
        if self.browser_pid.exists():
            self.browser_pid.unlink()
        started = time.perf_counter()
        self.process = subprocess.Popen((PIN["server"] if pinned else []) + [self.binary], env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return started

    def stop(self):
        # Ending the stand-in browser ends the Launcher, as closing the app window does.
        until = time.monotonic() + 5
        text = ""
        while not text.endswith("\n") and time.monotonic() < until:
            time.sleep(0.01)
            text = self.browser_pid.read_text() if self.browser_pid.exists() else ""
        if text.strip().isdigit():
            os.kill(int(text), signal.SIGTERM)
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def peak_memory_kib(self):
        status = Path(f"/proc/{self.process.pid}/status").read_text()
        fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
        return int(fields["VmHWM"].split()[0]), int(fields["VmRSS"].split()[0])


def read_answer(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return False
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    length = int(re.search(rb"Content-Length: (\d+)", head, re.I).group(1))
    while len(body) < length:
        chunk = sock.recv(65536)
        if not chunk:
            return False
        body += chunk
    return head.startswith(b"HTTP/1.1 200")


def memory_held(launcher, count, head_padding=0):
    """The Launcher's resident memory before and while `count` kept-alive
    connections are held, each answered once; `head_padding` bytes of an
    extra header field make each of those request heads large."""
    pad = f"X-Pad: {'p' * head_padding}\r\n" if head_padding else ""
    request = f"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n{pad}\r\n".encode()
    before = launcher.peak_memory_kib()[1]
    sockets = []
    try:
        for _ in range(count):
            sockets.append(socket.create_connection(("127.0.0.1", OURS_PORT), timeout=10))
        served = 0
        for sock in sockets:
            sock.sendall(request)
            served += 1 if read_answer(sock) else 0
        held = launcher.peak_memory_kib()[1]
    finally:
        for sock in sockets:
            sock.close()
    time.sleep(0.5)  # the server ends the sessions
    return served, before, held


def startup_times(launcher, runs):
    """Time from starting the Launcher's process to a complete answer on /."""
    times = []
    for _ in range(runs):
        started = launcher.start()
        while True:
            try:
                if first_answer(OURS_PORT):
                    break
            except OSError:
                pass
            if time.perf_counter() - started > 10:
                raise RuntimeError("the Launcher did not answer within 10 s")
            time.sleep(0.0005)
        times.append((time.perf_counter() - started) * 1000)
        launcher.stop()
    return times


# ---- wrk -------------------------------------------------------------------------------


def to_ms(text):
    value, unit = float(re.match(r"[\d.]+", text).group()), re.sub(r"[\d.]+", "", text)
    return value * {"us": 0.001, "ms": 1.0, "s": 1000.0, "m": 60000.0}[unit]


# Command prefixes that pin the servers and the load generator to cores (--pin); empty when not pinned.
PIN = {"server": [], "load": []}


def run_wrk(port, path, connections, keep_alive, seconds):
    command = PIN["load"] + ["wrk", "-t1", f"-c{connections}", f"-d{seconds}s", "--latency", "--timeout", "5s"]
    if not keep_alive:
        command += ["-H", "Connection: close"]
    command.append(f"http://127.0.0.1:{port}{path}")
    out = subprocess.run(command, capture_output=True, text=True, timeout=seconds + 60).stdout
    result = {"command": " ".join(command), "rps": 0.0, "p50": None, "p99": None, "errors": 0, "non2xx": 0}
    if m := re.search(r"Requests/sec:\s+([\d.]+)", out):
        result["rps"] = float(m.group(1))
    for pct, key in (("50", "p50"), ("99", "p99")):
        if m := re.search(rf"^\s+{pct}%\s+(\S+)", out, re.M):
            result[key] = to_ms(m.group(1))
    if m := re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", out):
        result["errors"] = sum(int(g) for g in m.groups())
    if m := re.search(r"Non-2xx or 3xx responses: (\d+)", out):
        result["non2xx"] = int(m.group(1))
    return result


# ---- Tables ------------------------------------------------------------------------------


def fmt_ms(value):
    if value is None:
        return "–"
    return f"{value * 1000:.0f} µs" if value < 1 else f"{value:.1f} ms" if value < 100 else f"{value:.0f} ms"


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def load_table(rows, files, connection_counts):
    lines = [
        "| file | conns | mode | ours req/s | nginx req/s | python req/s | ours/nginx |"
        " ours p50 | nginx p50 | ours p99 (best) | nginx p99 (best) | python p99 | errors o/n/p |",
        "|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---|",
    ]
    for path, _ in files:
        for mode in MODES:
            for connections in connection_counts:
                cell = {s: rows[(path, mode, connections, s)] for s in SERVERS}
                rps = {s: median([r["rps"] for r in cell[s]]) for s in SERVERS}
                p50 = {s: median([r["p50"] for r in cell[s]]) for s in SERVERS}
                p99 = {s: median([r["p99"] for r in cell[s]]) for s in SERVERS}
                best = {s: min([r["p99"] for r in cell[s] if r["p99"] is not None], default=None)
                        for s in SERVERS}
                errors = "/".join(str(sum(r["errors"] + r["non2xx"] for r in cell[s])) for s in SERVERS)
                # Runs of the same repeat ran back to back, under the same
                # load from elsewhere: the ratio is the median of those pairs.
                pairs = [o["rps"] / n["rps"] for o, n in zip(cell["ours"], cell["nginx"]) if n["rps"]]
                ratio = median(pairs) or 0
                lines.append(
                    f"| {path} | {connections} | {mode} | {rps['ours']:,.0f} | {rps['nginx']:,.0f} |"
                    f" {rps['python']:,.0f} | {ratio:.2f} | {fmt_ms(p50['ours'])} | {fmt_ms(p50['nginx'])} |"
                    f" {fmt_ms(p99['ours'])} ({fmt_ms(best['ours'])}) |"
                    f" {fmt_ms(p99['nginx'])} ({fmt_ms(best['nginx'])}) | {fmt_ms(p99['python'])} | {errors} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--web", required=True)
    parser.add_argument("--seconds", type=int, default=5)
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--connections", default="1,16,256")
    parser.add_argument("--startup-runs", type=int, default=20)
    parser.add_argument("--picture", default="/assets/stone.svg")
    parser.add_argument("--raw", help="file for the raw wrk figures (JSON)")
    parser.add_argument("--only", default="", help="comma-separated servers to load (default: all)")
    parser.add_argument("--pin", default="", help="SERVER_CPU,LOAD_CPU: every server on one core, wrk on the other (taskset)")
    args = parser.parse_args()
    if args.pin:
        server_cpu, load_cpu = args.pin.split(",")
        taskset = shutil.which("taskset") or "taskset"
        PIN["server"] = [taskset, "-c", server_cpu]
        PIN["load"] = [taskset, "-c", load_cpu]

    connection_counts = [int(c) for c in args.connections.split(",")]
    tmp = Path(tempfile.mkdtemp(prefix="movra-bench-"))
    tmp.chmod(0o755)  # nginx's workers read the tree as another user
    web = tmp / "web"
    shutil.copytree(args.web, web)
    files = [(p, (web / p.lstrip("/")).stat().st_size) for p in ("/index.html", "/js/pages/ledgers.js", args.picture)]
    # "/" names index.html on every server; the file itself is asked for by its
    # folder, as the browser does (our server redirects /index.html to ./).
    files[0] = ("/", files[0][1])

    launcher = Launcher(args.launcher, tmp)
    nginx = python = None
    try:
        startup = startup_times(launcher, args.startup_runs)

        launcher.start(pinned=True)
        for d in ("nginx-body", "nginx-proxy", "nginx-fastcgi", "nginx-uwsgi", "nginx-scgi"):
            (tmp / d).mkdir()
        (tmp / "nginx.conf").write_text(NGINX_CONF.format(tmp=tmp, web=web, port=NGINX_PORT))
        nginx = subprocess.Popen(PIN["server"] + ["nginx", "-p", str(tmp), "-c", str(tmp / "nginx.conf")],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        python = subprocess.Popen(PIN["server"] + ["/usr/bin/python3", "-m", "http.server", str(PYTHON_PORT),
                                   "--bind", "127.0.0.1", "--directory", str(web)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ports = {"ours": OURS_PORT, "nginx": NGINX_PORT, "python": PYTHON_PORT}
        for name, port in ports.items():
            if not wait_for_port(port):
                raise RuntimeError(f"{name} does not listen on {port}")
            if not first_answer(port, "/js/pages/ledgers.js"):
                raise RuntimeError(f"{name} does not answer /js/pages/ledgers.js")
        idle_hwm, idle_rss = launcher.peak_memory_kib()

        only = [s for s in args.only.split(",") if s] or list(SERVERS)
        rows = {}
        for repeat in range(args.repeats):
            for path, _ in files:
                for mode in MODES:
                    for connections in connection_counts:
                        # Side by side: each server in turn, in a rotating order.
                        order = SERVERS[repeat % 3:] + SERVERS[:repeat % 3]
                        for server in order:
                            key = (path, mode, connections, server)
                            if server not in only:
                                rows.setdefault(key, []).append(
                                    {"rps": 0, "p50": None, "p99": None, "errors": 0, "non2xx": 0})
                                continue
                            result = run_wrk(ports[server], path, connections, mode == "keep-alive",
                                             args.seconds)
                            rows.setdefault(key, []).append(result)
                            print(f"[{repeat + 1}/{args.repeats}] {server:6} {path:22} {mode:14} "
                                  f"c={connections:<4} {result['rps']:>10,.0f} req/s "
                                  f"p50 {fmt_ms(result['p50']):>8} p99 {fmt_ms(result['p99']):>8} "
                                  f"errors {result['errors'] + result['non2xx']}", file=sys.stderr)
        peak_hwm, peak_rss = launcher.peak_memory_kib()
        held_count = 1000
        held = [("small heads", *memory_held(launcher, held_count)),
                ("a 60 KB head each", *memory_held(launcher, held_count, 60000))]

        if args.raw:
            Path(args.raw).write_text(json.dumps(
                [{"path": k[0], "mode": k[1], "connections": k[2], "server": k[3], "runs": v}
                 for k, v in rows.items()], indent=1))

        print(f"## Load: requests per second and latency (median of {args.repeats} runs of "
              f"{args.seconds} s each; ours/nginx is the median of the ratios of runs made back to back; "
              f"in brackets the best p99 of the runs)\n")
        print("Files: " + ", ".join(f"`{p}` ({size:,} bytes)" for p, size in files) + "\n")
        print(load_table(rows, files, connection_counts))
        print(f"\n## Launcher start-up to the first answer on / ({args.startup_runs} starts)\n")
        print(f"| median | min | max |\n|---:|---:|---:|\n| {statistics.median(startup):.1f} ms |"
              f" {min(startup):.1f} ms | {max(startup):.1f} ms |")
        print("\n## Launcher memory\n")
        print("| after start-up (RSS) | peak over all load runs (VmHWM) |\n|---:|---:|")
        print(f"| {idle_rss / 1024:.1f} MiB | {peak_hwm / 1024:.1f} MiB |")
        print(f"\n{held_count:,} kept-alive connections held after one answer each:\n")
        print("| requests | answered | RSS before | RSS while held | per connection |\n|---|---:|---:|---:|---:|")
        for name, served, _, during in held:
            print(f"| {name} | {served:,} | {idle_rss / 1024:.1f} MiB | {during / 1024:.1f} MiB |"
                  f" {(during - idle_rss) / held_count:.1f} KiB |")
        print("\n(RSS before: after start-up. Memory the first batch freed is reused by the second.)")
    finally:
        for process in (nginx, python):
            if process is not None and process.poll() is None:
                process.terminate()
                process.wait()
        if launcher.process is not None and launcher.process.poll() is None:
            launcher.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
