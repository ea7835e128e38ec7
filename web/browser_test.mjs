// The page in headless Chromium, driven through its DevTools protocol:
//   node web/browser_test.mjs ADDRESS SHOTS-FOLDER [ISOLATED-ADDRESS]
// ADDRESS serves build-web/ (scripts/web.sh --test starts a server). Chromium runs with a
// profile of its own in a temporary folder, so the page's storage starts empty and the
// player's browser is never touched. Exits 0 when every check passed.
//
// 1. The title is drawn: its buttons' faces at their places, and the time to the first frame;
//    the sound waits for the first click; the canvas follows the page's size.
// 2. A new game against the computer, set up from the title and played to the end by the
//    mouse events a person's clicks give; halfway the page is reloaded and Continue clicked.
//    A game from a position near its end, played to the end by scripted clicks.
// 3. A game begun by clicks, the page reloaded: "Continue" brings it back from the storage.
// 4. A save downloaded from the load screen, and a file from the disk loaded into its list.
// 5. F11 asks the page for full screen, and again to leave it.
// 6. With ISOLATED-ADDRESS (the same folder served with COOP and COEP): the plain page loads
//    the build that thinks in slices, the isolated one the build with threads; on each the
//    computer moves, and the longest frame while it thinks is reported.
// 7. The browser's languages: the page's words, its lang and the game's texts in the first
//    of them the game has, else English.

import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { inflateSync } from "node:zlib";

import { startChromium } from "./chromium_pipe.mjs";

const [address, shots, isolatedAddress] = process.argv.slice(2);
if (!address || !shots) {
  console.error("usage: browser_test.mjs ADDRESS SHOTS-FOLDER");
  process.exit(2);
}
// The page's canvas is 1920 x 1080 units; a window of that size makes them pixels.
const WIDTH = 1920, HEIGHT = 1080;
const WAIT_MS = 120000; // at most, for anything the page is asked to do
const COMPUTER_MS = 30000; // at most, for a computer's throw or move at its quickest level

let failures = 0, passes = 0;
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (ok) passes++;
  else failures++;
}

// ---- Chromium and its protocol -------------------------------------------------------------

let chooserHandler = null; // answers the page's file chooser, once the test opens one
const browser = await startChromium({
  width: WIDTH, height: HEIGHT, onEvent(method, params) {
    if (method === "Page.fileChooserOpened" && chooserHandler) chooserHandler(params);
  },
});
const { send, consoleLines } = browser;

async function finish(code) {
  await browser.close();
  console.log(`browser: ${passes} passed, ${failures} failed`);
  process.exit(code);
}
setTimeout(() => { check(false, "the whole run within 10 minutes"); finish(1); }, 600000).unref();

async function evaluate(expression) {
  const r = await send("Runtime.evaluate", { expression, returnByValue: true });
  return r.result.value;
}
async function until(what, test, waitMs = WAIT_MS) {
  const start = Date.now();
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() - start > waitMs) throw new Error(`waited too long for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

await send("Runtime.enable");
await send("Page.enable");
// Every request for full screen the page makes, granted or not (headless may refuse it).
await send("Page.addScriptToEvaluateOnNewDocument", { source: `
  window.fullscreenAsked = 0;
  for (const name of ["requestFullscreen", "webkitRequestFullscreen"]) {
    const asked = Element.prototype[name];
    if (asked) Element.prototype[name] = function (...args) {
      window.fullscreenAsked++;
      return asked.apply(this, args);
    };
  }` });
await send("Emulation.setDeviceMetricsOverride",
  { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: false });

// Opens the page with these command-line pairs and waits for its first frame: its time.
// The page before has stored what it wrote first (it takes a moment to reach IndexedDB).
async function open(pairs = {}) {
  await until("the page's storage", () => evaluate("!window.Module || !(Module.pellaniStoring > 0)"));
  const query = new URLSearchParams(pairs).toString();
  consoleLines.length = 0;
  await send("Page.navigate", { url: address + (query ? `?${query}` : "") });
  return until("the first frame", () => evaluate("window.Module && Module.firstFrameMs"));
}

// The page as PNG, saved, and decoded to RGBA rows.
async function screenshot(name) {
  const { data } = await send("Page.captureScreenshot", { format: "png" });
  const bytes = Buffer.from(data, "base64");
  writeFileSync(join(shots, `${name}.png`), bytes);
  return decodePng(bytes);
}

function decodePng(bytes) {
  let pos = 8, width = 0, height = 0, colourType = 0;
  const idat = [];
  while (pos < bytes.length) {
    const length = bytes.readUInt32BE(pos);
    const type = bytes.toString("latin1", pos + 4, pos + 8);
    const body = bytes.subarray(pos + 8, pos + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      colourType = body[9];
    } else if (type === "IDAT") idat.push(body);
    pos += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3;
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i];
      const c = i >= channels ? prev[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) out[(y * width + x) * 4 + k] = line[x * channels + k];
      out[(y * width + x) * 4 + 3] = 255;
    }
    prev = line;
  }
  return { width, height, pixel: (x, y) => [...out.subarray((y * width + x) * 4, (y * width + x) * 4 + 3)] };
}

// The button face's colour (COLOUR_BUTTON, 0x2C428A), give or take the drawing's shading.
function isButtonFace([r, g, b]) {
  return Math.abs(r - 0x2c) < 40 && Math.abs(g - 0x42) < 40 && Math.abs(b - 0x8a) < 40;
}

// The line the scripted clicks log once the last one has settled.
async function clicksDone() {
  const line = await until("the scripted clicks", () =>
    consoleLines.find((l) => l.includes("clicks: all")));
  const m = line.match(/screen (-?\d+), moves (-?\d+), winner (-?\d+), coach (\d+)/);
  return m ? { screen: +m[1], moves: +m[2], winner: +m[3], coach: +m[4] } : {};
}

// A person's click at a canvas point: the pointer moves there, presses and lets go.
async function click(x, y) {
  for (const type of ["mouseMoved", "mousePressed", "mouseReleased"]) {
    await send("Input.dispatchMouseEvent",
      { type, x, y, button: type === "mouseMoved" ? "none" : "left", clickCount: 1 });
  }
}
const state = () => evaluate("window.Module && Module.pellaniState || null");
// Clicks until the page's state passes the test: a click that lands while the picture
// still moves (an entrance, a throw settling) may be taken by nothing, so it is given again
// when the state has not answered for a while, a few times; a click the page never takes
// fails the run.
const RECLICK_MS = 2500, CLICKS_AT_MOST = 4;
async function clickUntil(what, x, y, test) {
  for (let n = 0; n < CLICKS_AT_MOST; n++) {
    await click(x, y);
    const given = Date.now();
    while (Date.now() - given < RECLICK_MS) {
      const s = await state();
      if (s && test(s)) return s;
      await new Promise((r) => setTimeout(r, 20));
    }
  }
  throw new Error(`${CLICKS_AT_MOST} clicks at ${x},${y} and still no ${what}`);
}
// A few of the page's frames: what a click changed has been drawn and published.
const frames = () => send("Runtime.evaluate", { awaitPromise: true, expression:
  "new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(r))))" });
const audioState = () => evaluate("window.Module && Module.SDL3 && Module.SDL3.audioContext ? Module.SDL3.audioContext.state : null");
const canvasSize = () => evaluate("[Module.canvas.width, Module.canvas.height].join('x')");

// 6. Each page's build: the plain page's thinks in slices between frames, the isolated
// page's on a thread (shell.html chooses; the computer player's worker counts which way it
// thought). The computer, light, moves first; the clicks beside the board only pass the
// time. Frames are timed by requestAnimationFrame from the first frame on.
async function buildChecks() {
  const cases = [
    { where: address, isolated: false, build: "sliced", counter: "thoughtInSlices" },
    { where: isolatedAddress, isolated: true, build: "threads", counter: "thoughtOnThreads" },
  ];
  for (const c of cases) {
    consoleLines.length = 0;
    await send("Page.navigate", {
      url: `${c.where}?${new URLSearchParams({
        "--players": "ch", "--first": "0", "--clicks": "@5,540 @5,540 @5,540",
      })}`,
    });
    await until("the first frame", () => evaluate("window.Module && Module.firstFrameMs"));
    await evaluate(`window.pellaniFrames = { longest: 0, last: 0 };
      requestAnimationFrame(function tick(t) {
        const f = window.pellaniFrames;
        if (f.last) f.longest = Math.max(f.longest, t - f.last);
        f.last = t;
        requestAnimationFrame(tick);
      }); 0`);
    const played = await clicksDone();
    const seen = await evaluate(`({ isolated: window.crossOriginIsolated === true,
      build: Module.build, thought: Module.${c.counter} || 0,
      other: (Module.thoughtInSlices || 0) + (Module.thoughtOnThreads || 0) - (Module.${c.counter} || 0),
      longest: window.pellaniFrames.longest })`);
    await screenshot(`build_${c.build}`);
    check(seen.isolated === c.isolated && seen.build === c.build,
      `the ${c.isolated ? "isolated" : "plain"} page loads the ${c.build} build (${JSON.stringify(seen)})`);
    check(played.moves >= 1 && seen.thought >= 1 && seen.other === 0,
      `the ${c.build} build's computer moves, thinking ${c.isolated ? "on a thread" : "in slices"} (${JSON.stringify(played)})`);
    console.log(`browser: ${c.build} build, longest frame ${seen.longest.toFixed(1)} ms while the computer played`);
  }
  // The coach has a thread of its own there too: a hint after the throw is answered.
  consoleLines.length = 0;
  await send("Page.navigate", {
    url: `${isolatedAddress}?${new URLSearchParams({
      "--players": "hc", "--rolls": "2", "--first": "0", "--clicks": "t h",
    })}`,
  });
  const hinted = await clicksDone();
  check(hinted.coach === 2, `the threads build's coach answers a hint (${JSON.stringify(hinted)})`);
}

// The title's buttons: their column's left edge and width, the first's top, the step.
const BUTTON_X = 1395, BUTTON_W = 460, BUTTON_H = 74, FIRST_Y = 220, STEP = 92;
const CONTINUE = `@${BUTTON_X + BUTTON_W / 2},${FIRST_Y + BUTTON_H / 2}`;

try {
  // 1. The title, on a fresh storage: New game, Tutorial and the menu's buttons.
  const firstFrame = await open();
  console.log(`browser: first frame ${Math.round(firstFrame)} ms after the page opened`);
  await new Promise((r) => setTimeout(r, 1500)); // the title's entrance has settled
  const title = await screenshot("title");
  for (let i = 0; i < 4; i++) {
    // Left of the label's middle, where the face shows between the rounded ends.
    const x = BUTTON_X + 30, y = FIRST_Y + i * STEP + BUTTON_H / 2;
    check(isButtonFace(title.pixel(x, y)), `title: a button's face at ${x},${y} (${title.pixel(x, y)})`);
  }
  check(!isButtonFace(title.pixel(BUTTON_X - 60, FIRST_Y + BUTTON_H / 2)), "title: no face beside the column");
  // The sound: the first frame opened it, and the browser holds it silent until a person's
  // first gesture on the page; a click beside the buttons (it does nothing else) starts it.
  const before = await until("the page's audio output", audioState, 10000).catch(() => null);
  check(before === "suspended", `the sound is held before any click (${before})`);
  await click(BUTTON_X - 60, FIRST_Y + BUTTON_H / 2);
  const after = await until("the sound to start", async () => (await audioState()) === "running" && "running", 10000)
    .catch(() => audioState());
  check(after === "running", `the sound runs after the first click (${after})`);
  // The canvas follows the page: at two thirds of the size it draws 1280 x 720 pixels, and
  // the title fits them: the same button at two thirds of its place, nothing beside it.
  check((await canvasSize()) === `${WIDTH}x${HEIGHT}`, `the canvas draws the page's ${WIDTH}x${HEIGHT} pixels (${await canvasSize()})`);
  const smallSize = `${WIDTH * 2 / 3}x${HEIGHT * 2 / 3}`;
  await send("Emulation.setDeviceMetricsOverride",
    { width: WIDTH * 2 / 3, height: HEIGHT * 2 / 3, deviceScaleFactor: 1, mobile: false });
  const resized = await until("the canvas's new size", async () => (await canvasSize()) === smallSize, 10000)
    .catch(() => false);
  check(resized, `the canvas follows a smaller page: ${await canvasSize()}, ${smallSize} wanted`);
  await frames();
  const small = await screenshot("title_small");
  for (let i = 0; i < 4; i++) {
    const sx = Math.round((BUTTON_X + 30) * 2 / 3), sy = Math.round((FIRST_Y + i * STEP + BUTTON_H / 2) * 2 / 3);
    check(small.width === WIDTH * 2 / 3 && isButtonFace(small.pixel(sx, sy)),
      `title in a smaller page: a button's face at ${sx},${sy} (${small.pixel(sx, sy)})`);
  }
  const bx = Math.round((BUTTON_X - 60) * 2 / 3), by = Math.round((FIRST_Y + BUTTON_H / 2) * 2 / 3);
  check(!isButtonFace(small.pixel(bx, by)), `title in a smaller page: no face beside the column at ${bx},${by}`);
  await send("Emulation.setDeviceMetricsOverride",
    { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: false });
  const back = await until("the canvas's full size", async () => (await canvasSize()) === `${WIDTH}x${HEIGHT}`, 10000)
    .catch(() => false);
  check(back, `the canvas follows the page back to ${WIDTH}x${HEIGHT} (${await canvasSize()})`);

  // 2. A new game from the title, by a person's clicks: Motion Reduced in the settings (the
  // dice and pieces land at once), light a person, dark the computer at its quickest level,
  // the shortest rule set. Every turn of the person's is a click on Throw, then on a piece the
  // page says can move, each once the page says a click is taken; the computer's turns are
  // waited for.
  const SCREEN_TITLE = 0, SCREEN_SETUP = 1, SCREEN_PLAY = 2, SCREEN_SETTINGS = 4, TWENTY = 2;
  const NEW_GAME = [BUTTON_X + BUTTON_W / 2, FIRST_Y + BUTTON_H / 2]; // no Continue yet
  const SETTINGS = [BUTTON_X + BUTTON_W / 2, FIRST_Y + 3 * STEP + BUTTON_H / 2];
  const wholeStart = Date.now();
  await open();
  await until("the title's state", async () => (await state())?.screen === SCREEN_TITLE);
  await clickUntil("the settings screen", ...SETTINGS, (s) => s.screen === SCREEN_SETTINGS);
  // The Assists tab, then Motion: Reduced; the tab's click shows from a later frame.
  for (let n = 0; n < CLICKS_AT_MOST && (await state()).motion !== 1; n++) {
    await click(530, 106);
    await frames();
    await click(1260, 422);
    await frames();
  }
  check((await state()).motion === 1, "Motion Reduced set by clicks in the settings");
  await clickUntil("the title again", 960, 1005, (s) => s.screen === SCREEN_TITLE); // Done
  await clickUntil("the setup screen", ...NEW_GAME, (s) => s.screen === SCREEN_SETUP);
  // A frame reads one press: each choice is clicked once the one before has shown.
  await clickUntil("dark a computer", 1687, 326, (s) => s.setup.computers[1] === 1);
  await clickUntil("Twenty Squares", 1048, 850, (s) => s.setup.variant === TWENTY);
  await clickUntil("dark at Easy", 1260, 400, (s) => s.setup.levels[1] === 0);
  await screenshot("setup");
  const started = await clickUntil("the new game", 1595, 835, (s) => s.screen === SCREEN_PLAY);
  check(started.variant === TWENTY && started.computers.join() === "0,1" &&
    started.levels[1] === 0 && started.moves === 0 && started.winner === -1 && started.motion === 1,
    `a new game set up by clicks: Twenty Squares, dark the computer at Easy (${JSON.stringify(started)})`);

  // The person's choice among the movable pieces ([from, to, rosette, x, y]): bearing off,
  // then a rosette (another throw), then the piece furthest along; the game ends sooner.
  const HOME = 17; // Twenty Squares' 16 path squares, then home
  const rank = ([from, to, rosette]) => (to === HOME ? 1000 : 0) + (rosette ? 100 : 0) + from;
  const choose = (movable) => movable.reduce((a, b) => (rank(b) > rank(a) ? b : a));
  let personMoves = 0, computerMoves = 0, reloaded = null;
  // One turn's step of the person's, or the wait for the computer's: until the state moves on.
  async function playUntil(done) {
    for (;;) {
      const s = await state();
      if (!s || s.screen !== SCREEN_PLAY) throw new Error(`the game left its screen (${JSON.stringify(s)})`);
      if (s.winner >= 0 || done(s)) return s;
      const moved = (t) => t.moves !== s.moves || t.turn !== s.turn || t.winner !== s.winner;
      if (s.computer) {
        const t = await until(`the computer's ${s.roll < 0 ? "throw" : "move"}`, async () => {
          const t = await state();
          return t && (moved(t) || t.roll !== s.roll) && t;
        }, COMPUTER_MS);
        computerMoves += Math.max(0, t.moves - s.moves);
      } else if (!s.ready) {
        // A slide or the dice settling, or a lost turn passing by itself.
        await until("the person's turn to take a click", async () => {
          const t = await state();
          return t && (t.ready || moved(t) || t.roll !== s.roll);
        });
      } else if (s.roll < 0) {
        await clickUntil("throw", ...s.throwAt, (t) => t.roll >= 0 || moved(t));
      } else {
        const [, , , x, y] = choose(s.movable);
        await clickUntil("move", x, y, moved);
        personMoves++;
        if (personMoves % 10 === 0) console.log(`browser: ${s.moves} moves into the new game`);
      }
    }
  }
  const half = await playUntil((s) => s.moves >= 40 && !s.computer && s.roll < 0); // of about 100
  check(half.winner < 0 && half.moves >= 10, `the new game's first ${half.moves} moves played by clicks`);
  // The page opened again: the autosave brings the game back by a click on Continue.
  await open();
  await until("the title's state", async () => (await state())?.screen === SCREEN_TITLE);
  reloaded = await clickUntil("the game continued", ...NEW_GAME, (s) => s.screen === SCREEN_PLAY);
  check(reloaded.moves === half.moves && reloaded.turn === half.turn && reloaded.winner === -1 &&
    reloaded.variant === TWENTY && reloaded.computers.join() === "0,1" && reloaded.levels[1] === 0,
    `the new game back after a reload by Continue (${JSON.stringify(half)}, ${JSON.stringify(reloaded)})`);
  const gameStart = Date.now();
  await playUntil(() => false);
  // The winner shown: the result panel over the board.
  const won = await until("the result", async () => { const t = await state(); return t.result && t; });
  await screenshot("new_game_end");
  const seconds = Math.round((Date.now() - wholeStart) / 1000);
  console.log(`browser: a new game of ${won.moves} moves played by clicks in ${seconds} s ` +
    `(${Math.round((Date.now() - gameStart) / 1000)} s after Continue)`);
  check(won.winner >= 0 && personMoves > 0 && computerMoves > 0,
    `a new game against the computer played to the end by clicks (winner ${won.winner}, ` +
    `${personMoves} moves clicked, ${computerMoves} by the computer)`);
  // A finished game is no longer offered: the title has no Continue after a reload.
  await open();
  await until("the title's state", async () => (await state())?.screen === SCREEN_TITLE);
  await new Promise((r) => setTimeout(r, 1500)); // the title's entrance has settled
  const finishedTitle = await screenshot("finished_title");
  check(!isButtonFace(finishedTitle.pixel(BUTTON_X + 30, FIRST_Y + 5 * STEP + BUTTON_H / 2)),
    "after a finished game the title has no Continue");

  // 2b. Light (a person) against the computer: each side has one piece left before home.
  // Light throws 1 (12 to 13), the computer throws 1 (11 to 12), light throws 2 and bears
  // off. The clicks beside the board only let the computer's turn pass.
  const pass = "@5,540 @5,540 @5,540 @5,540";
  await open({
    "--light": "15 15 15 15 15 15 12", "--dark": "15 15 15 15 15 15 11",
    "--rolls": "112", "--first": "0", "--players": "hc", "--clicks": `t 12 ${pass} t 13`,
  });
  const ended = await clicksDone();
  await screenshot("game_end");
  check(ended.screen === 2 && ended.winner === 0 && ended.moves === 3,
    `a game against the computer played to the end (${JSON.stringify(ended)})`);

  // A hint after the throw: the coach answers in slices between frames (no threads here).
  const COACH_ANSWERED = 2;
  await open({ "--players": "hc", "--rolls": "2", "--first": "0", "--clicks": "t h" });
  const hinted = await clicksDone();
  await screenshot("hint");
  check(hinted.coach === COACH_ANSWERED, `the coach answers a hint (${JSON.stringify(hinted)})`);
  // The page has no system font: a letter the game's fonts lack is logged as a box. The
  // hint's move and the settings' key hints hold the four arrows.
  const boxes = () => consoleLines.filter((l) => l.includes("no font has"));
  check(boxes().length === 0, `the hint's text has every letter (${boxes()})`);
  await open({ "--screen": "settings" });
  await new Promise((r) => setTimeout(r, 1000));
  await screenshot("settings");
  check(boxes().length === 0, `the settings' key hints have every letter (${boxes()})`);

  // 3. A game from the start: light throws 2 and enters a piece; the computer answers.
  await open({ "--players": "hc", "--rolls": "2", "--first": "0", "--clicks": "t 0" });
  const begun = await clicksDone();
  check(begun.screen === 2 && begun.winner === -1 && begun.moves >= 1,
    `a game begun by clicks (${JSON.stringify(begun)})`);
  // The page opened again, plain: the autosave comes from the page's storage, and the
  // title offers Continue above its five other buttons.
  await open();
  await new Promise((r) => setTimeout(r, 1500));
  const reloadTitle = await screenshot("reload_title");
  check(isButtonFace(reloadTitle.pixel(BUTTON_X + 30, FIRST_Y + 5 * STEP + BUTTON_H / 2)),
    "after the reload the title has a sixth button (Continue)");
  await open({ "--clicks": CONTINUE });
  const continued = await clicksDone();
  await screenshot("continued");
  check(continued.screen === 2 && continued.moves === begun.moves && continued.winner === -1,
    `Continue after a reload brings the game back (${JSON.stringify(continued)})`);

  // 4. A named save (the Save button) is downloaded from the load screen, and loaded back
  // from the disk under another name: the list then shows both.
  await open({ "--players": "hc", "--rolls": "2", "--first": "0", "--clicks": `t 0 ${pass} @1725,931` });
  await clicksDone();
  const downloads = mkdtempSync(join(tmpdir(), "pellani-downloads-"));
  await send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  await open({ "--screen": "saves", "--clicks": "@1020,188" }); // the first row's Download
  const downloaded = await until("the download", () =>
    readdirSync(downloads).find((f) => f.startsWith("save-") && f.endsWith(".json")));
  const text = readFileSync(join(downloads, downloaded), "utf8");
  let parsed = null;
  try { parsed = JSON.parse(text); } catch { parsed = null; }
  check(parsed !== null && typeof parsed === "object", `a save downloaded as ${downloaded}, JSON`);
  const upload = join(downloads, "save-20000101-000000.json");
  writeFileSync(upload, text);
  await send("DOM.enable");
  await send("Page.setInterceptFileChooserDialog", { enabled: true });
  chooserHandler = (params) => send("DOM.setFileInputFiles", { files: [upload], backendNodeId: params.backendNodeId });
  // A real click: a browser opens its file chooser only for a person's gesture.
  await open({ "--screen": "saves" });
  await new Promise((r) => setTimeout(r, 1500));
  for (const type of ["mouseMoved", "mousePressed", "mouseReleased"]) {
    await send("Input.dispatchMouseEvent",
      { type, x: 1180, y: 1025, button: type === "mouseMoved" ? "none" : "left", clickCount: 1 });
  }
  await new Promise((r) => setTimeout(r, 3000));
  const list = await screenshot("saves_after_upload");
  check(isButtonFace(list.pixel(950, 188)) && isButtonFace(list.pixel(950, 292)),
    "the file loaded from the disk shows as a second row");
  rmSync(downloads, { recursive: true, force: true });

  // 5. F11 asks the page for full screen (headless may refuse it: then the request is what
  // shows), and the setting follows; F11 again leaves it, and the page's storage keeps Off.
  await open();
  await until("the title's state", async () => (await state())?.screen === SCREEN_TITLE);
  const f11 = async () => {
    for (const type of ["keyDown", "keyUp"])
      await send("Input.dispatchKeyEvent", { type, key: "F11", code: "F11", windowsVirtualKeyCode: 122 });
  };
  await f11();
  const full = await until("the full screen's setting", async () => { const t = await state(); return t.fullscreen === 1 && t; }, 10000)
    .catch(() => null);
  const asked = await evaluate("window.fullscreenAsked");
  const element = await evaluate("document.fullscreenElement ? document.fullscreenElement.id : ''");
  check(full !== null && asked > 0, `F11 asks the page for full screen (${asked} requests, element '${element}')`);
  await f11();
  const windowed = await until("the window's setting", async () => { const t = await state(); return t.fullscreen === 0 && t; }, 10000)
    .catch(() => null);
  check(windowed !== null && !(await evaluate("!!document.fullscreenElement")), "F11 again leaves full screen");

  // 7. The browser's languages, as its Accept-Language list gives them.
  const { userAgent } = await send("Browser.getVersion");
  const languages = [
    { accept: "de-DE,de", page: "de", game: "de", loading: "Pellani wird geladen\u2026" },
    { accept: "nl-NL,nl,fr-CA", page: "fr", game: "fr", loading: "Chargement de Pellani\u2026" },
    { accept: "pt-BR", page: "pt-BR", game: "pt_BR", loading: "Carregando Pellani\u2026" },
    { accept: "pt-PT,en", page: "en", game: "en", loading: "Loading Pellani\u2026" },
    { accept: "ja", page: "en", game: "en", loading: "Loading Pellani\u2026" },
  ];
  for (const c of languages) {
    await send("Emulation.setUserAgentOverride", { userAgent, acceptLanguage: c.accept });
    await open();
    const shown = await until("the game's language", async () => (await state())?.language);
    const page = await evaluate("[document.documentElement.lang, document.getElementById('status').textContent]");
    check(page[0] === c.page && page[1] === c.loading && shown === c.game,
      `a browser asking for ${c.accept}: page ${page[0]} ("${page[1]}"), game ${shown}`);
  }
  await send("Emulation.setUserAgentOverride", { userAgent, acceptLanguage: "en-US,en" });

  if (isolatedAddress) await buildChecks();
} catch (error) {
  check(false, `the run: ${error.message}`);
  console.log(consoleLines.slice(-20).join("\n"));
}
finish(failures === 0 ? 0 : 1);
