// Figures of the browser build, for a closing note (not a test): the sizes of what the page
// loads (raw and gzip), the time from the page's load to its first drawn frame and to the
// main menu (the play button pressed as soon as the page can start), and the frame times
// (logic plus drawing) over scripts/play.script's proposal in headless Chromium: median,
// p99, worst and the frames over 33.3 ms. Run after scripts/web --build:
//   node bench/web_figures.js [--runs N]
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const t = require('../web/tests/lib');

const runs = Number((process.argv.find((a, i) => process.argv[i - 1] === '--runs')) || 3);

function spread(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p99: at(0.99), worst: sorted[sorted.length - 1] };
}

(async () => {
  console.log('what the page loads (build/web/site):');
  for (const file of ['glimmerveil.wasm', 'glimmerveil.js', 'assets.data', 'assets.js', 'index.html', 'page.js', 'java.js', 'page.css']) {
    const bytes = fs.readFileSync(path.join(t.env.site, file));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    console.log(`  ${file.padEnd(18)} ${(bytes.length / 1024).toFixed(0).padStart(6)} kB raw, ${(packed / 1024).toFixed(0).padStart(6)} kB gzip`);
  }

  const scriptText = fs.readFileSync(path.join(t.root, 'scripts/play.script'), 'utf8');
  const promo = await t.deadPromotionAddress();
  const headless = t.headlessRun(scriptText, ['--seed', '1', '--promo-url', promo]);
  const proposalAt = headless.find((e) => e.kind === 'scene' && e.name === 'GamePlaySceneProposal').t;
  const server = await t.servePage();
  for (let run = 1; run <= runs; run++) {
    const { context, page } = await t.launch();
    await page.goto(server.address + '?trace=1&seed=1&promo=' + encodeURIComponent(promo));
    await page.waitForFunction(() => window.gvPage && window.gvPage.ready, null, { timeout: 30000 });
    await page.click('#play');
    const end = await t.playScript(page, scriptText, headless);
    await t.waitForGameTime(page, end + 0.1);
    const figures = await page.evaluate(() => {
      const p = window.gvPage;
      const lines = p.trace.map((l) => JSON.parse(l));
      const menu = lines.findIndex((e) => e.kind === 'scene' && e.name === 'MainMenu');
      return { ready: p.readyAt, first: p.firstFrameAt, menu: menu >= 0 ? p.traceAt[menu] : null, frames: p.frames };
    });
    const frames = figures.frames.filter((f) => f[0] >= proposalAt);
    const proposal = frames.map((f) => f[1] + f[2]);
    const s = spread(proposal);
    const over = proposal.filter((ms) => ms > 1000 / 30).length;
    // The page's own time between game frames: 33.3 ms when every frame comes on time.
    const gaps = frames.slice(1).map((f, i) => f[3] - frames[i][3]);
    const g = spread(gaps);
    console.log(`run ${run}: first frame ${figures.first.toFixed(0)} ms after the page's load, the main menu ${figures.menu.toFixed(0)} ms ` +
      `(its game time is fixed: the splash lasts ~6 s); the proposal: ${proposal.length} frames, ` +
      `work a frame median ${s.median.toFixed(2)} ms, p99 ${s.p99.toFixed(2)} ms, worst ${s.worst.toFixed(2)} ms, ${over} over 33.3 ms; ` +
      `between frames median ${g.median.toFixed(1)} ms, p99 ${g.p99.toFixed(1)} ms, worst ${g.worst.toFixed(1)} ms, ` +
      `${gaps.filter((ms) => ms > 1000 / 30 + 17).length} late by more than a display frame`);
    await context.close();
  }
  process.exit(0);
})().catch((error) => { console.error(error); process.exit(1); });
