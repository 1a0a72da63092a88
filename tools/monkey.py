#!/usr/bin/env python3
"""Restless-player scripts for the headless runner, and a checker for what they leave behind.

    monkey.py script SEED [--minutes M] [--quick]    print the script of one seed
    monkey.py run --binary ZIMBLE [--seeds 1-100] [--minutes M] [--jobs N] [--work DIR]
                  [--keep] [--timeout S] [--quick]

A script plays the way an impatient player would: it starts a mode, taps and drags all over
the board (neighbours, far cells, short drags, taps half-way between cells), presses the pause
and hint buttons, the back key (answering "no" to the quit question), sends the game to the
background and back, waits, plays on to the summary, presses its buttons and starts the other
mode. Some seeds start with a profile that owns items, and some set a board full of special
pieces at the start of a game. Each script is a pure function of its seed.

`run` plays each seed in the runner (under whatever sanitizer the binary was built with) and
checks:
  - the exit status is 0 within the time-out (a sanitizer report, a crash or a hang fails);
  - at every quiet point (several seconds without input, game not paused) the board is at
    rest: 64 pieces, all with moveState 0 and no swap partner, each in its own cell at its
    home position, no stray piece in the batch, the focused piece on the board;
  - once the player has stopped for good, a running game reaches its summary, whose values
    are the game's;
  - score and coins stay consistent: 0 <= score <= 99,999,999, a game's score is at least
    500 per piece removed, coins minus popped pieces grow by 10s (one per sugar).
A game that a script leaves paused is played again with the pause lifted before its last
quiet stretch (the runs are deterministic for a seed). Exit status 0 when every seed passed.
"""

import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

# Screen points (design 320 x 512, origin bottom left).
CLASSIC = (80, 206)
BLITZ = (240, 206)
PAUSE = (34, 78)
RESUME = (82, 291)  # the pause panel's resume button
HINT = (287, 78)
QUIT_NO = (125, 236)
QUIT_YES = (195, 236)
SUMMARY_HOME = (70, 146)
SUMMARY_RESTART = (130, 145)
# The quit question's yes button (46 x 48 points, with a margin): ordinary taps keep out of it,
# only a script's deliberate last action presses it.
YES_BOX = (QUIT_YES[0] - 27, QUIT_YES[1] - 28, QUIT_YES[0] + 27, QUIT_YES[1] + 28)

SCORE_CAP = 99999999
QUIET_WAIT = 6.0  # seconds without input before the board must be at rest
FINAL_WAIT = 85.0  # enough for any game left alone to run out of time and show its summary


def cell_centre(c, r):
    return 19 + 40 * c, 123 + 40 * r


class Script:
    """A script under construction, with the game time it has used so far."""

    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.time = 0.0
        self.quiet_points = 0

    def add(self, line, seconds=0.0):
        self.lines.append(line)
        self.time += seconds

    def wait(self, seconds):
        self.add("wait %.2f" % seconds, seconds)

    def frames(self, n):
        self.add("frames %d" % n, n / 60.0)

    def tap(self, x, y):
        x, y = self.outside_yes(x, y)
        self.add("tap %d %d" % (x, y), 2 / 60.0)

    def outside_yes(self, x, y):
        x0, y0, x1, y1 = YES_BOX
        if x0 <= x <= x1 and y0 <= y <= y1:
            # Push the point out of the box sideways, where the board goes on.
            x = x0 - 1 if x - x0 < x1 - x else x1 + 1
        return x, y

    def drag(self, a, b, steps):
        # Both ends: a drag that starts on "no" and ends on "yes" answers yes.
        a = self.outside_yes(*a)
        b = self.outside_yes(*b)
        self.add("drag %d %d %d %d %d" % (a[0], a[1], b[0], b[1], steps), (steps + 2) / 60.0)

    def quiet(self, name):
        """A stretch without input, then a dump the checker judges as a quiet point."""
        self.wait(QUIET_WAIT)
        self.add("dump %s" % name)
        self.quiet_points += 1

    def text(self):
        return "\n".join(self.lines) + "\n"


def random_cell(rng):
    return rng.randrange(8), rng.randrange(8)


def near(rng, point, jitter):
    return (point[0] + rng.randint(-jitter, jitter), point[1] + rng.randint(-jitter, jitter))


def random_board(rng):
    """A text board for the `board` command: mostly ordinary kinds, with specials sprinkled."""
    rows = []
    for _ in range(8):
        cells = []
        for _ in range(8):
            roll = rng.random()
            kind = rng.randint(1, 7)
            if roll < 0.06:
                cells.append("g")
            elif roll < 0.14:
                cells.append("b%d" % kind)
            elif roll < 0.22:
                cells.append("c%d" % kind)
            else:
                cells.append(str(kind))
        rows.append(",".join(cells))
    return "/".join(rows)


def play_action(s):
    """One restless move on a running game."""
    rng = s.rng
    roll = rng.random()
    if roll < 0.22:
        # A neighbouring swap by drag, sometimes slow, sometimes just past the 20-point mark.
        c, r = random_cell(rng)
        dc, dr = rng.choice([(0, 1), (1, 0), (0, -1), (-1, 0)])
        x, y = cell_centre(c, r)
        reach = rng.choice([20, 22, 30, 40, 40, 55])
        s.drag(near(rng, (x, y), 6), (x + dc * reach, y + dr * reach), rng.randint(1, 12))
    elif roll < 0.40:
        # Tap a piece, then a neighbour (a swap) after a short while.
        c, r = random_cell(rng)
        dc, dr = rng.choice([(0, 1), (1, 0), (0, -1), (-1, 0)])
        s.tap(*near(rng, cell_centre(c, r), 12))
        s.frames(rng.randint(1, 20))
        s.tap(*near(rng, cell_centre(c + dc, r + dr), 12))
    elif roll < 0.48:
        # Tap two cells that are not neighbours (or the same cell twice).
        a = random_cell(rng)
        b = random_cell(rng) if rng.random() < 0.7 else a
        s.tap(*near(rng, cell_centre(*a), 14))
        s.frames(rng.randint(1, 15))
        s.tap(*near(rng, cell_centre(*b), 14))
    elif roll < 0.55:
        # A long drag across the board, or a short one that swaps nothing.
        a = cell_centre(*random_cell(rng))
        if rng.random() < 0.5:
            b = cell_centre(*random_cell(rng))
        else:
            b = near(rng, a, 18)
        s.drag(a, b, rng.randint(1, 20))
    elif roll < 0.60:
        # A finger that lands, wanders and lifts by hand.
        x, y = cell_centre(*random_cell(rng))
        x, y = s.outside_yes(x, y)
        s.add("down %d %d" % (x, y), 1 / 60.0)
        for _ in range(rng.randint(1, 5)):
            x += rng.randint(-25, 25)
            y += rng.randint(-25, 25)
            x, y = s.outside_yes(x, y)
            s.add("move %d %d" % (x, y), 1 / 60.0)
            if rng.random() < 0.3:
                s.frames(rng.randint(1, 10))
        s.add("up %d %d" % (x, y), 1 / 60.0)
    elif roll < 0.66:
        # Taps anywhere on the screen, board or not.
        s.tap(rng.randint(0, 320), rng.randint(0, 512))
    elif roll < 0.71:
        s.tap(*near(rng, HINT, 10))
    elif roll < 0.76:
        # Pause, and usually resume a little later.
        s.tap(*near(rng, PAUSE, 10))
        if rng.random() < 0.8:
            s.wait(rng.uniform(0, 2))
            s.tap(*near(rng, RESUME, 8))
    elif roll < 0.80:
        # The back key: the quit question, answered "no" at once, later, or not at all.
        s.add("back", 1 / 60.0)
        choice = rng.random()
        if choice < 0.2:
            s.add("back", 1 / 60.0)
        if choice < 0.8:
            s.frames(rng.randint(1, 60))
            s.tap(*near(rng, QUIT_NO, 8))
    elif roll < 0.83:
        s.add("background")
        s.wait(rng.uniform(0, 3))
        s.add("foreground")
        # A game in progress comes back paused; the player usually resumes it.
        if rng.random() < 0.8:
            s.frames(rng.randint(1, 30))
            s.tap(*near(rng, RESUME, 8))
    elif roll < 0.92:
        s.frames(rng.randint(1, 30))
    else:
        s.wait(rng.uniform(0.2, 3))


def summary_action(s):
    """What the player does once the summary is up, before leaving it."""
    rng = s.rng
    for _ in range(rng.randint(0, 4)):
        roll = rng.random()
        if roll < 0.4:
            s.tap(rng.randint(0, 320), rng.randint(0, 512))
        elif roll < 0.6:
            s.add("back", 1 / 60.0)
            s.frames(rng.randint(1, 30))
            s.tap(*near(rng, QUIT_NO, 8))
        elif roll < 0.7:
            s.tap(*near(rng, HINT, 6))
        elif roll < 0.8:
            s.tap(*near(rng, PAUSE, 6))
        else:
            s.wait(rng.uniform(0, 2))


def make_script(seed, minutes, quick=False):
    """The script of `seed`: games until about `minutes` of game time have been played.

    A quick script plays one stretch and stops at its first quiet point after it: no waiting
    for the game to run out of time, so it does not reach the summary by itself."""
    rng = random.Random(seed)
    s = Script(rng)
    s.add("# monkey seed %d" % seed)
    s.frames(2)
    # A new profile: the story comes over the menu first, and a tap closes it.
    s.tap(160, 20)
    s.frames(2)
    budget = minutes * 60.0
    mode = rng.choice([CLASSIC, BLITZ])
    at_menu = True
    game = 0
    while s.time < budget or game == 0:
        game += 1
        if at_menu:
            s.tap(*near(rng, mode, 20))
            if rng.random() < 0.1:
                # Impatient: both buttons in a row.
                s.frames(rng.randint(1, 3))
                s.tap(*near(rng, BLITZ if mode == CLASSIC else CLASSIC, 20))
        s.frames(1)
        if rng.random() < 0.25:
            s.add("board %s" % random_board(rng))
        if rng.random() < 0.5:
            s.wait(rng.uniform(1.5, 2.5))  # let the opening popup go first
        play_until = s.time + rng.uniform(10, min(100.0, max(15.0, budget - s.time)))
        while s.time < play_until:
            play_action(s)
            if rng.random() < 0.01:
                s.quiet("quiet_%d.json" % (s.quiet_points + 1))
        if quick:
            break
        # Ease off so that the game can run out of time: a few stray moves, long waits.
        s.quiet("quiet_%d.json" % (s.quiet_points + 1))
        wind_down = s.time + FINAL_WAIT
        while s.time < wind_down:
            if rng.random() < 0.15:
                play_action(s)
            else:
                s.wait(rng.uniform(2, 8))
        s.add("dump game_%d.json" % game)
        summary_action(s)
        if s.time >= budget:
            break
        if rng.random() < 0.5:
            s.tap(*near(rng, SUMMARY_RESTART, 10))
            at_menu = False
        else:
            s.tap(*near(rng, SUMMARY_HOME, 10))
            at_menu = True
            mode = BLITZ if mode == CLASSIC else CLASSIC
            s.frames(rng.randint(1, 30))
    # The last stretch: nothing more from the player.
    s.quiet("final_a.json")
    if not quick:
        s.wait(FINAL_WAIT)
        s.add("dump final_b.json")
    if rng.random() < 0.1:
        # Leave the way a player does: the back key and yes.
        s.add("back", 1 / 60.0)
        s.frames(10)
        s.add("tap %d %d" % QUIT_YES)
        s.frames(10)
    return s


def profile_for(seed):
    """A starting profile for some seeds (items owned, coins), or None for a new player."""
    rng = random.Random(seed * 7919 + 1)
    if rng.random() < 0.5:
        return None
    return {
        "achievement": "NNNNNNNNNNNNNN",
        "coin": rng.choice([0, 120, 99999990]),
        "isLoginGoogle": False,
        "isRefuseGoogle": False,
        "lastUpdate": "Wed Dec 23 10:00:00 2026",
        "likeUser": False,
        "mode1_best": rng.choice([0, 5000]),
        "mode1_item1": rng.randint(0, 3),
        "mode1_item2": rng.randint(0, 3),
        "mode1_item3": rng.randint(0, 3),
        "mode1_item4": 0,
        "mode1_rank": 0,
        "mode2_best": 0,
        "mode2_rank": 0,
        "mode3_best": 0,
        "mode3_rank": 0,
        "pop": rng.choice([0, 40]),
        "scoreRecord": [],
        "sfx": 0.5,
        "sinceDate": "Wed Dec 23 10:00:00 2026",
        "submitScore": [],
        "volume": 0.5,
        "watchedStory": False,
    }


# --- Checks ------------------------------------------------------------------------------------


def find_class(node, name):
    if node.get("class") == name:
        return node
    for child in node.get("children", []):
        found = find_class(child, name)
        if found is not None:
            return found
    return None


def game_of(state):
    return find_class(state["scene"], "ZimbleScene")


def is_paused(game):
    return game["flow"].get("paused", False) and game["frozen"]


def board_faults(game):
    """What is wrong with a board that should be at rest."""
    faults = []
    seen = set()
    for line, row in enumerate(game["board"]):
        r = 7 - line
        for c, cell in enumerate(row):
            if cell is None:
                faults.append("cell (%d, %d) is empty" % (c, r))
                continue
            where = "piece (%d, %d) type %d" % (c, r, cell["type"])
            if cell["moveState"] != 0:
                faults.append("%s has moveState %d" % (where, cell["moveState"]))
            if cell["exchangeHead"]:
                faults.append("%s still has a swap partner" % where)
            if cell["coor"] != [c, r]:
                faults.append("%s says it is at %s" % (where, cell["coor"]))
            home = [19 + 40 * c, 123 + 40 * r]
            if [round(v) for v in cell["homePosition"]] != home:
                faults.append("%s has home %s" % (where, cell["homePosition"]))
            seen.add((c, r))
    batch_pieces = []

    def collect(node):
        if node.get("class") == "ZimbleHead":
            batch_pieces.append(node)
        for child in node.get("children", []):
            collect(child)

    collect(game)
    if len(batch_pieces) != 64 and len(seen) == 64:
        faults.append("%d pieces in the scene for 64 cells" % len(batch_pieces))
    for p in batch_pieces:
        if p["moveState"] != 0 or not p.get("coor"):
            continue
        c, r = p["coor"]
        home = p["homePosition"]
        if abs(p["x"] - home[0]) > 0.5 or abs(p["y"] - home[1]) > 0.5:
            faults.append(
                "piece (%d, %d) at rest stands at (%.1f, %.1f), home %s"
                % (c, r, p["x"], p["y"], home)
            )
        if not p["visible"]:
            faults.append("piece (%d, %d) at rest is hidden" % (c, r))
    focused = game.get("focusedHead")
    if focused is not None and tuple(focused) not in seen:
        faults.append("the focused piece %s is not on the board" % (focused,))
    return faults


def value_faults(state, start_profile):
    """Score and coin consistency in any dump."""
    faults = []
    game = game_of(state)
    profile = None
    if game is not None:
        profile = game.get("profile")
        score = game["score"]
        if not 0 <= score <= SCORE_CAP:
            faults.append("score %d out of range" % score)
        if score < 500 * game["clearedCount"] and score < SCORE_CAP:
            faults.append("score %d for %d pieces removed" % (score, game["clearedCount"]))
        summary = find_class(state["scene"], "ZimbleSummary")
        if summary is not None:
            if summary["score"] != score or summary["clearedCount"] != game["clearedCount"]:
                faults.append(
                    "summary shows %d / %d, game has %d / %d"
                    % (summary["score"], summary["clearedCount"], score, game["clearedCount"])
                )
    if profile:
        coin0 = start_profile["coin"] if start_profile else 0
        pop0 = start_profile["pop"] if start_profile else 0
        extra = (profile["coin"] - coin0) - (profile["pop"] - pop0)
        if profile["coin"] < SCORE_CAP and (extra < 0 or extra % 10 != 0):
            faults.append(
                "coins %d and popped %d do not add up (from %d and %d)"
                % (profile["coin"], profile["pop"], coin0, pop0)
            )
    return faults


def judge(work, names, start_profile):
    """Faults in the dumps of one run, and whether the final stretch began paused."""
    faults = []
    paused_at_end = False
    for name in names:
        path = os.path.join(work, name)
        if not os.path.exists(path):
            faults.append("%s was not written" % name)
            continue
        with open(path) as f:
            state = json.load(f)
        if state.get("scene") is None:
            # The player answered yes to the quit question: the app has ended, nothing to judge.
            break
        faults += ["%s: %s" % (name, x) for x in value_faults(state, start_profile)]
        game = game_of(state)
        if game is None:
            continue
        if name.startswith("quiet_") or name == "final_a.json":
            if is_paused(game):
                paused_at_end = paused_at_end or name == "final_a.json"
            elif not game["gameOver"]:
                faults += ["%s: %s" % (name, x) for x in board_faults(game)]
        if name == "final_b.json" and not paused_at_end and not is_paused(game):
            if not game["gameOver"]:
                faults.append(
                    "final_b.json: left alone for %d s the game did not end "
                    "(gameTime %.2f, gameOverDelay %.2f, levelUpDelay %.2f, noMoveDelay %.2f)"
                    % (
                        FINAL_WAIT,
                        game["gameTime"],
                        game["gameOverDelay"],
                        game["levelUpDelay"],
                        game["noMoveDelay"],
                    )
                )
                faults += ["final_b.json: %s" % x for x in board_faults(game)]
            elif find_class(state["scene"], "ZimbleSummary") is None:
                faults.append("final_b.json: the game is over but no summary is shown")
    return faults, paused_at_end


def run_seed(binary, seed, minutes, root, timeout, keep, quick):
    work = os.path.join(root, "seed_%d" % seed)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "data"))
    profile = profile_for(seed)
    if profile:
        with open(os.path.join(work, "data", "user.json"), "w") as f:
            json.dump(profile, f, indent=3)
    s = make_script(seed, minutes, quick)
    text = s.text()
    result = {"seed": seed, "game_time": s.time, "faults": [], "replayed": False}
    for attempt in range(2):
        with open(os.path.join(work, "script.txt"), "w") as f:
            f.write(text)
        if attempt:
            # Fresh profile for the replay, so that it is the same run up to the resume tap.
            shutil.rmtree(os.path.join(work, "data"))
            os.makedirs(os.path.join(work, "data"))
            if profile:
                with open(os.path.join(work, "data", "user.json"), "w") as f:
                    json.dump(profile, f, indent=3)
        env = dict(os.environ)
        env.setdefault("ASAN_OPTIONS", "halt_on_error=1:abort_on_error=0:detect_leaks=1")
        env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
        supp = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "lsan.supp")
        env.setdefault("LSAN_OPTIONS", "suppressions=%s:print_suppressions=0" % supp)
        cmd = [binary, "--headless", "--seed", str(seed), "--writable",
               os.path.join(work, "data"), "--script", "script.txt"]
        try:
            proc = subprocess.run(cmd, cwd=work, env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, timeout=timeout)
        except subprocess.TimeoutExpired:
            result["faults"].append("hang: no exit within %d s" % timeout)
            return result
        if proc.returncode != 0:
            err = proc.stderr.decode(errors="replace").strip().splitlines()
            report = [line for line in err if "ERROR" in line or "runtime error" in line]
            result["faults"].append(
                "exit status %d: %s" % (proc.returncode, (report or err[-3:] or ["?"])[0])
            )
            with open(os.path.join(work, "stderr.txt"), "wb") as f:
                f.write(proc.stderr)
            return result
        names = ["quiet_%d.json" % (i + 1) for i in range(s.quiet_points - 1)]
        names += ["game_%d.json" % i for i in range(1, 100)
                  if ("dump game_%d.json" % i) in text.splitlines()]
        names += ["final_a.json"] + ([] if quick else ["final_b.json"])
        faults, paused = judge(work, names, profile)
        if paused and attempt == 0:
            # Lift the pause before the last quiet stretch and play the seed again.
            marker = "wait %.2f\ndump final_a.json" % QUIET_WAIT
            text = text.replace(marker, "tap %d %d\n%s" % (RESUME[0], RESUME[1], marker))
            result["replayed"] = True
            continue
        result["faults"] = faults
        break
    if not result["faults"] and not keep:
        shutil.rmtree(work, ignore_errors=True)
    return result


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            seeds += range(int(a), int(b) + 1)
        else:
            seeds.append(int(part))
    return seeds


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="command", required=True)
    one = sub.add_parser("script", help="print the script of one seed")
    one.add_argument("seed", type=int)
    one.add_argument("--minutes", type=float, default=5)
    one.add_argument("--quick", action="store_true", help="one stretch, no wait for the end")
    many = sub.add_parser("run", help="play seeds in the runner and check them")
    many.add_argument("--binary", required=True)
    many.add_argument("--seeds", default="1-100")
    many.add_argument("--minutes", type=float, default=5)
    many.add_argument("--jobs", type=int, default=4)
    many.add_argument("--work", default=None)
    many.add_argument("--keep", action="store_true", help="keep the files of passing seeds")
    many.add_argument("--timeout", type=int, default=900)
    many.add_argument("--quick", action="store_true", help="one stretch, no wait for the end")
    args = parser.parse_args(argv)

    if args.command == "script":
        sys.stdout.write(make_script(args.seed, args.minutes, args.quick).text())
        return 0

    root = args.work or tempfile.mkdtemp(prefix="zimble-monkey-")
    os.makedirs(root, exist_ok=True)
    binary = os.path.abspath(args.binary)
    seeds = parse_seeds(args.seeds)
    failed = 0
    total_time = 0.0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [(seed, pool.submit(run_seed, binary, seed, args.minutes, root, args.timeout,
                                      args.keep, args.quick)) for seed in seeds]
        for seed, future in futures:
            try:
                r = future.result()
            except Exception as e:  # a fault of this tool, not of the game: say so and go on
                r = {"seed": seed, "game_time": 0, "replayed": False,
                     "faults": ["monkey.py could not judge the run: %r" % e]}
            total_time += r["game_time"]
            status = "ok" if not r["faults"] else "FAIL"
            print("seed %d: %s (%.0f s of game time%s)"
                  % (r["seed"], status, r["game_time"], ", replayed unpaused" if r["replayed"]
                     else ""), flush=True)
            for fault in r["faults"][:12]:
                print("    " + fault, flush=True)
            if len(r["faults"]) > 12:
                print("    ... and %d more" % (len(r["faults"]) - 12), flush=True)
            failed += bool(r["faults"])
    print("%d of %d seeds failed; %.1f minutes of game time; files in %s"
          % (failed, len(seeds), total_time / 60, root))
    if not failed and not args.keep and not args.work:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
