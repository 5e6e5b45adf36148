// The browser build played in headless Chromium as a phone would: a landscape touch screen at a
// pixel ratio of 2. The login scene's guest button, Play, a flight flown with touches to its result
// panel, the menu with the new coins, and a reload that keeps the coins and the plane's experience;
// with the embedded backend, then against propwash-server on loopback (CORS for the page's origin,
// the browser's HTTP); the login with the game's own software canvas presenting the frames; the
// page as an installed app: its served headers, manifest and service worker, an offline reload,
// and a new build taken on the next visit; and against propwash-server behind a proxy that adds
// 300 ms each way, then never answers.
// Every check reads the page's dump (the headless driver's JSON), never pixels.
//   PROPWASH_SERVER_BINARY=build/propwash-server node tests/web/PageTest.mjs BUILD_WEB_DIR/page
// (scripts/test-web runs it)
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import { cpSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createConnection, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadPuppeteer, launchBrowser, serveBuild, waitReady, dump, label, waitFor, tapButton,
  recordFramesAndFetches, backendCalls, longestFrameGapSince } from './Page.mjs';
import { startBackend } from './Backend.mjs';
import { startDelayProxy } from './DelayProxy.mjs';
import { startServer } from '../../web/tools/serve.mjs';
import { publish } from '../../web/tools/publish.mjs';

const buildDir = process.argv[2] || 'build-web/page';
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
  await listen(page);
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
      // In a profile of its own: a second tab of one profile waits for the first to close.
      const context = await browser.createBrowserContext();
      const gpu = await openPhonePage(context, gpuUrl);
      await waitFor(gpu.page, (d) => d.scene === 0, 'the login scene drawn by the GPU path');
      const [software, reference] = [await averageColour(page, await page.screenshot()),
        await averageColour(gpu.page, await gpu.page.screenshot())];
      await context.close();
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
      // How far the swipe carries the content depends on how its last move and the release fall into
      // frames (a slow frame that holds both lets it coast on at the finger's speed), so the wheel is
      // turned further than the whole collection is long: back at the top wherever it came to rest.
      // Chromium hands the page deltaY over the device's pixel ratio (3 here), SDL makes a notch of
      // each 100 of those, and a notch scrolls ScrollList::kWheelNotch (120) reference pixels:
      // 30000 is 100 notches, 12000 reference pixels, some 48 rows of cards.
      await page.mouse.move(start.x, start.y);
      await page.mouse.wheel({ deltaY: -30000 });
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

// ---- The compact layout of a short screen ----------------------------------------------------------
// The same phone (844×390 at ratio 3, touch): every button a player can press is at least 44 CSS px
// square and every text at least 12 CSS px, in the login scene, the menu, the shop, the tasks and a
// flight's result panel, as the dump measures them. With PROPWASH_SCREENSHOT_DIR set, each screen
// is also kept there as a picture.
const THUMB = 44;
const SMALLEST_TEXT = 12;

function tooSmall(snapshot) {
  const buttons = snapshot.buttons.filter((b) => !b.blocked && b.box[2] > 0 && b.box[3] > 0)
    .filter((b) => b.box[2] < THUMB - 0.1 || b.box[3] < THUMB - 0.1)  // a tenth: the page's rounding
    .map((b) => `${b.path} ${b.box.map((v) => v.toFixed(1)).join('×')}`);
  const texts = snapshot.labels.filter((l) => l.text !== '' && l.fontSize < SMALLEST_TEXT - 0.1)
    .map((l) => `${l.path} "${l.text}" ${l.fontSize.toFixed(1)}`);
  return [...buttons, ...texts];
}

async function expectThumbSized(page, where) {
  const snapshot = await dump(page);
  assert.ok(snapshot.buttons.some((b) => !b.blocked && b.box[2] > 0), `${where}: a button to press`);
  assert.deepEqual(tooSmall(snapshot), [], `${where}: every button ${THUMB} CSS px, every text ${SMALLEST_TEXT}`);
  const keep = process.env.PROPWASH_SCREENSHOT_DIR;
  if (keep) await page.screenshot({ path: join(keep, `phone-${where}.png`) });
}

async function playCompactLayout(puppeteer, url) {
  const browser = await launchBrowser(puppeteer);
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    await page.goto(url);
    await waitReady(page);
    await step('short screen: the login scene is thumb-sized', async () => {
      await waitFor(page, (d) => d.scene === 0 && d.buttons.some((b) => b.handler === 'OnPlayAsGuestButtonClicked'),
        'the login scene');
      await expectThumbSized(page, 'login');
    });
    await logInAsGuest(page);
    await closeChangelog(page);
    await step('short screen: the menu is thumb-sized', async () => {
      await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'OnPlayButtonClick' && !b.blocked), 'the menu');
      await expectThumbSized(page, 'menu');
    });
    await step('short screen: the shop is thumb-sized', async () => {
      await tapButton(page, 'OnShopButtonCLick');
      await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'OnShopEscapeButtonClick' && !b.blocked), 'the shop');
      await expectThumbSized(page, 'shop');
      await tapButton(page, 'OnShopEscapeButtonClick');
    });
    await step('short screen: the tasks are thumb-sized', async () => {
      await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'OnTasksButtonCLick' && !b.blocked), 'the menu again');
      await tapButton(page, 'OnTasksButtonCLick');
      await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'OnWeekTasksButtonClicked' && !b.blocked), 'the tasks');
      await expectThumbSized(page, 'tasks');
      await tapButton(page, 'OnTasksEscapeButtonClick');
    });
    await step('short screen: a flight\'s result panel is thumb-sized', async () => {
      await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'OnPlayButtonClick' && !b.blocked), 'Play');
      await tapButton(page, 'OnPlayButtonClick');
      await waitFor(page, (d) => d.scene === 2, 'the flight');
      await flyWithTouches(page);
      await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'ToMenu' && !b.blocked), 'the result panel');
      await expectThumbSized(page, 'result');
    });
  } finally {
    await browser.close();
  }
}
// ---- end of the compact layout -------------------------------------------------------------------

// ---- The safe area of a phone with a notch ---------------------------------------------------------
// The same phone in landscape with a notch on the left, rounded corners on the right, a status strip
// above and the home indicator below (each a little wider than the compact layout's own margins, so
// that a layout ignoring them fails), emulated through the DevTools protocol (or, in a Chromium
// without that, by the padding the page reads the insets from): every button of the login scene,
// the menu and a flight's HUD lies inside the inset rectangle, and the background still covers the
// whole screen.
const SAFE_AREA = { left: 59, top: 10, right: 59, bottom: 30 };
const SAFE_RECT = { x: SAFE_AREA.left, y: SAFE_AREA.top, xMax: PHONE.width - SAFE_AREA.right,
  yMax: PHONE.height - SAFE_AREA.bottom };

function outsideSafeArea(snapshot) {
  const slack = 0.1;  // the page's rounding
  return snapshot.buttons.filter((b) => b.box[2] > 0 && b.box[3] > 0)
    .filter(({ box: [x, y, w, h] }) => x < SAFE_RECT.x - slack || y < SAFE_RECT.y - slack ||
      x + w > SAFE_RECT.xMax + slack || y + h > SAFE_RECT.yMax + slack)
    .map((b) => `${b.path} ${b.box.map((v) => v.toFixed(1)).join(',')}`);
}

async function expectInsideSafeArea(page, where, background) {
  const snapshot = await dump(page);
  assert.ok(snapshot.buttons.some((b) => b.box[2] > 0), `${where}: a button`);
  assert.deepEqual(outsideSafeArea(snapshot), [], `${where}: every button inside ${JSON.stringify(SAFE_RECT)}`);
  const image = snapshot.images.find((i) => i.path === background);
  assert.ok(image, `${where}: the background ${background}`);
  image.box.forEach((v, i) => assert.ok(Math.abs(v - [0, 0, PHONE.width, PHONE.height][i]) < 0.1,
    `${where}: the background ${image.box} covers the screen`));
}

async function playSafeArea(puppeteer, url) {
  const browser = await launchBrowser(puppeteer);
  try {
    const page = await browser.newPage();
    await page.setViewport(PHONE);
    const cdp = await page.createCDPSession();
    try {
      await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: SAFE_AREA });
    } catch {
      const { left, top, right, bottom } = SAFE_AREA;
      await page.evaluateOnNewDocument((css) => document.addEventListener('DOMContentLoaded', () => {
        const style = document.createElement('style');
        style.textContent = css;
        document.head.appendChild(style);
      }), `#safe-area-probe { padding: ${top}px ${right}px ${bottom}px ${left}px !important; }`);
    }
    await page.goto(url);
    await waitReady(page);
    await step('safe area: the login scene keeps its buttons inside the insets', async () => {
      await waitFor(page, (d) => d.scene === 0 && d.buttons.some((b) => b.handler === 'OnPlayAsGuestButtonClicked'),
        'the login scene');
      const read = await page.evaluate(() => {
        const style = getComputedStyle(document.getElementById('safe-area-probe'));
        return [style.paddingLeft, style.paddingTop, style.paddingRight, style.paddingBottom];
      });
      const { left, top, right, bottom } = SAFE_AREA;
      assert.deepEqual(read, [left, top, right, bottom].map((v) => `${v}px`), 'the page reads the insets');
      await expectInsideSafeArea(page, 'login', 'Canvas/Background');
    });
    await logInAsGuest(page);
    await closeChangelog(page);
    await step('safe area: the menu keeps its buttons inside the insets, its background on the screen', async () => {
      await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'OnPlayButtonClick' && !b.blocked), 'the menu');
      await expectInsideSafeArea(page, 'menu', 'Canvas/Background');
    });
    await step('safe area: a flight\'s HUD inside the insets', async () => {
      await tapButton(page, 'OnPlayButtonClick');
      await waitFor(page, (d) => d.scene === 2 && d.buttons.some((b) => b.handler === 'OnPauseButtonClick'), 'the flight');
      const snapshot = await dump(page);
      assert.deepEqual(outsideSafeArea(snapshot), [], `flight: every button inside ${JSON.stringify(SAFE_RECT)}`);
    });
  } finally {
    await browser.close();
  }
}
// ---- end of the safe area --------------------------------------------------------------------------

// --- the installed page: headers, manifest, service worker, offline start -------------------------

// The published page's versioned files, as its index.html names them.
async function publishedFiles(origin) {
  const html = await (await fetch(`${origin}/`)).text();
  const files = JSON.parse(/var propwashFiles = (\{.*?\});<\/script>/.exec(html)[1]);
  const linked = [...html.matchAll(/href="([^"]+)"/g)].map((m) => m[1]);
  return { scripts: Object.values(files).map((f) => f.url), linked };
}

// Hashed names are cached for a year and never revalidated; the page and the worker are revalidated
// (ETag, 304 while unchanged); the precompressed files go out as the browser asks.
async function checkServedHeaders(origin) {
  const { scripts, linked } = await publishedFiles(origin);
  assert.equal(scripts.length, 3);
  for (const name of [...scripts, ...linked]) {
    assert.match(name, /\.[0-9a-f]{12}\.[a-z]+$/, `${name} carries its content's hash`);
    const response = await fetch(`${origin}/${name}`, { headers: { 'Accept-Encoding': 'br, gzip' } });
    await response.arrayBuffer();
    assert.equal(response.status, 200, name);
    assert.equal(response.headers.get('cache-control'), 'public, max-age=31536000, immutable', name);
  }
  const wasm = scripts.find((name) => name.endsWith('.wasm'));
  for (const [accept, expected] of [['br, gzip', 'br'], ['gzip', 'gzip'], ['identity', null]]) {
    const response = await fetch(`${origin}/${wasm}`, { headers: { 'Accept-Encoding': accept } });
    await response.arrayBuffer();
    assert.equal(response.headers.get('content-encoding'), expected, `wasm for Accept-Encoding: ${accept}`);
    assert.equal(response.headers.get('content-type'), 'application/wasm');
  }
  for (const path of ['/', '/index.html', '/sw.js']) {
    const first = await fetch(`${origin}${path}`);
    await first.arrayBuffer();
    assert.equal(first.headers.get('cache-control'), 'no-cache', path);
    const etag = first.headers.get('etag');
    assert.ok(etag, `${path} has an ETag`);
    const again = await fetch(`${origin}${path}`, { headers: { 'If-None-Match': etag } });
    assert.equal(again.status, 304, `${path} unchanged is 304`);
  }
  return scripts;
}

// Linking again draws a new data package id into index.js and changes nothing else: published
// again, every versioned file keeps its name, so a returning player downloads none of them again.
function checkRelinkKeepsNames() {
  const built = dirname(buildDir);
  const relinked = mkdtempSync(join(tmpdir(), 'propwash-relinked-'));
  try {
    for (const name of ['index.html', 'index.wasm', 'index.data']) cpSync(join(built, name), join(relinked, name));
    const linked = readFileSync(join(built, 'index.js'), 'utf8');
    const redrawn = linked.replace(/"package_uuid":"[0-9a-f-]{36}"/, `"package_uuid":"${randomUUID()}"`);
    assert.notEqual(redrawn, linked, 'the linked index.js carries a package id');
    writeFileSync(join(relinked, 'index.js'), redrawn);
    const renamed = publish({ built: relinked, icons: join(built, 'icons'), out: join(relinked, 'page'),
      serviceWorkerTemplate: fileURLToPath(new URL('../../web/service-worker.js', import.meta.url)) });
    const published = readdirSync(buildDir).filter((name) => /\.[0-9a-f]{12}\.[a-z]+$/.test(name)).sort();
    assert.deepEqual(Object.values(renamed).sort(), published);
  } finally {
    rmSync(relinked, { recursive: true, force: true });
  }
}

async function checkInstallable(page) {
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, [], `manifest errors: ${JSON.stringify(manifest.errors)}`);
  const parsed = JSON.parse(manifest.data);
  assert.equal(parsed.display, 'fullscreen');
  assert.equal(parsed.orientation, 'landscape');
  const sizes = parsed.icons.map((icon) => `${icon.sizes} ${icon.purpose}`);
  for (const wanted of ['192x192 any', '512x512 any', '512x512 maskable']) assert.ok(sizes.includes(wanted), `icon ${wanted}`);
  for (const icon of parsed.icons) {
    const size = await page.evaluate(async (src) => {
      const bitmap = await createImageBitmap(await (await fetch(src)).blob());
      return `${bitmap.width}x${bitmap.height}`;
    }, icon.src);
    assert.equal(size, icon.sizes, `${icon.src} is the size the manifest says`);
  }
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], `installability errors: ${JSON.stringify(installabilityErrors)}`);
}

// The worker controls the page and keeps exactly the build's files and index.html: a backend call
// and a recovery page asked for through it are not kept.
async function checkServiceWorker(page, origin, scripts) {
  await page.waitForFunction(async () => (await navigator.serviceWorker.ready).active?.state === 'activated'
    && navigator.serviceWorker.controller !== null, { timeout: 15000, polling: 100 });
  const kept = await page.evaluate(async () => {
    await fetch('/v1/health').catch(() => {});
    await fetch('/recover?token=secret').catch(() => {});
    const urls = [];
    for (const name of await caches.keys()) {
      for (const request of await (await caches.open(name)).keys()) urls.push(new URL(request.url).pathname);
    }
    return urls;
  });
  for (const name of scripts) assert.ok(kept.includes(`/${name}`), `${name} kept for offline play`);
  assert.ok(kept.includes('/index.html'), 'index.html kept');
  assert.ok(kept.every((path) => /^\/(index\.html|[^/]+\.[0-9a-f]{12}\.[a-z]+)$/.test(path)), `only versioned files kept: ${kept}`);
}

// A copy of the page as the next build would publish it: another index.html and another worker
// (their precompressed forms gone with the change), the same versioned files.
function nextBuild(dir) {
  const copy = mkdtempSync(join(tmpdir(), 'propwash-next-build-'));
  cpSync(dir, copy, { recursive: true });
  for (const name of ['index.html.br', 'index.html.gz', 'sw.js.br', 'sw.js.gz']) rmSync(join(copy, name));
  const index = join(copy, 'index.html');
  writeFileSync(index, readFileSync(index, 'utf8').replace('<head>', '<head>\n<meta name="propwash-build" content="next">'));
  const version = 'nextbuild000';
  const worker = join(copy, 'sw.js');
  const source = readFileSync(worker, 'utf8');
  assert.match(source, /const PROPWASH_VERSION = "[0-9a-f]{12}";/);
  writeFileSync(worker, source.replace(/const PROPWASH_VERSION = "[0-9a-f]{12}";/, `const PROPWASH_VERSION = "${version}";`));
  return { dir: copy, version };
}

// On a slow link the loading screen counts the bytes as they arrive, up to all of them.
async function checkProgressBar(browser, origin) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 800, height: 450, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await page.evaluateOnNewDocument(() => {
      window.progressSeen = [];
      const sample = () => {
        const bytes = document.getElementById('bytes');
        const bar = document.querySelector('#progress div');
        if (bytes && bar) window.progressSeen.push({ text: bytes.textContent, width: bar.style.width });
        if (!window.propwashIsReady) setTimeout(sample, 20);
      };
      sample();
    });
    const cdp = await page.createCDPSession();
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 50, downloadThroughput: 4e6 / 8, uploadThroughput: 1e6 / 8 });
    await page.goto(`${origin}/?seed=4`);
    await waitReady(page, 60000);
    const seen = await page.evaluate(() => window.progressSeen);
    const texts = [...new Set(seen.map((s) => s.text).filter((t) => t))];
    assert.ok(texts.length >= 5, `the count moved: ${texts.join(' | ')}`);
    const last = /^(\d+,\d) из (\d+,\d) МБ$/.exec(texts.at(-1));
    assert.ok(last && last[1] === last[2], `all bytes counted at the end: ${texts.at(-1)}`);
    const widths = seen.map((s) => parseFloat(s.width)).filter((w) => !Number.isNaN(w));
    assert.ok(widths.every((w, i) => i === 0 || w >= widths[i - 1]), 'the bar never goes back');
    assert.equal(widths.at(-1), 100);
  } finally {
    await context.close();
  }
}

async function playInstalledPage(puppeteer) {
  const { server, origin } = await serveBuild(buildDir);
  const browser = await launchBrowser(puppeteer);
  let serverOpen = true;
  const stopServer = () => {
    if (!serverOpen) return;
    serverOpen = false;
    server.closeAllConnections?.();
    server.close();
  };
  try {
    const scripts = await step('installed page: hashed files cached for good, index.html and sw.js revalidated',
      () => checkServedHeaders(origin));
    await step('installed page: a relink of the same build publishes every versioned file under the same name',
      checkRelinkKeepsNames);
    await step('installed page: a slow link shows the bytes received on a growing bar', () => checkProgressBar(browser, origin));
    const { page, problems } = await step('installed page: the page loads and shows the login scene', async () => {
      const opened = await openPhonePage(browser, `${origin}/?seed=4`);
      await waitFor(opened.page, (d) => d.scene === 0, 'the login scene');
      return opened;
    });
    await step('installed page: Chromium finds the manifest and reports no installability errors', () => checkInstallable(page));
    await step('installed page: the service worker controls the page and keeps only the versioned files',
      () => checkServiceWorker(page, origin, scripts));
    await step('installed page: with the network off and the server gone, a reload reaches the login scene', async () => {
      stopServer();
      assert.equal(await fetch(`${origin}/`).then(() => 'reached', () => 'unreachable'), 'unreachable');
      await page.setOfflineMode(true);
      await page.reload();
      await waitReady(page);
      await waitFor(page, (d) => d.scene === 0 && d.buttons.some((b) => b.handler === 'OnPlayAsGuestButtonClicked'),
        'the login scene offline');
      await page.setOfflineMode(false);
    });
    await step('installed page: the next visit after a new build takes the new version', async () => {
      const next = nextBuild(buildDir);
      const revived = await startServer({ dir: next.dir, host: '127.0.0.1', port: Number(new URL(origin).port) });
      try {
        await page.reload();
        await waitReady(page);
        assert.equal(await page.evaluate(() => document.querySelector('meta[name="propwash-build"]')?.content), 'next');
        await page.waitForFunction(async (name) => {
          const names = await caches.keys();
          return names.length === 1 && names[0] === name;
        }, { timeout: 15000, polling: 100 }, `propwash-${next.version}`);
      } finally {
        revived.closeAllConnections?.();
        revived.close();
        rmSync(next.dir, { recursive: true, force: true });
      }
    });
    // The static server answers the two probes of the backend's paths with 404, as it should.
    const probes = problems.filter((p) => /status of 404/.test(p));
    assert.equal(probes.length, 2, `the two probes, no other missing file: ${problems}`);
    assert.deepEqual(problems.filter((p) => !/ScriptProcessorNode|status of 404/.test(p)), [], 'no page errors');
  } finally {
    await browser.close();
    stopServer();
  }
}

async function freePort() {
  const probe = createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// The last change before a tab goes away: each commit is journaled into localStorage before its
// frame ends, so with IndexedDB never written after the change (held off here, as a tab closed in
// that moment would leave it) the next start still has it. The page closed in the same task that
// saw the result panel, then reopened; a reload in the same task that saw a hangar opening's reveal.
async function keepsTheLastChange(puppeteer, url) {
  const RESULT_PANEL = (d) => d.scene === 2 && (label(d, RESULTS) || '').startsWith('Очки: ');
  const holdIndexedDb = (page) => page.evaluate(() => { Module.propwashStorage.write = function () {}; });
  const browser = await launchBrowser(puppeteer);
  try {
    let { page } = await openPhonePage(browser, url);
    await logInAsGuest(page);
    await closeChangelog(page);
    const atResult = await step('last change: the page closed at once on the result panel', async () => {
      await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'OnPlayButtonClick' && !b.blocked), 'an unblocked Play button');
      await holdIndexedDb(page);
      await tapButton(page, 'OnPlayButtonClick');
      await waitFor(page, (d) => d.scene === 2, 'the flight');
      for (const deadline = Date.now() + 150000; Date.now() < deadline; ) {
        const seen = await page.evaluate(() => ({ dump: window.propwash.dump(), money: window.propwash.prefs('money', 'float'),
          journal: localStorage.getItem('propwash-journal') !== null }));
        if (RESULT_PANEL(seen.dump)) {
          await page.close();
          assert.ok(seen.journal, 'the change is journaled');
          assert.ok(seen.money.value > 0, `coins earned: ${JSON.stringify(seen.money)}`);
          return seen.money.value;
        }
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      throw new Error('the flight did not end within 150 s');
    });
    await step('last change: reopened, the store holds the flight\'s coins and the guest button shows them', async () => {
      ({ page } = await openPhonePage(browser, url));
      // Before the login, which could bring them back from the backend's copy of the record.
      const stored = await page.evaluate(() => window.propwash.prefs('money', 'float'));
      assert.equal(stored.value, atResult, 'the store as the page starts');
      await logInAsGuest(page);
      const money = await page.evaluate(() => window.propwash.prefs('money', 'float'));
      assert.equal(money.value, atResult);
    });
    await step('last change: a journal of the earlier form, the files\' 4 KB blocks, is still applied', async () => {
      // This profile's whole folder as a journal of that form, opened in a fresh profile.
      const earlier = await page.evaluate(() => {
        const storage = Module.propwashStorage;
        const listing = storage.listing();
        const files = {};
        for (const path in listing) {
          const entry = listing[path];
          if (!entry.contents || /-shm$/.test(path)) continue;
          const blocks = {};
          for (let at = 0; at < entry.contents.length; at += storage.blockSize) {
            blocks[at / storage.blockSize] = storage.base64(entry.contents.subarray(at, at + storage.blockSize));
          }
          files[path] = { size: entry.contents.length, mode: entry.mode, blocks };
        }
        return JSON.stringify({ version: 1, files });
      });
      const context = await browser.createBrowserContext();
      try {
        const fresh = await context.newPage();
        await fresh.evaluateOnNewDocument((text) => { localStorage.setItem('propwash-journal', text); }, earlier);
        await fresh.goto(url);
        await waitReady(fresh);
        const money = await fresh.evaluate(() => window.propwash.prefs('money', 'float'));
        assert.equal(money.value, atResult);
      } finally {
        await context.close();
      }
    });
    const afterOpening = await step('last change: a reload at once after a hangar opening', async () => {
      await page.waitForFunction(() => window.propwash.saved(), { timeout: 5000, polling: 20 });
      await holdIndexedDb(page);
      // An online start may offer the winter hangar's gift first; it leads to the shop too.
      const gift = await page.evaluate(() => window.propwash.buttonPoint('OpenNewYearGift', 0));
      await tapButton(page, gift ? 'OpenNewYearGift' : 'OnShopButtonCLick');
      await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'StartContainer' && !b.blocked), 'the shop');
      await tapButton(page, 'StartContainer', 0);
      for (const deadline = Date.now() + 10000; Date.now() < deadline; ) {
        const seen = await page.evaluate(() => ({ opens: window.propwash.prefs('totalOpens0', 'float'),
          money: window.propwash.prefs('money', 'float') }));
        if (seen.opens.value === 1) {
          await page.reload();
          return seen.money.value;
        }
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
      throw new Error('the opening did not happen');
    });
    await step('last change: after the reload the opening is kept', async () => {
      await waitReady(page);
      const stored = await page.evaluate(() => ({ opens: window.propwash.prefs('totalOpens0', 'float'),
        money: window.propwash.prefs('money', 'float') }));
      assert.deepEqual([stored.opens.value, stored.money.value], [1, afterOpening], 'the store as the page starts');
      await logInAsGuest(page);
      const seen = await page.evaluate(() => ({ opens: window.propwash.prefs('totalOpens0', 'float'),
        money: window.propwash.prefs('money', 'float') }));
      assert.equal(seen.opens.value, 1);
      assert.equal(seen.money.value, afterOpening);
    });
    await step('two tabs: a second tab waits, saying so, while the first owns the saved folder, then starts from it', async () => {
      const second = await browser.newPage();
      await second.goto(url);
      await new Promise((resolve) => setTimeout(resolve, 1500));
      const waiting = await second.evaluate(() => ({ ready: window.propwashIsReady === true,
        message: document.getElementById('message')?.textContent }));
      assert.equal(waiting.ready, false, 'the second tab started beside the first');
      assert.match(waiting.message || '', /другой вкладке/);
      const first = await page.evaluate(() => ({ opens: window.propwash.prefs('totalOpens0', 'float').value,
        money: window.propwash.prefs('money', 'float').value }));
      await page.close();
      page = second;
      await waitReady(second);
      const seen = await second.evaluate(() => ({ opens: window.propwash.prefs('totalOpens0', 'float').value,
        money: window.propwash.prefs('money', 'float').value }));
      assert.deepEqual(seen, first);
    });
  } finally {
    await browser.close();
  }
}

// --- A slow or dead network: the page never waits for it ----------------------------------------
// propwash-server behind a proxy that adds 300 ms each way (a phone on a mobile network), then
// accepts and never answers: every call goes out while the page goes on drawing, and a call that gets
// no answer ends at its deadline, leaving the player offline in the menu.
const CALL_DEADLINE_MS = 10000;
const SAVE_INTERVAL_MS = 13000;
const PROXY_DELAY_MS = 300;

async function waitForCall(page, proxy, route, since, timeout) {
  const started = Date.now();
  for (;;) {
    const call = (await backendCalls(page, proxy.url)).find((c) => c.route === route && c.start >= since && c.end !== null);
    if (call) return call;
    if (Date.now() - started > timeout) throw new Error(`no ${route} answered within ${timeout} ms`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

function assertDrewWhileWaiting(call) {
  const took = call.end - call.start;
  assert.ok(took >= 2 * PROXY_DELAY_MS, `${call.route} took ${took.toFixed(0)} ms, less than the proxy's delay`);
  assert.ok(call.framesDuring >= 1, `no frame drawn during the ${took.toFixed(0)} ms of ${call.route}`);
}

// The proxy itself, with its event loop running late (a loaded machine): an answer that its
// connection's close followed closely must still reach the client, before that close. Another
// connection reset just before gives the proxy a close to pass on that falls due first.
async function proxyKeepsAnAnswerBeforeItsClose() {
  const target = createServer((socket) => {
    if (target.connections++ === 0) return socket.resetAndDestroy();
    socket.end('answer');
    setTimeout(() => { for (const until = Date.now() + 150; Date.now() < until; ); }, 5);
  });
  target.connections = 0;
  await new Promise((resolve) => target.listen(0, '127.0.0.1', resolve));
  const proxy = await startDelayProxy({ targetPort: target.address().port, delayMs: 50 });
  const { port } = new URL(proxy.url);
  const receive = () => new Promise((resolve) => {
    let text = '';
    const socket = createConnection({ host: '127.0.0.1', port: Number(port) });
    socket.on('data', (chunk) => { text += chunk; });
    socket.on('error', () => {});
    socket.on('close', () => resolve(text));
  });
  try {
    const first = receive();
    await new Promise((resolve) => setTimeout(resolve, 10));
    assert.equal(await receive(), 'answer');
    assert.equal(await first, '');
  } finally {
    await proxy.close();
    target.close();
  }
}

async function playThroughSlowNetwork(puppeteer, origin, binary) {
  const backend = await startBackend(binary, origin);
  const proxy = await startDelayProxy({ targetPort: backend.port, delayMs: PROXY_DELAY_MS });
  const browser = await launchBrowser(puppeteer);
  try {
    const url = `${origin}/?seed=4&server=${encodeURIComponent(proxy.url)}`;
    const { page, problems } = await step('slow network: the page loads and shows the login scene', async () => {
      const opened = await openPhonePage(browser, url, (page) => page.evaluateOnNewDocument(recordFramesAndFetches));
      await waitFor(opened.page, (d) => d.scene === 0, 'the login scene');
      return opened;
    });

    await step('slow network: a guest login completes while the page draws during every call', async () => {
      await logInAsGuest(page);
      const calls = (await backendCalls(page, proxy.url)).filter((c) => c.end !== null);
      assert.ok(calls.some((c) => c.route === '/v1/login/custom-id'), `the login went through the proxy: ${calls.map((c) => c.route)}`);
      calls.forEach(assertDrewWhileWaiting);
    });

    const saved = await step('slow network: a save completes while the page draws, its routes\' preflights cached', async () => {
      const preflights = () => proxy.requests.filter((r) => r.method === 'OPTIONS' && /update|execute/.test(r.path)).length;
      // The login's saves went out together, each with a preflight before any was cached: once they
      // are answered, the next save finds both routes in the browser's preflight cache.
      for (const until = Date.now() + 2 * SAVE_INTERVAL_MS; ; ) {
        if ((await backendCalls(page, proxy.url)).every((c) => c.end !== null)) break;
        if (Date.now() > until) throw new Error('the login\'s calls did not end');
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      const since = await page.evaluate(() => performance.now());
      const before = preflights();
      const update = await waitForCall(page, proxy, '/v1/player-data/update', since, 2 * SAVE_INTERVAL_MS);
      assert.equal(update.status, 200);
      assertDrewWhileWaiting(update);
      // A preflight before every call would double each call's round trips.
      assert.equal(preflights(), before, `preflights asked again: ${JSON.stringify(proxy.requests.slice(-6))}`);
      return update;
    });

    await step('slow network: a server that never answers leaves the page drawing and offline within the deadline', async () => {
      proxy.setSilent(true);
      const cut = await page.evaluate(() => performance.now());
      const offline = await waitFor(page, (d) => label(d, OFFLINE) !== undefined, 'the offline marker',
        SAVE_INTERVAL_MS + CALL_DEADLINE_MS + 5000);
      const shownAt = await page.evaluate(() => performance.now());
      const hung = (await backendCalls(page, proxy.url)).find((c) => c.start >= cut);
      assert.ok(hung && hung.end !== null, 'the call that got no answer has ended');
      const took = hung.end - hung.start;
      // Ended by its deadline (not by a dropped connection), and the marker followed at once.
      assert.ok(took >= CALL_DEADLINE_MS - 100 && took < CALL_DEADLINE_MS + 1500, `${hung.route} ended after ${took.toFixed(0)} ms`);
      assert.ok(shownAt - hung.start < CALL_DEADLINE_MS + 2000, `«Офлайн» shown ${(shownAt - hung.start).toFixed(0)} ms after the call`);
      assert.equal(offline.scene, 1, 'still in the menu');
      const gaps = await longestFrameGapSince(page, cut);
      assert.ok(gaps.longest < 1000, `a frame took ${gaps.longest.toFixed(0)} ms while the server was silent`);
      assert.ok(hung.framesDuring >= 1, 'frames went on during the call');
    });

    await step('slow network: online again once the proxy forwards', async () => {
      proxy.setSilent(false);
      await closeChangelog(page);
      await waitFor(page, (d) => d.buttons.some((b) => b.handler === 'ChangeAccount' && !b.blocked), 'the account button');
      await tapButton(page, 'ChangeAccount');
      // The scene changes at the frame's end: until then the menu still shows, and logInAsGuest
      // would take it for a login already done and never tap the guest button.
      await waitFor(page, (d) => d.scene === 0, 'the login scene after «Сменить аккаунт»');
      await logInAsGuest(page);
      const since = await page.evaluate(() => performance.now());
      const update = await waitForCall(page, proxy, '/v1/player-data/update', since, 2 * SAVE_INTERVAL_MS);
      assert.equal(update.status, 200);
      assert.ok(update.start > saved.end);
    });
    assert.deepEqual(problems.filter((p) => !/ScriptProcessorNode/.test(p) && !/Failed to fetch|net::ERR|aborted/i.test(p)), [], 'no page errors');
  } finally {
    await browser.close();
    await proxy.close();
    backend.stop();
  }
}

async function main() {
  const puppeteer = loadPuppeteer();
  const { server, origin } = await serveBuild(buildDir);
  try {
    await playAsPhone(puppeteer, `${origin}/?seed=4`, 'embedded backend: ');
    await keepsTheLastChange(puppeteer, `${origin}/?seed=4`);
    await playSoftwareCanvas(puppeteer, `${origin}/?seed=4&renderer=software`, `${origin}/?seed=4&renderer=gpu`);
    await playPhoneGestures(puppeteer, `${origin}/?seed=4`);
    await playCompactLayout(puppeteer, `${origin}/?seed=4`);
    await playSafeArea(puppeteer, `${origin}/?seed=4`);
    await playInstalledPage(puppeteer);
    const binary = process.env.PROPWASH_SERVER_BINARY;
    if (binary && existsSync(binary)) {
      const backend = await startBackend(binary, origin);
      try {
        await playAsPhone(puppeteer, `${origin}/?seed=4&server=${encodeURIComponent(backend.url)}`, 'propwash-server: ');
      } finally {
        backend.stop();
      }
      await step('slow network: the delaying proxy passes an answer on before the close that followed it', proxyKeepsAnAnswerBeforeItsClose);
      await playThroughSlowNetwork(puppeteer, origin, binary);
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
