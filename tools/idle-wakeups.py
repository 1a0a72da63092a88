#!/usr/bin/env python3
"""Wake-ups of the game's main thread while its main menu sits idle in a window: voluntary
context switches per second (each sleep that ends is one), and CPU, over a window of seconds.
Starts its own Xvfb (needs xvfb) and stops everything it started.

    tools/idle-wakeups.py [--zimble build/release/desktop/zimble] [--seconds 10]
"""
import argparse
import os
import shutil
import subprocess
import tempfile
import time


def main_thread(pid):
    fields = {}
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    with open(f"/proc/{pid}/stat") as f:
        stat = f.read().rsplit(")", 1)[1].split()
    return int(fields["voluntary_ctxt_switches"]), int(stat[11]) + int(stat[12])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zimble", default="build/release/desktop/zimble")
    parser.add_argument("--seconds", type=float, default=10)
    args = parser.parse_args()
    zimble = os.path.abspath(args.zimble)
    home = tempfile.mkdtemp(prefix="zimble-idle.")
    rfd, wfd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=[wfd],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(wfd)
    game = None
    try:
        display = os.read(rfd, 64).decode().strip()
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "DISPLAY": ":" + display,
               "SDL_AUDIODRIVER": "dummy", "XDG_CONFIG_HOME": home, "XDG_DATA_HOME": home}
        game = subprocess.Popen([zimble, "--writable", home], env=env, cwd=home,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(3)  # the menu is up
        hz = os.sysconf("SC_CLK_TCK")
        w0, c0 = main_thread(game.pid)
        t0 = time.monotonic()
        time.sleep(args.seconds)
        w1, c1 = main_thread(game.pid)
        wall = time.monotonic() - t0
        print(f"menu idle: {(w1 - w0) / wall:.1f} wake-ups/s, "
              f"main thread CPU {100 * (c1 - c0) / hz / wall:.2f} % over {wall:.1f} s")
    finally:
        for p in (game, xvfb):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
