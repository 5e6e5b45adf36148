// The browser build measured in headless Chromium (scripts/bench-web runs it):
//   - load: from the start of navigation to the first frame drawn after the page announced itself
//     ready (the login scene taking taps), on a fresh browser profile each time (nothing cached);
//   - size: the bytes the page downloads (gzip, as web/tools/serve.mjs sends them), per file, and
//     what brotli would make of them;
//   - frame rate at 1280×720 (pixel ratio 1) in the menu and in a flight its autopilot flies, for
//     each way a frame reaches the page: SDL's WebGL renderer (?renderer=gpu) and the game's own
//     software canvas (?renderer=software); with the main thread's busy milliseconds per frame.
//   - delivery: cold loads at 844×390, ratio 3, over loopback and two throttled links, a second visit
//     in the same profile (which versioned files came over the network again), the published files'
//     sizes raw, gzip and brotli (the .gz and .br beside them);
//   - the journal of a commit (web/pre.js): what writing the change into localStorage costs in the
//     frame that commits it, for a flight's end and a hangar opening with the embedded backend, and
//     over every commit of that session;
//   node bench/web/PageBench.mjs PAGE_DIR [--label TEXT] [--loads N] [--seconds S] [--json FILE] [--no-delivery]
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, gzipSync, constants as zlib } from 'node:zlib';
import { loadPuppeteer, launchBrowser, serveBuild, waitReady, dump, label, waitFor, tapButton } from '../../tests/web/Page.mjs';

const args = process.argv.slice(2);
function option(name, fallback) {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
}
const buildDir = args[0] && !args[0].startsWith('--') ? args[0] : 'build-web/page';
const runLabel = option('--label', '');
const loads = Number(option('--loads', '5'));
const seconds = Number(option('--seconds', '5'));
const jsonPath = option('--json', '');

const RESULTS = 'Canvas/ScoreTable/Window/ResultsText';
const CANVASES = ['gpu', 'software'];
const SCENES = [
  { name: 'menu', query: 'scene=1&seed=1' },
  { name: 'flight', query: 'scene=2&plane=0&seed=1' },
];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Every animation frame's time, from before the page's own scripts run; `readyFrame` is the time of
// the second animation frame after window.propwashIsReady turned true (the first one ran the game's
// first step, the second shows it on screen).
function recordFrames() {
  window.benchFrames = [];
  window.benchReadyFrame = null;
  let framesSinceReady = -1;
  const tick = (time) => {
    window.benchFrames.push(time);
    if (window.propwashIsReady === true && window.benchReadyFrame === null && ++framesSinceReady === 1) {
      window.benchReadyFrame = performance.now();
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

async function openPage(browser, url, viewport, onPage) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  const log = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    log.push(message.text());
    if (message.type() === 'error') errors.push(message.text());
  });
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(recordFrames);
  if (onPage) await onPage(page);
  await page.goto(url);
  await waitReady(page);
  return { context, page, errors, log };
}

// Loads on fresh profiles; the first one also counts the downloaded bytes per file.
async function measureLoads(browser, origin) {
  const times = [];
  let files = null;
  for (let i = 0; i <= loads; ++i) {
    const received = new Map();
    const { context, page } = await openPage(browser, `${origin}/?seed=1`,
      { width: 800, height: 450, deviceScaleFactor: 2, isMobile: true, hasTouch: true }, async (page) => {
        const cdp = await page.createCDPSession();
        await cdp.send('Network.enable');
        const names = new Map();
        cdp.on('Network.responseReceived', (e) => names.set(e.requestId, new URL(e.response.url).pathname));
        cdp.on('Network.loadingFinished', (e) => received.set(names.get(e.requestId) ?? e.requestId, e.encodedDataLength));
      });
    await page.waitForFunction(() => window.benchReadyFrame !== null, { timeout: 20000, polling: 10 });
    const readyMs = await page.evaluate(() => window.benchReadyFrame);
    const shown = await dump(page);
    if (!shown.buttons.some((b) => b.handler === 'OnPlayAsGuestButtonClicked' && !b.blocked)) {
      throw new Error('the first ready frame shows no guest button to tap');
    }
    // The first load only warms the server's gzip cache.
    if (i > 0) times.push(readyMs);
    if (i === 1) files = Object.fromEntries([...received].filter(([name]) => name.startsWith('/')));
    await context.close();
  }
  return { loadMs: { median: median(times), min: Math.min(...times), max: Math.max(...times), runs: times }, files };
}

// What the build folder's files weigh raw, gzip-compressed (level 6, as served) and brotli'd (11).
function fileSizes() {
  const sizes = {};
  for (const name of readdirSync(buildDir)) {
    if (!/\.(html|js|wasm|data)$/.test(name)) continue;
    const path = join(buildDir, name);
    if (!statSync(path).isFile()) continue;
    const data = readFileSync(path);
    sizes[name] = {
      raw: data.length,
      gzip: gzipSync(data, { level: 6 }).length,
      brotli: brotliCompressSync(data, { params: { [zlib.BROTLI_PARAM_QUALITY]: 11 } }).length,
    };
  }
  return sizes;
}

async function busyMs(cdp) {
  const { metrics } = await cdp.send('Performance.getMetrics');
  return 1000 * metrics.find((m) => m.name === 'TaskDuration').value;
}

// Frames per second over `seconds` after a second to settle; should the autopilot crash, only the
// frames before the result panel count.
async function measureFrameRate(browser, origin, canvas, scene) {
  const { context, page, errors, log } = await openPage(browser, `${origin}/?${scene.query}&renderer=${canvas}`,
    { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  if (scene.name === 'flight' && !(await page.evaluate(() => window.propwash.autopilot(true)))) {
    throw new Error('the flight has no autopilot to fly it');
  }
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const start = await page.evaluate(() => performance.now());
  const busyBefore = await busyMs(cdp);
  let end = start + seconds * 1000;
  let endedEarly = false;
  for (;;) {
    const now = await page.evaluate(() => performance.now());
    if (now >= end) break;
    if (scene.name === 'flight' && label(await dump(page), RESULTS) !== undefined) {
      end = now;
      endedEarly = true;
      break;
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  const busy = (await busyMs(cdp)) - busyBefore;
  const times = await page.evaluate((from, to) => window.benchFrames.filter((t) => t >= from && t < to), start, end);
  const drawnWith = log.map((line) => /drawing with (.*)/.exec(line)).find(Boolean);
  await context.close();
  if (errors.length) throw new Error(`the page reported errors: ${errors.join('; ')}`);
  const span = (end - start) / 1000;
  const gaps = times.slice(1).map((t, i) => t - times[i]);
  return {
    canvas, scene: scene.name, renderer: drawnWith ? drawnWith[1] : 'unknown',
    fps: times.length / span, slowestFrameMs: gaps.length ? Math.max(...gaps) : null,
    busyMsPerFrame: times.length ? busy / times.length : null, seconds: span, endedEarly,
  };
}

// The journal's cost of the commits in a guest's session: login, a flight no one steers to its
// result panel, the menu, a free hangar opening.
async function measureJournal(browser, origin) {
  const { context, page, errors } = await openPage(browser, `${origin}/?seed=1`,
    { width: 1280, height: 720, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  const costs = () => page.evaluate(() => Module.propwashStorage.journalMs.slice());
  const since = async (from) => (await costs()).slice(from);
  await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'OnPlayAsGuestButtonClicked' && !b.blocked), 'the guest button');
  await tapButton(page, 'OnPlayAsGuestButtonClicked');
  await waitFor(page, (d) => d.scene === 1 && d.buttons.some((b) => b.handler === 'OnPlayButtonClick'), 'the menu', 20000);
  const changelog = await page.evaluate(() => window.propwash.buttonPoint('OnChangelogEscapeButtonClick', 0));
  if (changelog) await page.touchscreen.tap(changelog.x, changelog.y);
  await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'OnPlayButtonClick' && !b.blocked), 'Play');
  await tapButton(page, 'OnPlayButtonClick');
  await waitFor(page, (d) => d.scene === 2, 'the flight');
  const beforeEnd = (await costs()).length;
  await waitFor(page, (d) => (label(d, RESULTS) || '').startsWith('Очки: '), 'the result panel', 120000);
  await new Promise((resolve) => setTimeout(resolve, 500));
  const flightEnd = await since(beforeEnd);
  await tapButton(page, 'ToMenu');
  await waitFor(page, (d) => d.scene === 1 && d.buttons.some((b) => b.handler === 'OnShopButtonCLick'), 'the menu');
  await new Promise((resolve) => setTimeout(resolve, 500));
  const gift = await page.evaluate(() => window.propwash.buttonPoint('OpenNewYearGift', 0));
  await tapButton(page, gift ? 'OpenNewYearGift' : 'OnShopButtonCLick');
  await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'StartContainer' && !b.blocked), 'the shop');
  const beforeOpening = (await costs()).length;
  await tapButton(page, 'StartContainer', 0);
  await page.waitForFunction(() => window.propwash.prefs('totalOpens0', 'float').value === 1, { timeout: 10000, polling: 20 });
  await new Promise((resolve) => setTimeout(resolve, 300));
  const opening = await since(beforeOpening);
  const all = await costs();
  await context.close();
  if (errors.length) throw new Error(`the page reported errors: ${errors.join('; ')}`);
  return { flightEndMs: Math.max(...flightEnd), openingMs: Math.max(...opening), medianMs: median(all),
    maxMs: Math.max(...all), commits: all.length };
}

// --- delivery: throttled links, a second visit, the published files' sizes ------------------------

// DevTools-protocol throttling, given as numbers (bits per second and round-trip milliseconds).
const LINKS = [
  { name: '4 Mbps / 100 ms', downBps: 4e6, upBps: 3e6, rttMs: 100 },
  { name: '1.6 Mbps / 150 ms', downBps: 1.6e6, upBps: 0.75e6, rttMs: 150 },
];
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const VERSIONED = /\.[0-9a-f]{12}\.[a-z]+$/;

// What the page's requests cost on the wire, by path, and where each answer came from.
async function watchResponses(page) {
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const seen = new Map();
  const byId = new Map();
  cdp.on('Network.responseReceived', (e) => {
    const entry = { path: new URL(e.response.url).pathname, status: e.response.status,
      fromCache: e.response.fromDiskCache || e.response.fromPrefetchCache || false,
      fromServiceWorker: e.response.fromServiceWorker || false, bytes: 0 };
    byId.set(e.requestId, entry);
    seen.set(`${entry.path}#${e.requestId}`, entry);
  });
  cdp.on('Network.requestServedFromCache', (e) => { if (byId.has(e.requestId)) byId.get(e.requestId).fromCache = true; });
  cdp.on('Network.loadingFinished', (e) => { if (byId.has(e.requestId)) byId.get(e.requestId).bytes = e.encodedDataLength; });
  return { cdp, responses: () => [...seen.values()] };
}

async function throttledLoad(browser, origin, link) {
  let watched = null;
  const { context, page } = await openPage(browser, `${origin}/?seed=1`, PHONE, async (page) => {
    watched = await watchResponses(page);
    if (link) {
      await watched.cdp.send('Network.emulateNetworkConditions', { offline: false, latency: link.rttMs,
        downloadThroughput: link.downBps / 8, uploadThroughput: link.upBps / 8 });
    }
  });
  await page.waitForFunction(() => window.benchReadyFrame !== null, { timeout: 60000, polling: 10 });
  const readyMs = await page.evaluate(() => window.benchReadyFrame);
  const bytes = watched.responses().reduce((sum, r) => sum + r.bytes, 0);
  await context.close();
  return { readyMs, bytes };
}

async function measureLinks(browser, origin) {
  const results = [];
  for (const link of [null, ...LINKS]) {
    const runs = [];
    for (let i = 0; i < Math.max(1, Math.min(loads, 3)); ++i) runs.push(await throttledLoad(browser, origin, link));
    const times = runs.map((r) => r.readyMs);
    results.push({ link: link ? link.name : 'loopback', medianMs: median(times), runs: times, bytes: runs[0].bytes });
  }
  return results;
}

// A first visit, the service worker settled, then the page opened again in the same profile: which
// versioned files came over the network the second time (none should).
async function measureSecondVisit(browser, origin) {
  const context = await browser.createBrowserContext();
  const first = await context.newPage();
  await first.setViewport(PHONE);
  await first.goto(`${origin}/?seed=1`);
  await waitReady(first);
  await first.waitForFunction(async () => navigator.serviceWorker && (await navigator.serviceWorker.ready).active?.state === 'activated',
    { timeout: 20000, polling: 100 });
  await first.close();
  const second = await context.newPage();
  await second.setViewport(PHONE);
  await second.evaluateOnNewDocument(recordFrames);
  const watched = await watchResponses(second);
  await second.goto(`${origin}/?seed=1`);
  await second.waitForFunction(() => window.benchReadyFrame !== null, { timeout: 20000, polling: 10 });
  const readyMs = await second.evaluate(() => window.benchReadyFrame);
  const responses = watched.responses();
  await context.close();
  const versioned = responses.filter((r) => VERSIONED.test(r.path));
  const fromNetwork = versioned.filter((r) => !r.fromCache && !r.fromServiceWorker);
  return { readyMs, versioned: versioned.length, downloadedAgain: fromNetwork.map((r) => r.path),
    networkBytes: responses.filter((r) => !r.fromCache && !r.fromServiceWorker).reduce((sum, r) => sum + r.bytes, 0) };
}

// The published folder's files: raw, and the .gz and .br beside them.
function publishedSizes() {
  const sizes = {};
  const size = (path) => { try { return statSync(path).size; } catch { return null; } };
  for (const name of readdirSync(buildDir)) {
    if (/\.(br|gz)$/.test(name)) continue;
    const path = join(buildDir, name);
    sizes[name] = { raw: size(path), gzip: size(`${path}.gz`), brotli: size(`${path}.br`) };
  }
  return sizes;
}

function printDelivery(delivery) {
  const kb = (n) => (n === null ? '-' : `${(n / 1024).toFixed(0)} KB`);
  for (const l of delivery.links) {
    console.log(`  cold load, ${l.link}: median ${l.medianMs.toFixed(0)} ms (${l.runs.map((t) => t.toFixed(0)).join(', ')}), ${(l.bytes / 1e6).toFixed(2)} MB on the wire`);
  }
  const s = delivery.secondVisit;
  console.log(`  second visit: ${s.readyMs.toFixed(0)} ms, ${s.versioned} versioned files, downloaded again: ${s.downloadedAgain.length ? s.downloadedAgain.join(', ') : 'none'}, ${kb(s.networkBytes)} over the network`);
  const total = (key) => Object.values(delivery.sizes).reduce((a, f) => a + (f[key] ?? f.raw), 0);
  console.log(`  published: raw ${(total('raw') / 1e6).toFixed(2)} MB, brotli ${(total('brotli') / 1e6).toFixed(2)} MB (PNG as they are)`);
  for (const [name, f] of Object.entries(delivery.sizes)) console.log(`    ${name.padEnd(36)} ${kb(f.raw).padStart(8)} ${kb(f.gzip).padStart(8)} gzip ${kb(f.brotli).padStart(8)} br`);
}

async function measureDelivery(browser, origin) {
  return { links: await measureLinks(browser, origin), secondVisit: await measureSecondVisit(browser, origin), sizes: publishedSizes() };
}

function printReport(report) {
  const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
  console.log(`browser benchmark${runLabel ? ` (${runLabel})` : ''}: ${report.cpus} CPUs usable`);
  const load = report.load.loadMs;
  console.log(`  load to the first interactive frame: median ${load.median.toFixed(0)} ms (${load.min.toFixed(0)}-${load.max.toFixed(0)} ms over ${load.runs.length} fresh profiles)`);
  const downloaded = Object.values(report.load.files).reduce((a, b) => a + b, 0);
  console.log(`  downloaded: ${(downloaded / 1e6).toFixed(2)} MB (${Object.entries(report.load.files).map(([n, b]) => `${n} ${kb(b)}`).join(', ')})`);
  const total = (key) => Object.values(report.sizes).reduce((a, s) => a + s[key], 0);
  console.log(`  build folder: raw ${(total('raw') / 1e6).toFixed(2)} MB, gzip ${(total('gzip') / 1e6).toFixed(2)} MB, brotli ${(total('brotli') / 1e6).toFixed(2)} MB`);
  const j = report.journal;
  console.log(`  journal of a commit: flight's end ${j.flightEndMs.toFixed(2)} ms, hangar opening ${j.openingMs.toFixed(2)} ms; median ${j.medianMs.toFixed(2)} ms, slowest ${j.maxMs.toFixed(2)} ms over ${j.commits} journaled commits`);
  for (const r of report.frames) {
    console.log(`  ${r.scene.padEnd(6)} ${r.canvas.padEnd(8)} (${r.renderer}): ${r.fps.toFixed(1)} fps, main thread ${r.busyMsPerFrame.toFixed(1)} ms/frame, slowest frame ${r.slowestFrameMs?.toFixed(0)} ms${r.endedEarly ? `, flight ended after ${r.seconds.toFixed(1)} s` : ''}`);
  }
}

async function main() {
  const puppeteer = loadPuppeteer();
  const { server, origin } = await serveBuild(buildDir);
  const browser = await launchBrowser(puppeteer);
  try {
    const { availableParallelism } = await import('node:os');
    const report = { label: runLabel, cpus: availableParallelism(), load: await measureLoads(browser, origin), sizes: fileSizes(),
      journal: await measureJournal(browser, origin), frames: [] };
    if (!process.argv.includes('--no-delivery')) report.delivery = await measureDelivery(browser, origin);
    for (const scene of SCENES) {
      for (const canvas of CANVASES) report.frames.push(await measureFrameRate(browser, origin, canvas, scene));
    }
    printReport(report);
    if (report.delivery) printDelivery(report.delivery);
    if (jsonPath) writeFileSync(jsonPath, JSON.stringify(report, null, 2));
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
