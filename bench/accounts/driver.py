#!/usr/bin/env python3
"""Loads movra-accounts on loopback: logins per second and their latency
against the argon2id cost and the number of worker threads, registrations per
second, and the service's peak memory. Prints Markdown tables.

Run through bench/accounts/run.sh, which builds the service first.
"""
import argparse
import http.client
import json
import os
import re
import statistics
import subprocess
import tempfile
import threading
import time

COSTS = [
    (1, 8, "minimum (the tests' cost)"),
    (2, 19 * 1024, "t=2, 19 MiB"),
    (2, 64 * 1024, "t=2, 64 MiB: libsodium's interactive level, the default"),
    (3, 256 * 1024, "t=3, 256 MiB: libsodium's moderate level"),
]
ORIGIN = "http://127.0.0.1:19744"


class Service:
    def __init__(self, binary, ops, mem_kib, workers):
        self.dir = tempfile.TemporaryDirectory(prefix="movra-accounts-bench-")
        args = [binary, "--listen", "127.0.0.1:0", "--db", os.path.join(self.dir.name, "accounts.db"),
                "--hash-ops", str(ops), "--hash-mem", str(mem_kib), "--workers", str(workers),
                "--login-failures", "1000000"]
        self.proc = subprocess.Popen(args, stderr=subprocess.PIPE, text=True)
        line = self.proc.stderr.readline()
        match = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
        if not match:
            raise SystemExit(f"movra-accounts did not start: {line}")
        self.port = int(match.group(1))
        # Drain the per-request log lines so the pipe never fills.
        threading.Thread(target=lambda: [None for _ in self.proc.stderr], daemon=True).start()

    def peak_rss_mib(self):
        with open(f"/proc/{self.proc.pid}/status") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) / 1024
        return 0.0

    def cpu_seconds(self):
        """User and system CPU time the service has used so far."""
        with open(f"/proc/{self.proc.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=30)
        self.dir.cleanup()


def post(conn, body):
    payload = json.dumps(body)
    started = time.perf_counter()
    conn.request("POST", "/api.php", payload, {"Content-Type": "application/json", "Origin": ORIGIN})
    answer = json.loads(conn.getresponse().read())
    return time.perf_counter() - started, answer


def load(port, clients, seconds=None, count=None, make_body=None):
    """Runs `clients` threads, each on its own kept-alive connection, for `seconds` or until `count`
    requests in all; returns (requests per second, latencies in seconds, refusals)."""
    latencies, refusals = [], [0]
    lock = threading.Lock()
    issued = [0]
    stop_at = time.perf_counter() + seconds if seconds else None

    def client(index):
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
        while True:
            with lock:
                if count is not None and issued[0] >= count:
                    break
                n = issued[0]
                issued[0] += 1
            if stop_at and time.perf_counter() >= stop_at:
                break
            took, answer = post(conn, make_body(n, index))
            with lock:
                latencies.append(took)
                if answer.get("ok") is not True:
                    refusals[0] += 1
        conn.close()

    started = time.perf_counter()
    threads = [threading.Thread(target=client, args=(i,)) for i in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    elapsed = time.perf_counter() - started
    return len(latencies) / elapsed, latencies, refusals[0]


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def phone(n):
    return f"017{n:08d}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--users", type=int, default=40)
    args = parser.parse_args()

    print("### Logins against the argon2id cost")
    print()
    print("| argon2id cost | workers | clients | logins/s | CPU ms per login | logins/s per core (CPU bound) "
          "| p50 ms | p99 ms | logins | peak RSS MiB |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    registrations = []
    for ops, mem_kib, label in COSTS:
        for workers in (1, 2):
            service = Service(args.binary, ops, mem_kib, workers)
            try:
                rate, lat, refused = load(service.port, 4, count=args.users, make_body=lambda n, _: {
                    "action": "register", "name": f"User {n}", "phone": phone(n), "password": "secret-123",
                    "device_id": f"DEV-{n}"})
                if refused:
                    raise SystemExit(f"{refused} registrations refused")
                if workers == 2:
                    registrations.append((label, rate, percentile(lat, 50), percentile(lat, 99)))
                for clients in (1, 8):
                    cpu_before = service.cpu_seconds()
                    rate, lat, refused = load(service.port, clients, seconds=args.seconds, make_body=lambda n, i: {
                        "action": "login", "phone": phone((n * 7 + i) % args.users), "password": "secret-123",
                        "device_id": f"DEV-{(n * 7 + i) % args.users}"})
                    if refused:
                        raise SystemExit(f"{refused} logins refused")
                    cpu_ms = (service.cpu_seconds() - cpu_before) * 1000 / len(lat)
                    print(f"| {label} | {workers} | {clients} | {rate:.1f} | {cpu_ms:.1f} | {1000 / max(cpu_ms, 0.01):.0f} | "
                          f"{percentile(lat, 50) * 1000:.1f} | {percentile(lat, 99) * 1000:.1f} | {len(lat)} | "
                          f"{service.peak_rss_mib():.1f} |", flush=True)
            finally:
                service.stop()
    print()
    print("### A wrong password and an unknown phone take the same time (default cost, 1 client)")
    print()
    service = Service(args.binary, 2, 64 * 1024, 1)
    try:
        load(service.port, 1, count=1, make_body=lambda n, _: {
            "action": "register", "name": "Known", "phone": phone(0), "password": "secret-123", "device_id": "D"})
        print("| login | p50 ms | p99 ms | logins |")
        print("|---|---:|---:|---:|")
        for label, number in (("wrong password", 0), ("unknown phone", 1)):
            _, lat, _ = load(service.port, 1, count=60, make_body=lambda n, _: {
                "action": "login", "phone": phone(number), "password": "wrong-one", "device_id": "D"})
            print(f"| {label} | {percentile(lat, 50) * 1000:.1f} | {percentile(lat, 99) * 1000:.1f} | {len(lat)} |")
    finally:
        service.stop()
    print()
    print(f"### Registrations ({args.users} accounts, 4 clients, 2 workers)")
    print()
    print("| argon2id cost | registrations/s | p50 ms | p99 ms |")
    print("|---|---:|---:|---:|")
    for label, rate, p50, p99 in registrations:
        print(f"| {label} | {rate:.1f} | {p50 * 1000:.1f} | {p99 * 1000:.1f} |")


if __name__ == "__main__":
    main()
