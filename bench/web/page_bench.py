#!/usr/bin/python3
"""The browser page against the native qivg on the same file: encryption and decryption of
SIZE MiB, the page in headless Chromium on its streaming road, the native tool on the same
settings, alternating, median of RUNS; and the page's memory while it works, over the idle page.

The page is served from 127.0.0.1 (a page from file:// has no origin private file system) and its
save dialog replaced by one that picks a file of that file system: the page writes it through the
same FileSystemWritableFileStream as a file the user picks, so the bytes go to disk as they would.
The page's memory is the resident memory of Chromium's renderer processes (the page and its
worker), sampled every 20 ms; the whole browser's is shown beside it.

    page_bench.py --page build-release/web/angoka.html --qivg build-release/bin/qivg --work DIR
"""
import argparse
import functools
import http.server
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "web"))
import browser  # noqa: E402
from browser import Page, wait_until  # noqa: E402

IN_KEY, ROUNDS, PASSWORD = 3, 5, "bench-password"


def chromium_processes(root):
    """(pid, is a renderer) of every process below `root`."""
    children = {}
    for entry in pathlib.Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry.name))
        except OSError:
            continue
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        for child in children.get(pid, []):
            try:
                renderer = b"--type=renderer" in (pathlib.Path("/proc") / str(child) / "cmdline").read_bytes()
            except OSError:
                continue
            found.append((child, renderer))
            todo.append(child)
    return found


def rss_mib(pids):
    total = 0
    for pid in pids:
        try:
            for line in (pathlib.Path("/proc") / str(pid) / "status").read_text().splitlines():
                if line.startswith("VmRSS:"):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


class Memory:
    """The renderers' and the whole browser's resident memory, sampled while a run works."""

    def __init__(self, root):
        self.root = root

    def now(self):
        processes = chromium_processes(self.root)
        return (rss_mib([p for p, renderer in processes if renderer]), rss_mib([p for p, _ in processes]))

    def __enter__(self):
        self.idle = self.now()
        self.peak = self.idle
        self.running = True
        self.thread = threading.Thread(target=self.sample, daemon=True)
        self.thread.start()
        return self

    def sample(self):
        while self.running:
            page, everything = self.now()
            self.peak = (max(self.peak[0], page), max(self.peak[1], everything))
            time.sleep(0.02)

    def __exit__(self, *exception):
        self.running = False
        self.thread.join()

    def over_idle(self):
        return self.peak[0] - self.idle[0], self.peak[1] - self.idle[1]


def timed(command, cwd):
    subprocess.run(["sync"])
    start = time.monotonic()
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--page", type=pathlib.Path, required=True)
    parser.add_argument("--qivg", type=pathlib.Path, required=True)
    parser.add_argument("--work", type=pathlib.Path, required=True)
    parser.add_argument("--size-mib", type=int, default=int(os.environ.get("BENCH_WEB_MIB", 256)))
    parser.add_argument("--runs", type=int, default=int(os.environ.get("BENCH_RUNS", 3)))
    args = parser.parse_args()
    work = args.work.resolve()
    work.mkdir(parents=True, exist_ok=True)
    qivg = str(args.qivg.resolve())

    print(f"== the browser page: {args.size_mib} MiB, {args.runs} runs, in {work}")
    source = work / "web-src.bin"
    with open(source, "wb") as out, open("/dev/urandom", "rb") as random:
        for _ in range(args.size_mib):
            out.write(random.read(1 << 20))
    (work / "web-password.txt").write_text(PASSWORD + "\n")
    settings = ["-q", "-f", "-k", str(IN_KEY), "-n", str(ROUNDS), "--password-file", "web-password.txt"]
    subprocess.run([qivg, "encrypt", *settings, "web-src.bin", "-o", "web-src.qivg"], cwd=work, check=True)

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *arguments):
            pass

    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(Quiet, directory=str(args.page.resolve().parent)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = work / "web-profile"  # the origin private file system the page writes lies in it
    driver = browser.start_chromium(profile)
    times = {"page encrypt": [], "native encrypt": [], "page decrypt": [], "native decrypt": []}
    memory = {"encrypt": (0, 0), "decrypt": (0, 0)}
    try:
        page = Page(driver, f"http://127.0.0.1:{server.server_address[1]}/{args.page.name}")
        page.load()
        driver.execute_script("""
            window.showSaveFilePicker = async (options) => {
              const folder = await navigator.storage.getDirectory();
              await folder.removeEntry(options.suggestedName).catch(() => {});
              return folder.getFileHandle(options.suggestedName, {create: true});
            };""")
        page.type("Text2", PASSWORD)
        page.set_number("UD", IN_KEY)
        page.set_number("UD2", ROUNDS)
        root = driver.service.process.pid

        def page_run(direction):
            page.click("Option1" if direction == "encrypt" else "Option2")
            page.choose("Text1_0", work / ("web-src.bin" if direction == "encrypt" else "web-src.qivg"))
            page.type("Text1_1", "web-out.qivg" if direction == "encrypt" else "web-out.bin")
            time.sleep(1)  # the idle page settles
            with Memory(root) as sampled:
                start = time.monotonic()
                page.click("Command2")
                asked = 0.0
                if direction == "decrypt":  # the stored name: no, the typed name
                    page.box(timeout=600)
                    shown = time.monotonic()
                    page.press("いいえ")
                    asked = time.monotonic() - shown
                _, text, _ = page.box(timeout=600)
                seconds = time.monotonic() - start - asked
            page.press("OK")
            wait_until(lambda: not page.running())
            expected = "に出力完了" if direction == "encrypt" else "に復号完了"
            if expected not in text:
                sys.exit(f"page_bench: the page's {direction} said {text!r}")
            over = sampled.over_idle()
            memory[direction] = tuple(max(a, b) for a, b in zip(memory[direction], over))
            return seconds

        for run in range(1, args.runs + 1):
            times["page encrypt"].append(page_run("encrypt"))
            times["native encrypt"].append(
                timed([qivg, "encrypt", *settings, "web-src.bin", "-o", "web-out.qivg"], work))
            times["page decrypt"].append(page_run("decrypt"))
            times["native decrypt"].append(
                timed([qivg, "decrypt", *settings, "web-src.qivg", "-o", "web-out.bin"], work))
            print(f"   run {run}: " + ", ".join(f"{name} {values[-1]:.2f} s" for name, values in times.items()),
                  flush=True)
    finally:
        driver.quit()
        server.shutdown()
        for name in ("web-src.bin", "web-src.qivg", "web-out.qivg", "web-out.bin", "web-password.txt"):
            (work / name).unlink(missing_ok=True)
        shutil.rmtree(profile, ignore_errors=True)

    median = {name: statistics.median(values) for name, values in times.items()}
    print()
    print(f"browser page ({args.size_mib} MiB, headless Chromium, streaming road) against qivg, "
          f"median of {args.runs}; load average {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    print(f"{'figure':<52} {'value':>8} {'target':>9} {'result':>8}")

    def figure(name, value, target):
        print(f"{name:<52} {value:8.2f} {'<= ' + str(target):>9} {'met' if value <= target else 'MISSED':>8}")

    for direction in ("encrypt", "decrypt"):
        page, native = median[f"page {direction}"], median[f"native {direction}"]
        print(f"{direction + ': page / qivg (s)':<52} {page:8.2f} / {native:.2f}")
        figure(f"{direction}: page time / qivg time", page / native, 3)
    for direction in ("encrypt", "decrypt"):
        page, everything = memory[direction]
        figure(f"{direction}: the page's memory over idle (MiB)", page, 64)
        print(f"{direction + ': the whole browser over idle (MiB)':<52} {everything:8.1f}")


if __name__ == "__main__":
    main()
