// The page's frames while it talks to propwash-server over a slow network (scripts/bench-web
// --network runs it): the server behind tests/web/DelayProxy.mjs adding 300 ms each way, then 0 ms,
// and a player's round: a guest login, 30 s idle in the menu, Play → a crash → «В меню», the shop and
// the tasks panel; last the proxy stops answering and the time to «Офлайн» is taken. For each part:
// the longest frame (the gap between two animation frames) and the frames over 50 ms.
//   node bench/web/NetworkBench.mjs BUILD_WEB_DIR --server PATH [--delays 300,0] [--idle S] [--json FILE]
import { writeFileSync } from 'node:fs';
import { loadPuppeteer, launchBrowser, serveBuild, waitReady, waitFor, label, tapButton, recordFramesAndFetches } from '../../tests/web/Page.mjs';
import { startBackend } from '../../tests/web/Backend.mjs';
import { startDelayProxy } from '../../tests/web/DelayProxy.mjs';

const args = process.argv.slice(2);
function option(name, fallback) {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
}
const buildDir = args[0] && !args[0].startsWith('--') ? args[0] : 'build-web';
const serverBinary = option('--server', process.env.PROPWASH_SERVER_BINARY || 'build/propwash-server');
const delays = option('--delays', '300,0').split(',').map(Number);
const idleSeconds = Number(option('--idle', '30'));
const jsonPath = option('--json', '');
const runLabel = option('--label', '');

const MONEY = 'Canvas/TopBar/MoneyText';
const ACCOUNT = 'Canvas/TopBar/AccountButton/Text';
const OFFLINE = 'Canvas/TopBar/OfflineMarker/Text';
const RESULTS = 'Canvas/ScoreTable/Window/ResultsText';
const SLOW_FRAME_MS = 50;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const now = (page) => page.evaluate(() => performance.now());

function frameFigures(frames, from, to) {
  const inside = frames.filter((t) => t >= from && t <= to);
  const gaps = inside.slice(1).map((t, i) => t - inside[i]);
  return { seconds: (to - from) / 1000, frames: inside.length, longestMs: gaps.length ? Math.max(...gaps) : null,
    over50: gaps.filter((g) => g > SLOW_FRAME_MS).length };
}

async function tapWhenShown(page, handler, timeout = 30000) {
  await waitFor(page, (d) => d.buttons.some((b) => b.handler === handler && !b.blocked), `the ${handler} button`, timeout);
  await tapButton(page, handler);
}

async function playRound(browser, origin, proxy, delay) {
  proxy.setDelay(delay);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 800, height: 450, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.evaluateOnNewDocument(recordFramesAndFetches);
  await page.goto(`${origin}/?seed=4&server=${encodeURIComponent(proxy.url)}`);
  await waitReady(page);
  const parts = [];
  const part = async (name, body) => {
    const from = await now(page);
    const extra = await body();
    const to = await now(page);
    parts.push({ name, from, to, ...extra });
  };
  await part('guest login', async () => {
    await tapWhenShown(page, 'OnPlayAsGuestButtonClicked');
    await waitFor(page, (d) => d.scene === 1 && label(d, ACCOUNT) === 'Сменить аккаунт' && label(d, OFFLINE) === undefined,
      'the menu logged in', 60000);
  });
  const changelog = await page.evaluate(() => window.propwash.buttonPoint('OnChangelogEscapeButtonClick', 0));
  if (changelog) await page.touchscreen.tap(changelog.x, changelog.y);
  await part(`${idleSeconds} s idle in the menu`, () => sleep(idleSeconds * 1000));
  await part('Play → crash → «В меню»', async () => {
    await tapWhenShown(page, 'OnPlayButtonClick');
    await waitFor(page, (d) => d.scene === 2, 'the flight');
    await waitFor(page, (d) => label(d, RESULTS) !== undefined, 'the crash', 120000);
    await tapWhenShown(page, 'ToMenu');
    await waitFor(page, (d) => d.scene === 1 && label(d, MONEY) !== undefined, 'the menu');
    await sleep(2000);
  });
  await part('the shop', async () => {
    // While the winter hangar's free opening waits, the menu opens with the gift window, whose button
    // opens the shop.
    const gift = await page.evaluate(() => window.propwash.buttonPoint('OpenNewYearGift', 0));
    await tapWhenShown(page, gift ? 'OpenNewYearGift' : 'OnShopButtonCLick');
    await sleep(3000);
    await tapWhenShown(page, 'OnShopEscapeButtonClick');
    await sleep(1000);
  });
  await part('the tasks panel', async () => {
    await tapWhenShown(page, 'OnTasksButtonCLick');
    await sleep(3000);
    await tapWhenShown(page, 'OnTasksEscapeButtonClick');
    await sleep(1000);
  });
  await part('a server that never answers, to «Офлайн»', async () => {
    proxy.setSilent(true);
    const cut = await now(page);
    await waitFor(page, (d) => label(d, OFFLINE) !== undefined, 'the offline marker', 60000);
    const shown = await now(page);
    // The marker waits for the next call (a save comes every 13 s), then for that call's deadline.
    const first = await page.evaluate((prefix, from) => window.pageFetches.find((f) => f.url.startsWith(prefix) && f.start >= from),
      proxy.url, cut);
    return { offlineAfterMs: shown, offlineAfterCallMs: first ? shown - first.start : null };
  });
  proxy.setSilent(false);
  const frames = await page.evaluate(() => window.pageFrames);
  const calls = await page.evaluate((prefix) => window.pageFetches.filter((f) => f.url.startsWith(prefix)).length, proxy.url);
  await context.close();
  return {
    delayMs: delay, calls,
    parts: parts.map((p) => ({ name: p.name, ...frameFigures(frames, p.from, p.to),
      ...(p.offlineAfterMs ? { offlineAfterMs: p.offlineAfterMs - p.from, offlineAfterCallMs: p.offlineAfterCallMs } : {}) })),
  };
}

function printRound(round) {
  console.log(`  ${round.delayMs} ms added each way (${round.calls} backend calls):`);
  for (const p of round.parts) {
    console.log(`    ${p.name.padEnd(42)} ${p.seconds.toFixed(1).padStart(5)} s, ${String(p.frames).padStart(5)} frames, longest ${p.longestMs?.toFixed(0).padStart(4)} ms, over 50 ms: ${p.over50}${p.offlineAfterMs ? `, «Офлайн» ${(p.offlineAfterMs / 1000).toFixed(1)} s after the cut, ${(p.offlineAfterCallMs / 1000).toFixed(1)} s after the first call it left unanswered` : ''}`);
  }
}

async function main() {
  const puppeteer = loadPuppeteer();
  const { server, origin } = await serveBuild(buildDir);
  const backend = await startBackend(serverBinary, origin);
  const proxy = await startDelayProxy({ targetPort: backend.port });
  const browser = await launchBrowser(puppeteer);
  try {
    const { availableParallelism } = await import('node:os');
    console.log(`network benchmark${runLabel ? ` (${runLabel})` : ''}: ${availableParallelism()} CPUs usable`);
    const rounds = [];
    for (const delay of delays) {
      rounds.push(await playRound(browser, origin, proxy, delay));
      printRound(rounds.at(-1));
    }
    if (jsonPath) writeFileSync(jsonPath, JSON.stringify(rounds, null, 2));
  } finally {
    await browser.close();
    await proxy.close();
    backend.stop();
    server.close();
  }
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
