// A first view of a page in headless Chromium as a given window sees it, driven
// through the DevTools protocol on a pipe (no extra package): the window's
// size and pixel ratio are set before the page is asked for, so srcset and
// lazy loading behave as on that device. Prints the bytes received from the
// page's own server until the network is quiet after the load event, the
// number of requests, the time to the load event and to the last answer, and
// saves screenshots of the first screen and of the end of the page.
// Usage: node page_weight.mjs <url> <width> <height> <scale> <mobile 0|1> <screenshot.png> [label]
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [url, width, height, scale, mobile, shot, label = url] = process.argv.slice(2);
const profile = mkdtempSync(join(tmpdir(), "page-weight-"));
const browser = spawn(
    "chromium",
    ["--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars", "--remote-debugging-pipe",
     `--user-data-dir=${profile}`, `--window-size=${width},${height}`, "about:blank"],
    { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] });
const toBrowser = browser.stdio[3];
const fromBrowser = browser.stdio[4];

let nextId = 1;
const waiting = new Map();
const listeners = [];
let buffered = "";
fromBrowser.on("data", (chunk) => {
    buffered += chunk.toString("utf8");
    let end;
    while ((end = buffered.indexOf("\0")) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        if (message.id && waiting.has(message.id)) {
            const { resolve, reject } = waiting.get(message.id);
            waiting.delete(message.id);
            message.error ? reject(new Error(JSON.stringify(message.error))) : resolve(message.result);
        } else if (message.method) {
            for (const listener of listeners) listener(message);
        }
    }
});
function send(method, params = {}, sessionId) {
    const id = nextId++;
    toBrowser.write(JSON.stringify({ id, method, params, sessionId }) + "\0");
    return new Promise((resolve, reject) => waiting.set(id, { resolve, reject }));
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const origin = new URL(url).origin;
const requests = new Map(); // requestId -> {url, start, end, bytes}
let navigationStart = 0;
let loadAt = 0;
let lastActivity = Date.now();

try {
    const { targetId } = await send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
    listeners.push((message) => {
        if (message.sessionId !== sessionId) return;
        const p = message.params;
        if (message.method === "Network.requestWillBeSent" && p.request.url.startsWith(origin)) {
            requests.set(p.requestId, { url: p.request.url, start: p.timestamp, end: 0, bytes: 0 });
            if (!navigationStart) navigationStart = p.timestamp;
            lastActivity = Date.now();
        } else if (message.method === "Network.loadingFinished" && requests.has(p.requestId)) {
            Object.assign(requests.get(p.requestId), { end: p.timestamp, bytes: p.encodedDataLength });
            lastActivity = Date.now();
        } else if (message.method === "Page.loadEventFired") {
            loadAt = p.timestamp;
        }
    });
    await send("Network.enable", {}, sessionId);
    await send("Network.setCacheDisabled", { cacheDisabled: true }, sessionId);
    await send("Page.enable", {}, sessionId);
    await send("Emulation.setDeviceMetricsOverride",
               { width: +width, height: +height, deviceScaleFactor: +scale, mobile: mobile === "1" }, sessionId);
    await send("Page.navigate", { url }, sessionId);
    const deadline = Date.now() + 30000;
    while (Date.now() < deadline && (!loadAt || Date.now() - lastActivity < 1000)) await sleep(100);
    const { data } = await send("Page.captureScreenshot", { format: "png" }, sessionId);
    writeFileSync(shot, Buffer.from(data, "base64"));
    // The end of the page too (its page links), after the figures are taken.
    const counted = [...requests.values()].map((r) => ({ ...r }));
    await send("Runtime.evaluate", { expression: "window.scrollTo(0, document.body.scrollHeight)" }, sessionId);
    await sleep(1500);
    const end = await send("Page.captureScreenshot", { format: "png" }, sessionId);
    writeFileSync(shot.replace(/\.png$/, "-end.png"), Buffer.from(end.data, "base64"));
    requests.clear();
    for (const r of counted) requests.set(r.url + r.start, r);

    const done = [...requests.values()].filter((r) => r.end);
    const bytes = done.reduce((sum, r) => sum + r.bytes, 0);
    const pictures = done.filter((r) => r.url.includes("/pictures/")).length;
    const last = Math.max(...done.map((r) => r.end));
    if (process.env.VERBOSE)
        for (const r of done.sort((a, b) => a.start - b.start))
            console.log(`  ${((r.start - navigationStart) * 1000).toFixed(0).padStart(5)} ms ${String(r.bytes).padStart(8)} ${r.url}`);
    console.log(`${label.padEnd(24)} ${(bytes / 1024).toFixed(1).padStart(8)} KiB  ${String(done.length).padStart(3)} requests ` +
                `(${pictures} pictures)  load ${((loadAt - navigationStart) * 1000).toFixed(0)} ms, ` +
                `last answer ${((last - navigationStart) * 1000).toFixed(0)} ms`);
} finally {
    const exited = new Promise((resolve) => browser.once("exit", resolve));
    toBrowser.write(JSON.stringify({ id: nextId++, method: "Browser.close" }) + "\0");
    await Promise.race([exited, sleep(5000)]);
    if (browser.exitCode === null) {
        browser.kill();
        await Promise.race([exited, sleep(2000)]);
    }
    rmSync(profile, { recursive: true, force: true, maxRetries: 3 });
}
