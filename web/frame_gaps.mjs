// The page's longest frame while the coach works, in headless Chromium: the gaps between
// requestAnimationFrame callbacks while a hint, the tutor, the win-chance bar and a whole
// game's review are computed, beside the same page with nothing to compute. A measurement,
// not a test: it prints the figures and exits 0 unless the page could not be driven.
//   node web/frame_gaps.mjs ADDRESS [SAVE.json]
// ADDRESS serves build-web/ (`bash scripts/web.sh --serve`); SAVE.json, a save of a whole game,
// is copied into the page's storage and reviewed from the load screen (no review without it).
// Chromium runs with a profile of its own in a temporary folder.

import { readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { startChromium } from "./chromium_pipe.mjs";

const [address, savePath] = process.argv.slice(2);
if (!address) {
  console.error("usage: frame_gaps.mjs ADDRESS [SAVE.json]");
  process.exit(2);
}
const WIDTH = 1920, HEIGHT = 1080;
const WAIT_MS = 120000;

const browser = await startChromium({
  width: WIDTH, height: HEIGHT, args: ["--autoplay-policy=no-user-gesture-required"],
});
const { send, consoleLines } = browser;

async function finish(code) {
  await browser.close();
  process.exit(code);
}

async function evaluate(expression) {
  const r = await send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
  return r.result.value;
}
async function until(what, test) {
  const start = Date.now();
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() - start > WAIT_MS) throw new Error(`waited too long for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

await send("Runtime.enable");
await send("Page.enable");
await send("Emulation.setDeviceMetricsOverride",
  { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, mobile: false });
// Every document records, once `on` is set, the gaps between its animation frames (the
// longest, how many, how many over 20 ms) and the time the page's own frame callbacks take
// (the program's frame: its drawing calls and any slice of work; the browser's drawing of
// the canvas, which a loaded machine's software renderer stretches, comes on top).
await send("Page.addScriptToEvaluateOnNewDocument", {
  source: `window.__gaps = { on: false, last: 0, longest: 0, frames: 0, over: 0, work: 0, calls: 0, workOver: 0, long: [], since: 0 };
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => raf((t) => {
      const start = performance.now();
      try { callback(t); } finally {
        const g = window.__gaps, d = performance.now() - start;
        if (g.on) {
          g.work = Math.max(g.work, d); g.calls++;
          if (d > 20) { g.workOver++; g.long.push(Math.round(start - g.since) + ":" + Math.round(d)); }
        }
      }
    });
    (function tick(t) {
      const g = window.__gaps;
      if (g.on && g.last) {
        const d = t - g.last;
        g.longest = Math.max(g.longest, d);
        g.frames++;
        if (d > 20) g.over++;
      }
      g.last = t;
      raf(tick);
    })(0);`,
});

async function open(pairs = {}) {
  const query = new URLSearchParams(pairs).toString();
  consoleLines.length = 0;
  await send("Page.navigate", { url: address + (query ? `?${query}` : "") });
  await until("the first frame", () => evaluate("window.Module && Module.firstFrameMs"));
}

// The page's storage, written before the run that reads it: the settings, and a save.
async function store(files) {
  await open();
  await sleep(500);
  const writes = Object.entries(files)
    .map(([name, text]) => `FS.writeFile(${JSON.stringify("/pellani/" + name)}, ${JSON.stringify(text)});`)
    .join("");
  await evaluate(`(async () => { ${writes} await new Promise((r) => FS.syncfs(false, r)); return 1; })()`);
}

// One run: the page opened with these pairs; the gaps from a second after its first frame
// until `after_ms` past its last scripted click.
async function measure(what, settings, pairs, afterMs, files = {}) {
  await store({ "settings.txt": settings, ...files });
  await open(pairs);
  await sleep(1000);
  await evaluate("Object.assign(window.__gaps, { on: true, longest: 0, frames: 0, over: 0, work: 0, calls: 0, workOver: 0, long: [], since: performance.now() }), 1");
  const started = Date.now();
  await until("the scripted clicks", () => consoleLines.find((l) => l.includes("clicks: all")));
  await sleep(afterMs);
  const g = await evaluate("({ ...window.__gaps })");
  console.log(`${what.padEnd(42)} gaps: longest ${g.longest.toFixed(1).padStart(6)} ms, ` +
    `${String(g.over).padStart(4)} of ${String(g.frames).padStart(4)} over 20 ms; ` +
    `the program's frames: longest ${g.work.toFixed(1).padStart(6)} ms, ` +
    `${String(g.workOver).padStart(4)} of ${String(g.calls).padStart(4)} over 20 ms; ` +
    `${((Date.now() - started) / 1000).toFixed(1)} s`);
  // When the long ones came, ms after the measure began, and how long each took.
  console.log(`${"".padEnd(42)} the program's frames over 20 ms (at:ms): ${g.long.slice(0, 12).join(" ")}`);
}

// The bench's crowded royal middle game, sides swapped: light, a person, throws 1 with six
// pieces out, and moves 9 -> 10. The same clicks with the coach off, then with each of its
// three uses of a position on.
const CROWDED = {
  "--light": "2 5 7 9 12 13", "--dark": "1 4 6 11 14", "--rolls": "1111", "--first": "0", "--players": "hh",
};
const QUIET = "win_chance 0\ntutor 0\nhints 0\n";
try {
  await measure("the throw and a move, the coach off", QUIET, { ...CROWDED, "--clicks": "t 9" }, 3000);
  await measure("a hint after the throw", QUIET, { ...CROWDED, "--clicks": "t h" }, 3000);
  await measure("the tutor judging the move", "win_chance 0\ntutor 1\nhints 0\n",
    { ...CROWDED, "--clicks": "t 9" }, 3000);
  await measure("the win-chance bar before and after it", "win_chance 1\ntutor 0\nhints 0\n",
    { ...CROWDED, "--clicks": "t 9" }, 3000);
  if (savePath) {
    const save = readFileSync(savePath, "utf8");
    const turns = JSON.parse(save).moves_played;
    // The first row's Review on the load screen; the review of some hundred turns takes
    // seconds, which the window after the click covers.
    await measure(`the review of a whole game (${turns} turns)`, QUIET,
      { "--screen": "saves", "--clicks": "@1200,188" }, 15000, { "save-20261231-120000.json": save });
    const { data } = await send("Page.captureScreenshot", { format: "png" });
    const shot = join(tmpdir(), "pellani-frame-gaps-review.png");
    writeFileSync(shot, Buffer.from(data, "base64"));
    console.log(`the review screen at the end: ${shot}`);
  }
} catch (error) {
  console.log(`the run: ${error.message}`);
  console.log(consoleLines.slice(-20).join("\n"));
  await finish(1);
}
await finish(0);
