#!/usr/bin/env python3
"""The real program in a real window: an X server of its own (Xvfb), keys and clicks from
xdotool, a close request as a window manager sends it. Every run has its own data folder and
home, so no player's files are touched.

    window_test.py play PELLANI SAVE_CHECK   a person against the computer: a throw, a click
                                             on a piece, the menu, Ctrl+S, closing the window
    window_test.py demo PELLANI SAVE_CHECK   two computers without delay play a whole game

Exit code 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool on this machine).
"""

import ctypes
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
CANVAS_W, WINDOW_W = 1920, 1600  # the window opens 1600x900 and shows the canvas scaled
SCALE = WINDOW_W / CANVAS_W
DEMO_LIMIT_S = 900  # a whole game of two computers takes three to six minutes


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, predicate, timeout, step=0.05):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    raise Failure("timed out waiting for " + what)


class XServer:
    """Xvfb on the first free display number, which it reports itself (-displayfd)."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise Failure("Xvfb did not start")
        self.display = ":" + number
        # Seen once on a loaded machine: the program found no server just after Xvfb named its
        # display. Start it only once a client gets through.
        try:
            wait_for("Xvfb to accept a client on " + self.display, self.accepts, 10, 0.05)
        except Failure:
            self.stop()
            raise

    def accepts(self):
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        connection = x11.XOpenDisplay(self.display.encode())
        if connection:
            x11.XCloseDisplay(connection)
        return bool(connection)

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def request_close(display, window):
    """What a window manager sends when the close button is pressed: WM_DELETE_WINDOW in a
    WM_PROTOCOLS client message (xdotool's windowclose destroys the window instead)."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    check(connection, "cannot open display " + display)
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event))
    x11.XFlush(connection)
    x11.XCloseDisplay(connection)


class Game:
    """The program running in the X server, and its autosave read through the game's reader."""

    def __init__(self, pellani, save_check, server, folder, arguments):
        self.save_check = save_check
        self.server = server
        self.saves = os.path.join(folder, "saves")
        os.makedirs(self.saves, exist_ok=True)
        self.autosave = os.path.join(self.saves, "autosave.json")
        self.log = open(os.path.join(folder, "log.txt"), "w+")
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": server.display,
                    "HOME": os.path.join(folder, "home"),
                    "XDG_DATA_HOME": os.path.join(folder, "home", "data"),
                    "SDL_VIDEODRIVER": "x11", "SDL_RENDER_DRIVER": "software",
                    "SDL_AUDIO_DRIVER": "dummy"}
        # Seen about once in ten runs with several servers starting at once: the program's
        # first connection is refused by a server that has just accepted one. That is the
        # machine's doing, not the game's, so such a start is tried again, and said so.
        for attempt in range(3):
            self.process = subprocess.Popen([pellani, "--saves", self.saves] + arguments,
                                            env=self.env, stdout=self.log, stderr=self.log)
            try:
                self.window = int(wait_for("the window", self.find_window, 20, 0.1))
                return
            except Failure:
                if attempt == 2 or self.process.poll() is None or \
                        "x11 not available" not in self.output():
                    raise
            print("the program found no X server on %s; starting it again" % server.display)
            wait_for("Xvfb to accept a client on " + server.display, server.accepts, 10, 0.05)
            self.log.seek(0)
            self.log.truncate()

    def find_window(self):
        check(self.process.poll() is None, "the program ended early:\n" + self.output())
        found = self.xdotool("search", "--onlyvisible", "--name", "^Pellani$", may_fail=True)
        return found.split()[0] if found.strip() else None

    def xdotool(self, *arguments, may_fail=False):
        run = subprocess.run(["xdotool"] + list(arguments), env=self.env, capture_output=True,
                             text=True)
        check(may_fail or run.returncode == 0, "xdotool %s: %s" % (arguments, run.stderr))
        return run.stdout

    def key(self, name):
        self.xdotool("windowfocus", "--sync", str(self.window))
        self.xdotool("key", name)

    def chord(self, modifier, name):
        """As a person presses it: the modifier held over several frames around the key (the
        game takes it from the key's own event, so a quicker chord would do as well)."""
        self.xdotool("windowfocus", "--sync", str(self.window))
        self.xdotool("keydown", modifier)
        time.sleep(0.3)
        self.xdotool("key", name)
        time.sleep(0.6)
        self.xdotool("keyup", modifier)

    def click(self, canvas_x, canvas_y):
        x, y = round(canvas_x * SCALE), round(canvas_y * SCALE)
        self.xdotool("mousemove", "--window", str(self.window), str(x), str(y))
        time.sleep(0.1)  # a frame sees the pointer over the piece before the button
        self.xdotool("click", "1")

    def state(self):
        """The autosave as the game reads it: {"moves", "winner", "turn", "roll"} and the
        legal moves as (from, x, y); None while it does not read."""
        run = subprocess.run([self.save_check, self.autosave], capture_output=True, text=True)
        if run.returncode != 0:
            return None
        state = {"legal": []}
        for line in run.stdout.splitlines():
            word, *values = line.split()
            if word == "move":
                state["legal"].append((int(values[0]), float(values[1]), float(values[2])))
            else:
                state[word] = int(values[0])
        return state

    def moves_made(self):
        state = self.state()
        return state["moves"] if state else -1

    def moves(self):
        with open(self.autosave) as f:
            return json.load(f)["moves"]

    def close(self):
        request_close(self.server.display, self.window)
        try:
            return self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            raise Failure("the program did not end after the close request")

    def output(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read()


def play(game):
    """Light is the person. Throws with Space until a throw can move, then clicks the first
    piece that can; the autosave must show that move."""
    made = None
    for _ in range(12):
        before = wait_for("light to throw",
                          lambda: (s := game.state()) and s["winner"] < 0 and s["turn"] == 0 and
                          s["roll"] < 0 and s, 20)
        # Space counts only once the dice and the slide before are done: press until it took.
        def thrown():
            state = game.state()
            if state and state["roll"] >= 0 and state["moves"] == before["moves"]:
                return state
            game.key("space")
            return None
        state = wait_for("the throw", thrown, 10, 0.3)
        if not state["legal"]:
            wait_for("the lost turn", lambda: game.moves_made() > before["moves"], 10)
            continue
        time.sleep(0.8)  # the dice settle before a piece can be picked
        square, x, y = state["legal"][0]
        game.click(x, y)
        wait_for("the move", lambda: game.moves_made() > before["moves"], 10)
        made = (before["moves"], "%d/%d" % (state["roll"], square))
        break
    check(made, "light never had a throw it could move with")
    index, text = made
    check(game.moves()[index] == text,
          "move %d is %s, not the click's %s" % (index, game.moves()[index], text))

    game.key("Escape")  # the menu
    time.sleep(0.3)
    game.chord("ctrl", "s")
    named = wait_for("the named save",
                     lambda: glob.glob(os.path.join(game.saves, "save-*.json")), 5)
    check(len(named) == 1, "named saves: %s" % named)
    code = game.close()
    check(code == 0, "exit code %s\n%s" % (code, game.output()))
    state = game.state()
    check(state is not None, "the autosave does not read back")
    check(state["moves"] >= index + 1, "the autosave lost the move: %s" % state)
    check(game.moves()[index] == text, "the autosave lost the move %s" % text)
    run = subprocess.run([game.save_check, named[0]], capture_output=True, text=True)
    check(run.returncode == 0, "the named save does not read: " + run.stderr)


def demo(game):
    """Two computers to the end: the autosave holds a winner and every move replays."""
    state = wait_for("the end of the game",
                     lambda: (s := game.state()) and s["winner"] >= 0 and s, DEMO_LIMIT_S, 0.5)
    moves = game.moves()
    check(state["moves"] == len(moves),
          "%d moves in the file, %d replayed" % (len(moves), state["moves"]))
    with open(game.autosave) as f:
        players = json.load(f)["players"]
    check([p["name"] for p in players] == ["Computer 1", "Computer 2"] and
          all(p["computer"] and p["level"] == "Hard" for p in players),
          "players: %s" % players)
    code = game.close()
    check(code == 0, "exit code %s\n%s" % (code, game.output()))
    print("demo: %d moves, winner %d" % (state["moves"], state["winner"]))


CASES = {"play": (play, ["--players", "hc"]), "demo": (demo, ["--demo", "1"])}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CASES:
        print(__doc__)
        return 2
    missing = [tool for tool in ("Xvfb", "xdotool") if not shutil.which(tool)]
    if missing:
        print("skipped: %s not installed (scripts/setup.sh installs them)" % " and ".join(missing))
        return SKIP
    case, arguments = CASES[sys.argv[1]]
    started = time.monotonic()
    server = XServer()
    folder = tempfile.mkdtemp(prefix="pellani-window-")
    game = None
    try:
        if case is demo:
            os.makedirs(os.path.join(folder, "saves"))
            with open(os.path.join(folder, "saves", "settings.txt"), "w") as f:
                f.write("ai_delay 0\n")
        game = Game(sys.argv[2], sys.argv[3], server, folder, arguments)
        case(game)
        print("%s: passed in %.1f s" % (sys.argv[1], time.monotonic() - started))
        return 0
    except Failure as failure:
        print("FAILED: %s" % failure)
        if game:
            print(game.output())
        return 1
    finally:
        if game and game.process.poll() is None:
            game.process.kill()
            game.process.wait()
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
