// The farm in a phone's browser: it draws, a finger steers the farmer, the bot
// plays and reports, and saves survive a reload and read the same on the desktop.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const h = require('./harness');

const desktopFarm = process.env.FARM_DESKTOP_BIN ||
  path.resolve(__dirname, '..', '..', 'build', 'dev', 'farm');
// A page that stalls fails its test instead of holding up CI.
const limit = { timeout: 5 * 60 * 1000 };
const phone = { viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

let server, browser, port;
before(async () => {
  server = await h.serve();
  port = server.address().port;
  browser = await h.launch();
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

function desktopReport(dataDir, args) {
  const report = path.join(dataDir, '..', `report-${path.basename(dataDir)}.json`);
  execFileSync(desktopFarm, ['--headless', '--data-dir', dataDir, '--report', report, ...args], { stdio: 'ignore' });
  return JSON.parse(fs.readFileSync(report, 'utf8'));
}

// What a save holds and a fresh start does not change; the gold on hand may
// grow at once (the coins lying on the farm), never shrink.
function sameFarm(actual, expected) {
  assert.equal(actual.level, expected.level);
  assert.equal(actual.exp, expected.exp);
  assert.equal(actual.gem, expected.gem);
  assert.deepEqual(actual.unlocked, expected.unlocked);
  // Steps finished in an earlier run carry no time; the steps themselves must match.
  const steps = (list) => (list || []).map((s) => (typeof s === 'object' ? s.step : s));
  assert.deepEqual(steps(actual.tutorial), steps(expected.tutorial));
  assert.deepEqual(actual.playerUpgrades, expected.playerUpgrades);
  assert.ok(actual.gold >= expected.gold, `gold ${actual.gold} < saved ${expected.gold}`);
}

// The farm's record is read a few frames after the first one.
async function loadedState(page) {
  await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module._farm_web_state())).level >= 1, null,
    { timeout: 30000 });
  return h.state(page);
}

test('the page draws the farm at the device pixel ratio', limit, async () => {
  const context = await browser.newContext(phone);
  const page = await h.openFarm(context, port);
  console.log(`first frame ${Math.round(await page.evaluate(() => window.firstFrameMs))} ms after opening`);
  const size = await page.evaluate(() => [canvas.width, canvas.height]);
  assert.deepEqual(size, [720, 1280]);
  await page.waitForTimeout(500);
  const colours = h.pngColours(await page.screenshot());
  assert.ok(colours >= 40, `only ${colours} colours on screen`);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('without WebGL 2 the page says so instead of starting', limit, async () => {
  const plain = await h.launch(['--disable-webgl', '--disable-3d-apis']);
  try {
    const page = await plain.newPage();
    await page.goto(`http://127.0.0.1:${port}/farm.html`);
    await page.waitForFunction(() => document.getElementById('cover').classList.contains('error'));
    assert.match(await page.textContent('#status'), /WebGL 2/);
    assert.equal(await page.evaluate(() => window.firstFrameMs), undefined);
  } finally {
    await plain.close();
  }
});

test('a run that cannot start says why on the page', limit, async () => {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${port}/farm.html?popup=nosuch`);
  await page.waitForFunction(() => document.getElementById('cover').classList.contains('error'));
  assert.match(await page.textContent('#status'), /no popup named 'nosuch'/);
  await context.close();
});

test('a touch drag moves the farmer', limit, async () => {
  const context = await browser.newContext(phone);
  const page = await h.openFarm(context, port);
  const before = (await h.state(page)).player;
  const away = async () => {
    const p = (await h.state(page)).player;
    return Math.hypot(p[0] - before[0], p[2] - before[2]);
  };
  // Below the HUD, away from every button: the floating joystick.
  await h.touchDrag(page, { x: 180, y: 450 }, { x: 180, y: 380 }, async () => (await away()) > 1.5);
  const d = await away();
  assert.ok(d > 1.5, `the farmer moved ${d.toFixed(2)} m`);
  // Let go, the farmer stops.
  await page.waitForTimeout(300);
  const still = (await h.state(page)).player;
  await page.waitForTimeout(500);
  const later = (await h.state(page)).player;
  assert.ok(Math.hypot(later[0] - still[0], later[2] - still[2]) < 0.05, 'the farmer walks on with no finger down');
  await context.close();
});

test('the bot plays, its progress is on the console, and the farm survives a reload and the desktop', limit, async () => {
  const context = await browser.newContext(phone);
  const page = await h.openFarm(context, port, '?autoplay&seed=5&seconds=25');
  await page.waitForFunction(() => Module.persisted >= 0, null);
  const ended = () => page.lines.some((l) => l.startsWith('run ended'));
  while (!ended()) await page.waitForTimeout(250);
  assert.ok(page.lines.includes('run ended: 0'), page.lines.filter((l) => l.startsWith('run ended')).join());
  const progress = page.lines.filter((l) => l.startsWith('autoplay progress ')).map((l) => JSON.parse(l.slice(18)));
  assert.ok(progress.length >= 2, `${progress.length} progress reports`);
  assert.ok(progress[1].gameSeconds > progress[0].gameSeconds);
  const last = progress[progress.length - 1];
  assert.ok(last.bot.goalsDone > 0 || last.goldEarned > 0, JSON.stringify(last.bot));
  await page.waitForFunction(() => !Module.persistBusy && !Module.persistAgain && Module.persisted > 0);
  const saved = await h.state(page);
  assert.ok(saved.gold > 0 || saved.unlocked.length > 0, 'the bot changed nothing to save');

  // The same browser comes back to the same farm.
  // The files of the save; the navigation cache's folder stays behind.
  const files = await page.evaluate(() => FS.readdir('/save')
    .filter((f) => f[0] !== '.' && FS.isFile(FS.stat('/save/' + f).mode))
    .map((f) => [f, Array.from(FS.readFile('/save/' + f))]));
  await page.close();
  const again = await h.openFarm(context, port);
  sameFarm(await loadedState(again), saved);
  await context.close();

  // The desktop reads the browser's save as the same farm.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'farm-web-save-'));
  const data = path.join(dir, 'data');
  fs.mkdirSync(data);
  for (const [name, bytes] of files) fs.writeFileSync(path.join(data, name), Buffer.from(bytes));
  sameFarm(desktopReport(data, ['--seconds', '2']), saved);
  fs.rmSync(dir, { recursive: true, force: true });
});

test('a copy of the saves to IndexedDB survives a file removed while it runs', limit, async () => {
  const context = await browser.newContext(phone);
  const page = await h.openFarm(context, port);
  await page.waitForFunction(() => Module.persisted > 0 && !Module.persistBusy && !Module.persistAgain);
  const keys = await page.evaluate(async () => {
    const before = Module.persisted;
    // SQLite creates and removes its side files the same way between two frames.
    FS.writeFile('/save/scratch', 'x');
    Module.persistFiles();
    FS.unlink('/save/scratch');
    Module.persistFiles();
    await new Promise((resolve) => {
      const t = setInterval(() => {
        if ((Module.persisted >= before + 2 && !Module.persistBusy) || Module.persistFailures) {
          clearInterval(t);
          resolve();
        }
      }, 50);
    });
    return new Promise((resolve, reject) => {
      const open = indexedDB.open('/save');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const req = open.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').getAllKeys();
        req.onsuccess = () => resolve(req.result);
      };
    });
  });
  assert.deepEqual(page.lines.filter((l) => l.includes('could not be written')), []);
  assert.ok(keys.includes('/save/prefs.sqlite3'), keys.join());
  assert.ok(!keys.includes('/save/scratch'), keys.join());
  await context.close();
});

test('a save made on the desktop opens in the browser', limit, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'farm-desk-save-'));
  const data = path.join(dir, 'data');
  const made = desktopReport(data, ['--autoplay', '--seed', '9', '--seconds', '90']);
  assert.ok(made.gold > 0 || made.unlocked.length > 0);
  const files = fs.readdirSync(data).filter((f) => fs.statSync(path.join(data, f)).isFile())
    .map((f) => [f, Array.from(fs.readFileSync(path.join(data, f)))]);
  fs.rmSync(dir, { recursive: true, force: true });

  const context = await browser.newContext(phone);
  // --help starts no game, so nothing writes over the copied files.
  const loader = await context.newPage();
  await loader.goto(`http://127.0.0.1:${port}/farm.html?help`);
  await loader.waitForFunction(() => typeof FS !== 'undefined' && Module.calledRun);
  await loader.evaluate((list) => {
    for (const [name, bytes] of list) FS.writeFile('/save/' + name, new Uint8Array(bytes));
    Module.persistFiles();
  }, files);
  await loader.waitForFunction(() => Module.persisted > 0 && !Module.persistBusy);
  await loader.close();
  const page = await h.openFarm(context, port);
  sameFarm(await loadedState(page), made);
  await context.close();
});
