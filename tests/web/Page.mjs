// Helpers for driving the browser build in headless Chromium: the browser, the served folder, and
// the page's hooks (window.propwash). Shared by the browser test and the browser benchmark.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer } from '../../web/tools/serve.mjs';

// puppeteer-core comes from npm into the cache (scripts/test-web), never into the source tree.
export function loadPuppeteer() {
  const modules = process.env.PROPWASH_NODE_MODULES;
  if (!modules) throw new Error('PROPWASH_NODE_MODULES is not set (scripts/test-web sets it)');
  return createRequire(join(modules, 'noop.js'))('puppeteer-core');
}

export function chromiumPath() {
  if (process.env.PROPWASH_CHROMIUM) return process.env.PROPWASH_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch { /* not on PATH */ }
  }
  throw new Error('no chromium on PATH; set PROPWASH_CHROMIUM');
}

export async function launchBrowser(puppeteer, extraArgs = []) {
  const profile = mkdtempSync(join(tmpdir(), 'propwash-chromium-'));
  const args = ['--headless=new', '--no-first-run', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--autoplay-policy=user-gesture-required',
    `--user-data-dir=${profile}`, ...extraArgs];
  // Chromium refuses its sandbox to root; everyone else keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args, ignoreDefaultArgs: ['--headless'] });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

export async function serveBuild(dir) {
  const server = await startServer({ dir, host: '127.0.0.1', port: 0 });
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

export async function waitReady(page, timeout = 20000) {
  await page.waitForFunction(() => window.propwash && window.propwash.dump && window.propwashIsReady === true,
    { timeout, polling: 50 });
}

export function dump(page) {
  return page.evaluate(() => window.propwash.dump());
}

export function label(snapshot, path) {
  const found = snapshot.labels.find((l) => l.path === path);
  return found ? found.text : undefined;
}

export async function waitFor(page, predicate, what, timeout = 10000) {
  const started = Date.now();
  for (;;) {
    const snapshot = await dump(page);
    if (predicate(snapshot)) return snapshot;
    if (Date.now() - started > timeout) throw new Error(`timed out waiting for ${what}; the page shows ${JSON.stringify(snapshot).slice(0, 2000)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Presses a button as a player would: a touch at its centre.
export async function tapButton(page, handler, index = 0) {
  const point = await page.evaluate((h, i) => window.propwash.buttonPoint(h, i), handler, index);
  if (!point) throw new Error(`no visible button bound to ${handler} [${index}]; the page shows ${JSON.stringify(await dump(page)).slice(0, 2000)}`);
  await page.touchscreen.tap(point.x, point.y);
}

// Run in the page before its own scripts (page.evaluateOnNewDocument): the time of every animation
// frame the page draws, and the start and end of every fetch, so a test sees whether frames went on
// while the page waited for the network. A page stuck in a synchronous request draws none.
export function recordFramesAndFetches() {
  window.pageFrames = [];
  window.pageFetches = [];
  const tick = () => {
    window.pageFrames.push(performance.now());
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  const originalFetch = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const record = { url: String(input), start: performance.now(), end: null, status: null };
    window.pageFetches.push(record);
    const answer = originalFetch(input, init);
    answer.then((response) => { record.end = performance.now(); record.status = response.status; },
      () => { record.end = performance.now(); record.status = 0; });
    return answer;
  };
}

// The page's fetches to `origin`, each with the frames drawn while it was on its way.
export function backendCalls(page, origin) {
  return page.evaluate((prefix) => window.pageFetches.filter((f) => f.url.startsWith(prefix)).map((f) => ({
    ...f,
    route: f.url.slice(prefix.length),
    framesDuring: f.end === null ? null : window.pageFrames.filter((t) => t > f.start && t < f.end).length,
  })), origin);
}

// The longest gap between two frames drawn after `since` (performance.now() of the page).
export function longestFrameGapSince(page, since) {
  return page.evaluate((from) => {
    const frames = window.pageFrames.filter((t) => t >= from);
    let longest = 0;
    for (let i = 1; i < frames.length; ++i) longest = Math.max(longest, frames[i] - frames[i - 1]);
    return { longest, frames: frames.length };
  }, since);
}
