// Serves build/web on a loopback port and opens it in headless Chromium
// (SwiftShader WebGL2), with the helpers the page tests share.
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const { chromium } = require('playwright-core');

const buildDir = path.resolve(process.env.FARM_WEB_BUILD || path.join(__dirname, '..', '..', 'build', 'web'));
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

function serve() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
    const file = path.join(buildDir, name);
    if (!file.startsWith(buildDir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function chromiumPath() {
  if (process.env.FARM_CHROMIUM) return process.env.FARM_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch (e) { /* try the next */ }
  }
  throw new Error('no Chromium found (set FARM_CHROMIUM)');
}

async function launch(extraArgs = []) {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist', '--mute-audio',
      ...extraArgs],
  });
}

// A page of the farm; `lines` collects what the program prints.
async function openFarm(context, port, query = '') {
  const page = await context.newPage();
  page.lines = [];
  page.errors = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(`http://127.0.0.1:${port}/farm.html${query}`);
  await waitFirstFrame(page);
  return page;
}

async function waitFirstFrame(page) {
  await page.waitForFunction(() => window.firstFrameMs > 0, null, { timeout: 60000 });
}

async function state(page) {
  return JSON.parse(await page.evaluate(() => Module.UTF8ToString(Module._farm_web_state())));
}

// The page going to the background, as a phone does when the player leaves.
async function hidePage(page) {
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

// Waits until every write so far has reached IndexedDB.
async function waitPersisted(page, after) {
  await page.waitForFunction((n) => Module.persisted > n && !Module.persistBusy && !Module.persistAgain, after,
    { timeout: 30000 });
}

// A finger pressed at `from`, dragged to `to` in steps, held until `done()`
// says so (or a generous limit: slow frames only make it take longer), then lifted.
async function touchDrag(page, from, to, done) {
  const cdp = await page.context().newCDPSession(page);
  const at = (p) => [{ x: p.x, y: p.y, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(from) });
  const steps = 10;
  for (let i = 1; i <= steps; i++) {
    const p = { x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(p) });
    await page.waitForTimeout(30);
  }
  for (let waited = 0; waited < 20000 && !(await done()); waited += 100) await page.waitForTimeout(100);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// Distinct colours of a PNG (8-bit RGB or RGBA, not interlaced), coarsened to
// 5 bits a channel so anti-aliasing noise does not count.
function pngColours(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unsupported PNG');
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error('unsupported PNG colour type');
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const prev = Buffer.alloc(stride), cur = Buffer.alloc(stride);
  const colours = new Set();
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x >= channels ? cur[x - channels] : 0, b = prev[x], c = x >= channels ? prev[x - channels] : 0;
      let p = 0;
      if (f === 1) p = a;
      else if (f === 2) p = b;
      else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[x] = (v + p) & 255;
    }
    for (let x = 0; x < stride; x += channels) colours.add((cur[x] >> 3) << 10 | (cur[x + 1] >> 3) << 5 | (cur[x + 2] >> 3));
    cur.copy(prev);
  }
  return colours.size;
}

module.exports = { buildDir, serve, launch, openFarm, waitFirstFrame, state, hidePage, waitPersisted, touchDrag, pngColours };
