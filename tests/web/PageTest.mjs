// The browser build played in headless Chromium as a phone would: a landscape touch screen at a
// pixel ratio of 2. The login scene's guest button, Play, a flight flown with touches to its result
// panel, the menu with the new coins, and a reload that keeps the coins and the plane's experience;
// with the embedded backend, then against propwash-server on loopback (CORS for the page's origin,
// the browser's HTTP); and the login with the game's own software canvas presenting the frames.
// Every check reads the page's dump (the headless driver's JSON), never pixels.
//   PROPWASH_SERVER_BINARY=build/propwash-server node tests/web/PageTest.mjs BUILD_WEB_DIR
// (scripts/test-web runs it)
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { loadPuppeteer, launchBrowser, serveBuild, waitReady, dump, label, waitFor, tapButton } from './Page.mjs';

const buildDir = process.argv[2] || 'build-web';
const MONEY = 'Canvas/TopBar/MoneyText';
const RESULTS = 'Canvas/ScoreTable/Window/ResultsText';
const ACCOUNT = 'Canvas/TopBar/AccountButton/Text';
const OFFLINE = 'Canvas/TopBar/OfflineMarker/Text';

const steps = [];
async function step(name, body) {
  const started = Date.now();
  try {
    const result = await body();
    steps.push(`ok   ${name} (${Date.now() - started} ms)`);
    console.log(steps.at(-1));
    return result;
  } catch (error) {
    console.log(`FAIL ${name}: ${error.message}`);
    throw error;
  }
}

async function openPhonePage(browser, url, listen = () => {}) {
  const page = await browser.newPage();
  listen(page);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
  await page.setViewport({ width: 800, height: 450, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.goto(url);
  await waitReady(page);
  return { page, problems };
}

// The login scene comes first; a player who logged in before may pass it on their own.
async function logInAsGuest(page) {
  const first = await waitFor(page, (d) => d.scene === 0 || d.scene === 1, 'the login scene or the menu');
  if (first.scene === 0) {
    await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'OnPlayAsGuestButtonClicked' && !b.blocked), 'the guest button');
    await tapButton(page, 'OnPlayAsGuestButtonClicked');
  }
  const menu = await waitFor(page, (d) => d.scene === 1 && label(d, MONEY) !== undefined, 'the menu');
  // Logged in, not fallen back to offline play.
  await waitFor(page, (d) => label(d, ACCOUNT) === 'Сменить аккаунт' && label(d, OFFLINE) === undefined, 'the menu logged in');
  return menu;
}

// A first start shows what is new; its close button takes the tap.
async function closeChangelog(page) {
  const point = await page.evaluate(() => window.propwash.buttonPoint('OnChangelogEscapeButtonClick', 0));
  if (point) await page.touchscreen.tap(point.x, point.y);
}

// Climbs while a finger is down, sinks when it is lifted, until the traffic ends the flight.
async function flyWithTouches(page) {
  const box = await page.evaluate(() => ({ x: innerWidth * 0.6, y: innerHeight * 0.5 }));
  const deadline = Date.now() + 90000;
  let down = false;
  for (let turn = 0; Date.now() < deadline; ++turn) {
    const snapshot = await dump(page);
    const results = label(snapshot, RESULTS);
    if (results !== undefined && results.startsWith('Очки: ')) {
      if (down) await page.touchscreen.touchEnd();
      return snapshot;
    }
    if (down) await page.touchscreen.touchEnd(); else await page.touchscreen.touchStart(box.x, box.y);
    down = !down;
    await new Promise((resolve) => setTimeout(resolve, down ? 700 : 1500));
  }
  throw new Error('the flight did not end within 90 s');
}

// One player's story on a fresh browser profile, against the backend the address names.
async function playAsPhone(puppeteer, url, prefix) {
  const browser = await launchBrowser(puppeteer);
  try {
    const { page, problems } = await step(`${prefix}the page loads and shows the login scene`, async () => {
      const opened = await openPhonePage(browser, url);
      const first = await waitFor(opened.page, (d) => d.scene === 0, 'the login scene');
      assert.ok(first.buttons.some((b) => b.handler === 'OnPlayAsGuestButtonClicked'), 'the guest button is shown');
      return opened;
    });

    await step(`${prefix}the canvas fills the screen at the pixel ratio, and the page does not scroll`, async () => {
      const geometry = await page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const rect = canvas.getBoundingClientRect();
        return { width: canvas.width, height: canvas.height, cssWidth: rect.width, cssHeight: rect.height,
          scroll: document.scrollingElement.scrollHeight, inner: innerHeight };
      });
      assert.deepEqual([geometry.cssWidth, geometry.cssHeight], [800, 450]);
      assert.deepEqual([geometry.width, geometry.height], [1600, 900]);
      assert.ok(geometry.scroll <= geometry.inner, 'nothing to scroll');
    });

    const menu = await step(`${prefix}the guest button opens the menu`, () => logInAsGuest(page));
    const coinsBefore = label(menu, MONEY);

    await step(`${prefix}Play starts a flight`, async () => {
      await closeChangelog(page);
      await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'OnPlayButtonClick' && !b.blocked), 'an unblocked Play button');
      await tapButton(page, 'OnPlayButtonClick');
      await waitFor(page, (d) => d.scene === 2, 'the flight');
    });

    await step(`${prefix}a flight flown with touches reaches the result panel`, () => flyWithTouches(page));

    const saved = await step(`${prefix}back in the menu, the coins have grown by the flight`, async () => {
      await tapButton(page, 'ToMenu');
      const back = await waitFor(page, (d) => d.scene === 1 && label(d, MONEY) !== undefined, 'the menu');
      const money = await page.evaluate(() => window.propwash.prefs('money', 'float'));
      const plane = await page.evaluate(() => window.propwash.prefs('idPlayerPlane', 'int'));
      const experience = await page.evaluate((id) => window.propwash.prefs(`experience${id}`, 'float'), plane.value);
      assert.ok(money.value > 0, `money saved: ${JSON.stringify(money)}`);
      assert.ok(experience.value > 0, `experience saved: ${JSON.stringify(experience)}`);
      assert.notEqual(label(back, MONEY), coinsBefore, 'the shown coins changed');
      return { coins: label(back, MONEY), money: money.value, experienceKey: `experience${plane.value}`, experience: experience.value };
    });

    await step(`${prefix}a reload keeps the coins and the plane's experience`, async () => {
      await page.waitForFunction(() => window.propwash.saved(), { timeout: 5000, polling: 20 });
      await page.reload();
      await waitReady(page);
      await logInAsGuest(page);
      await waitFor(page, (d) => d.scene === 1 && label(d, MONEY) === saved.coins, `the menu showing ${saved.coins} coins`);
      const money = await page.evaluate(() => window.propwash.prefs('money', 'float'));
      const experience = await page.evaluate((key) => window.propwash.prefs(key, 'float'), saved.experienceKey);
      assert.equal(money.value, saved.money);
      assert.equal(experience.value, saved.experience);
    });

    assert.deepEqual(problems.filter((p) => !/ScriptProcessorNode/.test(p)), [], 'no page errors');
  } finally {
    await browser.close();
  }
}

// The average red, green and blue of a screenshot, decoded by the browser itself.
function averageColour(page, png) {
  return page.evaluate(async (base64) => {
    const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
    const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const sum = [0, 0, 0];
    for (let i = 0; i < data.length; i += 4) for (let c = 0; c < 3; ++c) sum[c] += data[i + c];
    return sum.map((channel) => channel / (data.length / 4));
  }, Buffer.from(png).toString('base64'));
}

// The game's own software canvas (?renderer=software) presents the frames too, in the colours the
// GPU path shows, and a tap still lands on the button under the finger at the pixel ratio of 2.
async function playSoftwareCanvas(puppeteer, url, gpuUrl) {
  const browser = await launchBrowser(puppeteer);
  try {
    const log = [];
    const { page, problems } = await step('software canvas: the page loads and shows the login scene', async () => {
      const opened = await openPhonePage(browser, url, (page) => page.on('console', (message) => log.push(message.text())));
      await waitFor(opened.page, (d) => d.scene === 0, 'the login scene');
      assert.ok(log.some((line) => line.includes('drawing with software')), `drawn with the software canvas: ${log.join(' | ')}`);
      return opened;
    });
    await step('software canvas: the login scene in the colours of the GPU path', async () => {
      const gpu = await openPhonePage(browser, gpuUrl);
      await waitFor(gpu.page, (d) => d.scene === 0, 'the login scene drawn by the GPU path');
      const [software, reference] = [await averageColour(page, await page.screenshot()),
        await averageColour(gpu.page, await gpu.page.screenshot())];
      await gpu.page.close();
      // Red and blue swapped move the sky's average by far more than this.
      software.forEach((channel, c) => assert.ok(Math.abs(channel - reference[c]) < 8,
        `average colour ${software.map(Math.round)} drawn in software, ${reference.map(Math.round)} by the GPU`));
    });
    await step('software canvas: the guest button opens the menu', () => logInAsGuest(page));
    assert.deepEqual(problems.filter((p) => !/ScriptProcessorNode/.test(p)), [], 'no page errors');
  } finally {
    await browser.close();
  }
}

// ---- The phone's gestures, its lifecycle, the canvas's pixel ratio and the dump's sizes ----------
// A current phone: 844×390 CSS pixels at a pixel ratio of 3, touch. The collection dragged by a
// finger scrolls (and a card under it is not pressed), the wheel scrolls it, the dump's hit boxes and
// font sizes are CSS pixels, the canvas holds a ratio between 1 and the device's, and a flight pauses
// while the tab is hidden or the phone is held upright, and stays paused when it comes back.
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const CARDS = 'Canvas/AviatecaPanel/Window/Cards/Grid/';

function shownCards(snapshot) {
  return snapshot.images.map((i) => i.path)
    .filter((path) => path.startsWith(CARDS) && !path.slice(CARDS.length).includes('/')).sort();
}

function pausePanelShown(snapshot) {
  return snapshot.buttons.some((b) => b.handler === 'ClosePausePanel' && !b.blocked);
}

// Emulates the tab going to the background and back: what the browser does when the player
// switches apps (a headless tab is never hidden on its own).
async function hideTabFor(page, milliseconds) {
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await new Promise((resolve) => setTimeout(resolve, milliseconds));
  await page.evaluate(() => {
    delete document.hidden;
    delete document.visibilityState;
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

async function canvasGeometry(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const rect = canvas.getBoundingClientRect();
    return { width: canvas.width, height: canvas.height, cssWidth: rect.width, cssHeight: rect.height,
      ratio: Module._propwash_pixel_ratio(-1) };
  });
}

async function playPhoneGestures(puppeteer, url) {
  const browser = await launchBrowser(puppeteer);
  try {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
    await page.setViewport(PHONE);
    await page.goto(url);
    await waitReady(page);
    await step('phone: the canvas holds a pixel ratio between 1 and the device\'s', async () => {
      const geometry = await canvasGeometry(page);
      assert.deepEqual([geometry.cssWidth, geometry.cssHeight], [844, 390]);
      assert.ok(geometry.ratio >= 1 && geometry.ratio <= 3, `ratio ${geometry.ratio}`);
      assert.deepEqual([geometry.width, geometry.height],
        [Math.floor(844 * geometry.ratio), Math.floor(390 * geometry.ratio)]);
    });
    await logInAsGuest(page);
    await closeChangelog(page);

    await step('phone: the dump gives hit boxes and font sizes in CSS pixels, whatever the ratio', async () => {
      const sizes = [];
      for (const ratio of [1.5, 3]) {
        await page.evaluate((r) => Module._propwash_pixel_ratio(r), ratio);
        await waitFor(page, () => true, 'a frame');
        await new Promise((resolve) => setTimeout(resolve, 200));
        const geometry = await canvasGeometry(page);
        assert.equal(geometry.width, Math.floor(844 * ratio), `the canvas at ratio ${ratio}`);
        const snapshot = await dump(page);
        const play = snapshot.buttons.find((b) => b.handler === 'OnPlayButtonClick');
        const point = await page.evaluate(() => window.propwash.buttonPoint('OnPlayButtonClick', 0));
        const [x, y, w, h] = play.box;
        assert.ok(Math.abs(x + w / 2 - point.x) < 1 && Math.abs(y + h / 2 - point.y) < 1,
          `Play's box ${play.box} is centred on its tap point ${JSON.stringify(point)}`);
        const money = snapshot.labels.find((l) => l.path === MONEY);
        assert.ok(money.fontSize > 0, `a font size: ${money.fontSize}`);
        sizes.push([play.box, money.fontSize]);
      }
      sizes[0][0].forEach((v, i) => assert.ok(Math.abs(v - sizes[1][0][i]) < 0.01, 'the same box in CSS pixels'));
      assert.ok(Math.abs(sizes[0][1] - sizes[1][1]) < 0.01, 'the same font size in CSS pixels');
      await page.evaluate(() => Module._propwash_pixel_ratio(0));
    });

    await step('phone: a finger dragged over the collection scrolls it, the wheel too', async () => {
      await tapButton(page, 'OnAviatecaButtonCLick');
      const top = await waitFor(page, (d) => shownCards(d).length > 0, 'the collection');
      const before = shownCards(top);
      const first = top.images.find((i) => i.path === `${CARDS}CollectionCard[0]`);
      assert.ok(first, 'the first card is shown');
      const start = await page.evaluate(() => ({ x: innerWidth / 2, y: innerHeight * 0.75 }));
      await page.touchscreen.touchStart(start.x, start.y);
      for (let i = 1; i <= 8; ++i) {
        await page.touchscreen.touchMove(start.x, start.y - i * 20);
        await new Promise((resolve) => setTimeout(resolve, 16));
      }
      await page.touchscreen.touchEnd();
      const dragged = await waitFor(page, (d) => !shownCards(d).includes(`${CARDS}CollectionCard[0]`),
        'the first row scrolled out of the collection');
      assert.ok(dragged.buttons.some((b) => b.handler === 'OnAviatecaEscapeButtonClick' && !b.blocked),
        'the collection is still open and nothing else opened');
      assert.notDeepEqual(shownCards(dragged), before);
      await page.mouse.move(start.x, start.y);
      await page.mouse.wheel({ deltaY: -2000 });
      await waitFor(page, (d) => shownCards(d).includes(`${CARDS}CollectionCard[0]`), 'the wheel back at the top');
      await tapButton(page, 'OnAviatecaEscapeButtonClick');
    });

    await step('phone: a hidden tab in a flight shows the pause panel on return, and it stays', async () => {
      await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'OnPlayButtonClick' && !b.blocked), 'Play');
      await tapButton(page, 'OnPlayButtonClick');
      const flying = await waitFor(page, (d) => d.scene === 2 && d.buttons.some((b) => b.handler === 'OnPauseButtonClick'), 'the flight');
      assert.ok(!pausePanelShown(flying), 'flying, not paused');
      await hideTabFor(page, 300);
      await waitFor(page, pausePanelShown, 'the pause panel after the tab came back');
      await new Promise((resolve) => setTimeout(resolve, 1000));
      assert.ok(pausePanelShown(await dump(page)), 'still paused a second later');
    });

    await step('phone: turned upright in a flight, it pauses and stays paused turned back', async () => {
      await tapButton(page, 'ClosePausePanel');
      await waitFor(page, (d) => !pausePanelShown(d), 'the flight resumed');
      await page.setViewport({ ...PHONE, width: PHONE.height, height: PHONE.width });
      await new Promise((resolve) => setTimeout(resolve, 300));
      await page.setViewport(PHONE);
      await waitFor(page, pausePanelShown, 'the pause panel after the turn');
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.ok(pausePanelShown(await dump(page)), 'still paused');
    });

    assert.deepEqual(problems.filter((p) => !/ScriptProcessorNode/.test(p)), [], 'no page errors');
  } finally {
    await browser.close();
  }
}
// ---- end of the phone's gestures and lifecycle -----------------------------------------------------

async function freePort() {
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// propwash-server on loopback, allowing the page's origin, over a fresh database.
async function startBackend(binary, origin) {
  const directory = mkdtempSync(join(tmpdir(), 'propwash-web-server-'));
  const port = await freePort();
  const server = spawn(binary, ['serve', '--listen', `127.0.0.1:${port}`, '--db', join(directory, 'backend.db'),
    '--cors-origin', origin], { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  server.stderr.on('data', (chunk) => { log += chunk; });
  const url = `http://127.0.0.1:${port}`;
  for (const started = Date.now(); ; ) {
    try {
      if ((await fetch(`${url}/health`)).ok) break;
    } catch { /* not listening yet */ }
    if (server.exitCode !== null || Date.now() - started > 15000) throw new Error(`propwash-server did not start: ${log}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return {
    url,
    stop: () => {
      server.kill('SIGTERM');
      rmSync(directory, { recursive: true, force: true });
    },
  };
}

async function main() {
  const puppeteer = loadPuppeteer();
  const { server, origin } = await serveBuild(buildDir);
  try {
    await playAsPhone(puppeteer, `${origin}/?seed=4`, 'embedded backend: ');
    await playSoftwareCanvas(puppeteer, `${origin}/?seed=4&renderer=software`, `${origin}/?seed=4&renderer=gpu`);
    await playPhoneGestures(puppeteer, `${origin}/?seed=4`);
    const binary = process.env.PROPWASH_SERVER_BINARY;
    if (binary && existsSync(binary)) {
      const backend = await startBackend(binary, origin);
      try {
        await playAsPhone(puppeteer, `${origin}/?seed=4&server=${encodeURIComponent(backend.url)}`, 'propwash-server: ');
      } finally {
        backend.stop();
      }
    } else {
      console.log('skipped the propwash-server run: PROPWASH_SERVER_BINARY names no built server');
    }
  } finally {
    server.close();
  }
}

main().then(() => console.log(`browser test: ${steps.length} steps passed`), (error) => {
  console.error(error.stack || error);
  process.exit(1);
});
