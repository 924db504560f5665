#!/usr/bin/env python3
"""Times the Launcher's local store over HTTP on loopback: picture uploads
(new and already stored), picture reads, daily backups of several sizes, and
the answer time of a page file while a large upload is being written.

Run through bench/local_store/run.sh, which builds the Launcher and gives this
a private network namespace (port 19744 is the Launcher's fixed port).
"""
import argparse
import hashlib
import http.client
import json
import os
import statistics
import subprocess
import tempfile
import threading
import time
from pathlib import Path

HEADERS = {"Host": "127.0.0.1:19744", "Origin": "http://127.0.0.1:19744", "X-Movra-Local": "1"}


def connect():
    return http.client.HTTPConnection("127.0.0.1", 19744, timeout=60)


def put(conn, target, body):
    conn.request("PUT", target, body=body, headers=HEADERS)
    answer = conn.getresponse()
    answer.read()
    return answer.status


def get(conn, target):
    conn.request("GET", target, headers={"Host": "127.0.0.1:19744"})
    answer = conn.getresponse()
    return answer.status, answer.read()


def timed(action):
    start = time.perf_counter()
    result = action()
    return time.perf_counter() - start, result


def row(name, seconds, size):
    median = statistics.median(seconds)
    rate = size / median / 1048576 if size else 0
    print(f"| {name} | {len(seconds)} | {median * 1000:.1f} | {max(seconds) * 1000:.1f} | {rate:.0f} |")


def start_launcher(launcher, documents, tmp):
    # A stand-in browser that lives until the run ends keeps the Launcher serving.
    bin_dir = Path(tmp) / "bin"
    bin_dir.mkdir()
    fake = bin_dir / "chromium"
    fake.write_text("#!/bin/sh\nexec sleep 3600\n")
    fake.chmod(0o755)
    env = dict(os.environ, PATH=f"{bin_dir}:/usr/bin:/bin", XDG_DOCUMENTS_DIR=documents,
               XDG_DATA_HOME=str(Path(tmp) / "data"), HOME=tmp)
    process = subprocess.Popen([launcher], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        try:
            if get(connect(), "/local/status")[0] == 200:
                return process
        except OSError:
            time.sleep(0.05)
    raise SystemExit("the Launcher did not answer")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--launcher", required=True)
    parser.add_argument("--folder", help="where the documents folder is made (default: a temporary folder)")
    parser.add_argument("--pictures", type=int, default=40)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(dir=args.folder) as tmp:
        documents = str(Path(tmp) / "Documents")
        os.mkdir(documents)
        launcher = start_launcher(args.launcher, documents, tmp)
        try:
            conn = connect()
            status = json.loads(get(conn, "/local/status")[1])
            print(f"Data folder: {status['folder']} (file system: "
                  f"{subprocess.run(['stat', '-f', '-c', '%T', documents], capture_output=True, text=True).stdout.strip()})")
            print()
            print("| operation | count | median ms | slowest ms | MiB/s (median) |")
            print("|---|---:|---:|---:|---:|")

            size = 3 * 1024 * 1024
            photos = [os.urandom(size) for _ in range(args.pictures)]
            names = [f"/local/pictures/{hashlib.sha256(p).hexdigest()}.jpg" for p in photos]
            new = []
            for name, photo in zip(names, photos):
                seconds, status = timed(lambda: put(conn, name, photo))
                assert status == 201, status
                new.append(seconds)
            row("PUT picture, 3 MiB, new", new, size)
            again = [timed(lambda: put(conn, n, p))[0] for n, p in zip(names[:10], photos[:10])]
            row("PUT picture, 3 MiB, already stored", again, size)
            reads = []
            for name, photo in zip(names, photos):
                seconds, (status, body) = timed(lambda: get(conn, name))
                assert status == 200 and body == photo
                reads.append(seconds)
            row("GET picture, 3 MiB", reads, size)

            for megabytes in (1, 10, 60):
                database = json.dumps({"projects": [{"name": "x" * 1000}] * (megabytes * 1024)}).encode()
                backups = []
                for _ in range(5):
                    seconds, status = timed(lambda: put(conn, "/local/backups/auto", database))
                    assert status in (200, 201), status
                    backups.append(seconds)
                row(f"PUT daily backup, {len(database) / 1048576:.0f} MiB", backups, len(database))

            # Page files alone, then while 25 MiB pictures are written on another
            # connection: the slowest answer shows any stall of the serving thread.
            reader = connect()
            alone = []
            until = time.perf_counter() + 3
            while time.perf_counter() < until:
                alone.append(timed(lambda: get(reader, "/js/pages/ledgers.js"))[0])
            row("GET /js/pages/ledgers.js, nothing else running", alone, 0)
            big = [os.urandom(25 * 1024 * 1024 - 1) for _ in range(4)]
            page_times = []
            done = threading.Event()

            def uploads():
                writer = connect()
                for photo in big:
                    put(writer, f"/local/pictures/{hashlib.sha256(photo).hexdigest()}.png", photo)
                done.set()

            thread = threading.Thread(target=uploads)
            thread.start()
            while not done.is_set():
                page_times.append(timed(lambda: get(reader, "/js/pages/ledgers.js"))[0])
            thread.join()
            row("GET /js/pages/ledgers.js during 25 MiB uploads", page_times, 0)
        finally:
            launcher.terminate()
            launcher.wait()


if __name__ == "__main__":
    main()
