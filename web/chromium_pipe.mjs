// Headless Chromium and its DevTools protocol over a pipe, for the page's test and its
// measurements. Chromium reads the protocol on its fd 3 and writes on its fd 4, each message
// ended by a NUL: nothing beyond node's own modules (the WebSocket client is newer than the
// node of some systems). It runs with a profile of its own in a temporary folder, so the
// page's storage starts empty and the player's browser is never touched.
//   const browser = await startChromium({ width, height, args, onEvent });
//   await browser.send(method, params);   the result, or a rejection with the error
//   browser.consoleLines                  the page's console, a call's arguments a line
//   await browser.close();                Chromium ended and its profile removed
// Commands go to the first page's session, the browser's own (Browser., Target.) to none;
// onEvent(method, params) hears every other event.

import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export async function startChromium({ width, height, args = [], onEvent = () => {} }) {
  const profile = mkdtempSync(join(tmpdir(), "pellani-chromium-"));
  const chromium = spawn("chromium", [
    "--headless", "--no-sandbox", "--enable-unsafe-swiftshader", "--remote-debugging-pipe",
    `--user-data-dir=${profile}`, `--window-size=${width},${height}`, "--no-first-run",
    ...args, "about:blank",
  ], { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });

  let nextId = 1;
  let sessionId = null; // the page's, once attached
  const pending = new Map();
  const consoleLines = [];
  chromium.on("exit", () => {
    for (const { reject } of pending.values()) reject(new Error("chromium ended"));
  });
  const toChromium = chromium.stdio[3], fromChromium = chromium.stdio[4];
  fromChromium.setEncoding("utf8");
  let received = "";
  fromChromium.on("data", (chunk) => {
    received += chunk;
    for (let end; (end = received.indexOf("\0")) >= 0;) {
      const message = JSON.parse(received.slice(0, end));
      received = received.slice(end + 1);
      if (message.id && pending.has(message.id)) {
        const { resolve, reject } = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error)));
        else resolve(message.result);
      } else if (message.method === "Runtime.consoleAPICalled") {
        consoleLines.push(message.params.args.map((a) => a.value ?? "").join(" "));
      } else if (message.method) {
        onEvent(message.method, message.params);
      }
    }
  });

  function send(method, params = {}) {
    const id = nextId++;
    const message = { id, method, params };
    if (sessionId && !method.startsWith("Browser.") && !method.startsWith("Target.")) message.sessionId = sessionId;
    toChromium.write(JSON.stringify(message) + "\0");
    return new Promise((resolve, reject) => pending.set(id, { resolve, reject }));
  }

  async function close() {
    // Chromium writes its profile until it has ended: the folder goes after that.
    const ended = chromium.exitCode === null && chromium.signalCode === null
      ? new Promise((resolve) => chromium.once("exit", resolve)) : Promise.resolve();
    chromium.kill();
    await ended;
    rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
  }

  const { targetInfos } = await send("Target.getTargets");
  ({ sessionId } = await send("Target.attachToTarget",
    { targetId: targetInfos.find((t) => t.type === "page").targetId, flatten: true }));
  return { send, close, consoleLines };
}
