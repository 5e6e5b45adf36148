// The page's frame rate at each canvas pixel ratio, in headless Chromium (scripts/bench-web --ratios
// runs it): a phone of 844×390 CSS pixels at a device ratio of 3, SDL's WebGL renderer (drawn on the
// CPU by SwiftShader here), the menu and a flight its autopilot flies, with the canvas pinned at
// ratios 1, 1.5 and 2 (Module._propwash_pixel_ratio), then left to choose its own ratio from the frame
// rate: the ratio it settles on and the frame rate there.
//   node bench/web/RatioBench.mjs BUILD_WEB_DIR [--label TEXT] [--seconds S] [--settle S]
import { loadPuppeteer, launchBrowser, serveBuild, waitReady, dump, label } from '../../tests/web/Page.mjs';

const args = process.argv.slice(2);
function option(name, fallback) {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
}
const buildDir = args[0] && !args[0].startsWith('--') ? args[0] : 'build-web';
const runLabel = option('--label', '');
const seconds = Number(option('--seconds', '5'));
const settleSeconds = Number(option('--settle', '15'));

const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const RESULTS = 'Canvas/ScoreTable/Window/ResultsText';
const SCENES = [
  { name: 'menu', query: 'scene=1&seed=1' },
  { name: 'flight', query: 'scene=2&plane=0&seed=1' },
];
const RATIOS = [1, 1.5, 2];

function recordFrames() {
  window.benchFrames = [];
  const tick = (time) => {
    window.benchFrames.push(time);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function openScene(browser, origin, scene) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewport(PHONE);
  await page.evaluateOnNewDocument(recordFrames);
  await page.goto(`${origin}/?${scene.query}&renderer=gpu`);
  await waitReady(page);
  if (scene.name === 'flight' && !(await page.evaluate(() => window.propwash.autopilot(true)))) {
    throw new Error('the flight has no autopilot to fly it');
  }
  return { context, page, errors };
}

// Frames a second over the next `span` seconds (a flight that ends early counts until its result).
async function frameRate(page, scene, span) {
  const start = await page.evaluate(() => performance.now());
  let end = start + span * 1000;
  for (;;) {
    const now = await page.evaluate(() => performance.now());
    if (now >= end) break;
    if (scene.name === 'flight' && label(await dump(page), RESULTS) !== undefined) {
      end = now;
      break;
    }
    await sleep(200);
  }
  const frames = await page.evaluate((from, to) => window.benchFrames.filter((t) => t >= from && t < to).length, start, end);
  return { fps: frames / ((end - start) / 1000), seconds: (end - start) / 1000 };
}

async function canvasSize(page) {
  return page.evaluate(() => `${Module.canvas.width}×${Module.canvas.height}`);
}

async function measurePinned(browser, origin, scene, ratio) {
  const { context, page, errors } = await openScene(browser, origin, scene);
  await page.evaluate((r) => Module._propwash_pixel_ratio(r), ratio);
  await sleep(1000);
  const rate = await frameRate(page, scene, seconds);
  const size = await canvasSize(page);
  await context.close();
  if (errors.length) throw new Error(`the page reported errors: ${errors.join('; ')}`);
  return { scene: scene.name, ratio, size, ...rate };
}

// Left to itself from the start: the ratio it holds after `settleSeconds`, and the rate there.
async function measureAdaptive(browser, origin, scene) {
  const { context, page, errors } = await openScene(browser, origin, scene);
  const path = [];
  const started = Date.now();
  while (Date.now() - started < settleSeconds * 1000) {
    const ratio = await page.evaluate(() => Module._propwash_pixel_ratio(-1));
    if (path.at(-1) !== ratio) path.push(ratio);
    await sleep(250);
  }
  const rate = await frameRate(page, scene, seconds);
  const ratio = await page.evaluate(() => Module._propwash_pixel_ratio(-1));
  const size = await canvasSize(page);
  await context.close();
  if (errors.length) throw new Error(`the page reported errors: ${errors.join('; ')}`);
  return { scene: scene.name, ratio, size, path, ...rate };
}

async function main() {
  const puppeteer = loadPuppeteer();
  const { server, origin } = await serveBuild(buildDir);
  const browser = await launchBrowser(puppeteer);
  try {
    console.log(`pixel ratios${runLabel ? ` (${runLabel})` : ''}: ${PHONE.width}×${PHONE.height} CSS px at device ratio ${PHONE.deviceScaleFactor}, WebGL`);
    for (const scene of SCENES) {
      for (const ratio of RATIOS) {
        const r = await measurePinned(browser, origin, scene, ratio);
        console.log(`  ${r.scene.padEnd(6)} ratio ${String(r.ratio).padEnd(4)} (${r.size}): ${r.fps.toFixed(1)} fps over ${r.seconds.toFixed(1)} s`);
      }
      const a = await measureAdaptive(browser, origin, scene);
      console.log(`  ${a.scene.padEnd(6)} adaptive: settled at ${a.ratio} (${a.size}; went ${a.path.join(' → ')}): ${a.fps.toFixed(1)} fps over ${a.seconds.toFixed(1)} s`);
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
