// The web build's speed figures: what a phone downloads (gzipped), how soon the
// first frame shows in headless Chromium, and a frame's CPU time in the page
// next to the desktop window's for the same bot run (same seed, size, seconds).
// Usage: node scripts/web/measure.js [seconds]   (after scripts/web/build.sh and the dev build)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { execFileSync } = require('node:child_process');
const h = require('../../web/tests/harness');

const seconds = Number(process.argv[2] || 30);
const width = 720, height = 1280;  // a 360 x 640 phone at two device pixels a point

async function main() {
  let total = 0;
  for (const f of ['farm.html', 'farm.js', 'farm.wasm', 'farm.data']) {
    const raw = fs.readFileSync(path.join(h.buildDir, f));
    const gz = zlib.gzipSync(raw, { level: 9 }).length;
    total += gz;
    console.log(`${f.padEnd(10)} ${(raw.length / 1024).toFixed(0).padStart(6)} KiB, gzipped ${(gz / 1024).toFixed(0).padStart(6)} KiB`);
  }
  console.log(`download    ${(total / 1024 / 1024).toFixed(2)} MiB gzipped in all`);

  const server = await h.serve();
  const browser = await h.launch();
  const port = server.address().port;
  const firsts = [];
  for (let i = 0; i < 3; i++) {
    const context = await browser.newContext({ viewport: { width: width / 2, height: height / 2 }, deviceScaleFactor: 2 });
    const page = await h.openFarm(context, port);
    firsts.push(await page.evaluate(() => window.firstFrameMs));
    await context.close();
  }
  firsts.sort((a, b) => a - b);
  console.log(`first frame ${firsts.map((t) => Math.round(t) + ' ms').join(', ')} after opening (3 fresh pages)`);

  const context = await browser.newContext({ viewport: { width: width / 2, height: height / 2 }, deviceScaleFactor: 2 });
  const page = await h.openFarm(context, port, `?autoplay&seed=1&seconds=${seconds}`);
  while (!page.lines.some((l) => l.startsWith('run ended'))) await page.waitForTimeout(250);
  const web = (await h.state(page)).frameMs;
  await browser.close();
  server.close();

  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'farm-measure-'));
  const report = path.join(dir, 'r.json');
  const farm = process.env.FARM_DESKTOP_BIN || path.join(__dirname, '..', '..', 'build', 'dev', 'farm');
  execFileSync('xvfb-run', ['-a', '-s', `-screen 0 ${width + 100}x${height + 100}x24`, farm, '--autoplay', '--seed', '1',
    '--seconds', String(seconds), '--size', `${width}x${height}`,
    '--data-dir', path.join(dir, 'data'), '--report', report], { stdio: 'ignore' });
  const desk = JSON.parse(fs.readFileSync(report, 'utf8')).frameMs;
  // Headless draws nothing: the game's own frame cost, the floor of any backend.
  execFileSync(farm, ['--headless', '--autoplay', '--seed', '1', '--seconds', String(seconds), '--size',
    `${width}x${height}`, '--data-dir', path.join(dir, 'data2'), '--report', report], { stdio: 'ignore' });
  const bare = JSON.parse(fs.readFileSync(report, 'utf8')).frameMs;
  fs.rmSync(dir, { recursive: true, force: true });
  const f = (m) => `median ${m.median.toFixed(2)} ms, p99 ${m.p99.toFixed(2)} ms`;
  console.log(`frame CPU   page          ${f(web)}`);
  console.log(`            desktop window ${f(desk)}  (page/desktop median ${(web.median / desk.median).toFixed(2)})`);
  console.log(`            desktop headless ${f(bare)}  (page/headless median ${(web.median / bare.median).toFixed(2)})`);
}

main().catch((e) => { console.error(e); process.exit(1); });
