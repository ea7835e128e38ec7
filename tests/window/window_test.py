#!/usr/bin/env python3
"""The real program in a real window: an X server of its own (Xvfb), keys and clicks from
xdotool, a close request as a window manager sends it. Every run has its own data folder and
home, so no player's files are touched.

    window_test.py play PELLANI SAVE_CHECK   a person against the computer: a throw, a click
                                             on a piece, the menu, Ctrl+S, closing the window
    window_test.py demo PELLANI SAVE_CHECK   two computers without delay play a whole game
    window_test.py keys PELLANI SAVE_CHECK   a whole game against the computer by keys alone:
                                             the settings, the setup, every throw and move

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
KEYS_LIMIT_S = 600  # a game of Twenty Squares by keys takes three to five minutes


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


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Pixels:
    """What the window shows, a few pixels at a time: the screens' focus ring and choices leave
    no trace in a file, so a test driving them by keys looks where they are drawn."""

    def __init__(self, display, window):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                       ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                       ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.connection = self.x11.XOpenDisplay(display.encode())
        check(self.connection, "cannot open display " + display)
        self.window = window

    def near(self, canvas_x, canvas_y, colour, tolerance=40):
        """Whether a pixel within one of the canvas point, as the window shows it scaled, has
        the colour (r, g, b)."""
        x, y = round(canvas_x * SCALE) - 1, round(canvas_y * SCALE) - 1
        image = self.x11.XGetImage(self.connection, self.window, x, y, 3, 3, 0xFFFFFFFF,
                                   2)  # ZPixmap
        check(image, "cannot read the window's pixels at %d,%d" % (x, y))
        found = False
        try:
            picture = image.contents
            check(picture.bits_per_pixel == 32, "a window of %d bits a pixel" %
                  picture.bits_per_pixel)
            for row in range(3):
                for column in range(3):
                    at = row * picture.bytes_per_line + 4 * column
                    blue, green, red = picture.data[at], picture.data[at + 1], picture.data[at + 2]
                    found = found or all(abs(a - b) <= tolerance
                                         for a, b in zip((red, green, blue), colour))
        finally:
            self.x11.XDestroyImage(image)
        return found

    def ring_around(self, box):
        """Whether the focus ring is drawn around the control's box (x, y, w, h): it lies 6 to
        10 canvas units outside, 4 thick; looked at on all four sides."""
        x, y, w, h = box
        return all(self.near(px, py, FOCUS) for px, py in
                   ((x + w / 4, y - 8), (x + 3 * w / 4, y - 8), (x + w / 2, y + h + 8),
                    (x - 8, y + h / 2), (x + w + 8, y + h / 2)))

    def close(self):
        self.x11.XCloseDisplay(self.connection)


FOCUS = (0xF6, 0xF0, 0xDE)      # the ring, in the text's colour
HIGHLIGHT = (0xF6, 0xBE, 0x50)  # a chosen tile's or choice's frame
BUTTON = (0x2C, 0x42, 0x8A)     # a button's face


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

    def state(self, best=False):
        """The autosave as the game reads it: {"moves", "winner", "turn", "roll"} and the
        legal moves as (from, x, y), and with best Hard's choice of them as "best"; None
        while it does not read."""
        run = subprocess.run([self.save_check, self.autosave] + (["best"] if best else []),
                             capture_output=True, text=True)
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


# The controls the keys walk, as boxes of the canvas (x, y, w, h): a button's own box, an
# option row's with its frame 4 around it, a tile's highlight.
TITLE_BUTTONS = {label: (1395, 220 + 92 * i, 460, 74) for i, label in enumerate(
    ("New game", "Tutorial", "Load game", "Settings", "How to play", "Quit"))}
SETTINGS_TABS = (256, 74, 548, 64)
ASSISTS_ROWS = [(896, 186, 268, 64), (896, 288, 708, 64), (896, 390, 488, 64)]
ASSISTS_SHOWN = (1370, 422)  # Motion's row reaches here; the game's rows do not
SETUP_START = (1320, 780, 550, 110)
SETUP_VARIANT_TILES = [(50 + 404 * i - 7, 769, 394, 162) for i in range(3)]
SETUP_LOOKS_DARK = [(1040 + 205 * i - 4, 462, 193, 240) for i in range(4)]
SETUP_LEVEL_DARK = (1226, 368, 618, 64)
SETUP_EASY_CHOSEN = (1300, 370)  # the chosen segment's frame, above the Easy face
TWENTY = 2


class Keys:
    """Keys as a person presses them, each one waited for where the window shows it took."""

    def __init__(self, game):
        self.game = game
        self.pixels = Pixels(game.server.display, game.window)

    def ring(self, key, box, what):
        """A key that moves (or first shows) the ring onto the box."""
        self.game.key(key)
        wait_for(what, lambda: self.pixels.ring_around(box), 10)

    def leave(self, key, box, what):
        """A key that switches the screen: the ring on the box goes with the screen."""
        self.game.key(key)
        wait_for(what, lambda: not self.pixels.ring_around(box), 10)

    def shows(self, key, point, colour, what):
        self.game.key(key)
        wait_for(what, lambda: self.pixels.near(point[0], point[1], colour), 10)


def settings_text(game):
    try:
        with open(os.path.join(game.saves, "settings.txt")) as f:
            return f.read().split()
    except OSError:
        return []


def keys(game):
    """The person plays light against the quickest computer from the title on, by keys
    alone: the pointer never moves. Every throw is Space; a piece is chosen by its digit (or
    by → when it is the only one) and played by Return; the autosave must replay the game to
    a winner, every move the one the keys chose."""
    keys = Keys(game)
    # The title: the first key rings New game; Settings is three below.
    keys.ring("Return", TITLE_BUTTONS["New game"], "the ring on New game")
    for label in ("Tutorial", "Load game", "Settings"):
        keys.ring("Down", TITLE_BUTTONS[label], "the ring on " + label)
    keys.leave("Return", TITLE_BUTTONS["Settings"], "the settings screen")
    # The settings: the sections' tabs first, → to the assists, Motion their third row.
    keys.ring("Down", SETTINGS_TABS, "the ring on the sections")
    keys.shows("Right", ASSISTS_SHOWN, BUTTON, "the assists' section")
    for box in ASSISTS_ROWS:
        keys.ring("Down", box, "the ring on the assists' next row")
    game.key("Right")
    wait_for("Motion reduced in the settings file",
             lambda: "motion" in (words := settings_text(game)) and
             words[words.index("motion") + 1] == "1", 10)
    keys.leave("Escape", ASSISTS_ROWS[2], "the title again")
    # The setup: Start game is rung first; Twenty Squares and the computer's Easy lie behind.
    keys.ring("Return", TITLE_BUTTONS["New game"], "the ring on New game")
    keys.leave("Return", TITLE_BUTTONS["New game"], "the setup screen")
    keys.ring("Tab", SETUP_START, "the ring on Start game")
    keys.ring("shift+Tab", SETUP_VARIANT_TILES[TWENTY], "the ring on Twenty Squares")
    tile = SETUP_VARIANT_TILES[TWENTY]
    keys.shows("Return", (tile[0] + tile[2] / 2, tile[1] + 3), HIGHLIGHT,
               "Twenty Squares chosen")
    for box in SETUP_VARIANT_TILES[1::-1] + SETUP_LOOKS_DARK[::-1] + [SETUP_LEVEL_DARK]:
        keys.ring("shift+Tab", box, "the ring a control back")
    keys.shows("Left", SETUP_EASY_CHOSEN, HIGHLIGHT, "Easy chosen")
    for box in SETUP_LOOKS_DARK + SETUP_VARIANT_TILES + [SETUP_START]:
        keys.ring("Tab", box, "the ring a control on")
    game.key("Return")
    wait_for("the new game's autosave", lambda: (s := game.state()) and s["moves"] == 0, 10)
    with open(game.autosave) as f:
        saved = json.load(f)
    check(saved["variant"] == "twenty", "the variant: %s" % saved["variant"])
    players = saved["players"]
    check(not players[0]["computer"] and players[1]["computer"] and
          players[1]["level"] == "Easy", "players: %s" % players)

    # The game: light's every turn by keys, the computer's waited for.
    chosen = {}  # move index -> the move the keys played
    by_arrow = by_digit = 0
    deadline = time.monotonic() + KEYS_LIMIT_S
    thrown_at = time.monotonic()
    state = game.state()
    while state["winner"] < 0:
        check(time.monotonic() < deadline, "no winner after %d s: %s" % (KEYS_LIMIT_S, state))
        if state["turn"] != 0:
            state = wait_for("the computer's turn", lambda: (s := game.state()) and
                             (s["moves"] > state["moves"] or s["roll"] != state["roll"]) and s, 20)
            continue
        if state["roll"] < 0:
            before = state
            # Space counts only once the slide before is done: pressed until it took.
            def thrown():
                s = game.state()
                if s and s["roll"] >= 0 and s["moves"] == before["moves"]:
                    return s
                game.key("space")
                return None
            state = wait_for("the throw", thrown, 10, 0.1)
            thrown_at = time.monotonic()
            continue
        if not state["legal"]:
            state = wait_for("the lost turn", lambda: (s := game.state()) and
                             s["moves"] > state["moves"] and s, 10)
            continue
        squares = sorted(square for square, _, _ in state["legal"])
        # Hard's choice for the person: a game won well is a short one.
        square = squares[0]
        if len(squares) > 1:
            advised = game.state(best=True)
            check(advised and advised["moves"] == state["moves"] and "best" in advised,
                  "no advice for %s" % state)
            square = advised["best"]
        # The dice settle before a piece can be chosen: 750 ms from the throw, which the
        # autosave showed no sooner than it was made. An arrow before then would move the
        # controls' ring instead; a digit would be ignored.
        time.sleep(max(0.0, thrown_at + 0.76 - time.monotonic()))
        before = state
        # A digit names its piece, and → from none rings the only one: pressed again they
        # ring the same piece, so a key the window took together with the next one is simply
        # pressed again.
        pick = "Right" if len(squares) == 1 else str(squares.index(square) + 1)

        def played():
            s = game.state()
            if s and s["moves"] > before["moves"]:
                return s
            game.xdotool("windowfocus", "--sync", str(game.window), "key", "--delay", "40",
                         pick, "Return")
            return None
        state = wait_for("the move by keys", played, 10, 0.25)
        chosen[before["moves"]] = "%d/%d" % (before["roll"], square)
        by_arrow += pick == "Right"
        by_digit += pick != "Right"

    moves = game.moves()
    check(state["moves"] == len(moves),
          "%d moves in the file, %d replayed" % (len(moves), state["moves"]))
    wrong = {i: (moves[i], text) for i, text in chosen.items() if moves[i] != text}
    check(not wrong, "moves not the keys' choice (made, chosen): %s" % wrong)
    keys.pixels.close()
    code = game.close()
    check(code == 0, "exit code %s\n%s" % (code, game.output()))
    state = game.state()
    check(state is not None and state["winner"] >= 0, "the autosave holds no winner: %s" % state)
    print("keys: %d moves, winner %d, light's by digit %d and by arrow %d" %
          (state["moves"], state["winner"], by_digit, by_arrow))


CASES = {"play": (play, ["--players", "hc"]), "demo": (demo, ["--demo", "1"]),
         "keys": (keys, [])}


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
