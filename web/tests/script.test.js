// ?script=URL: the page plays a runner script on the game's virtual clock as the headless
// runner does, so its trace is the runner's own for scripts/play.script: the same screens,
// sounds, store writes and named points, each at the same game time.
'use strict';

const fs = require('fs');
const path = require('path');
const t = require('./lib');

const kinds = ['scene', 'effect', 'music', 'music-stop', 'effect-stop-all', 'store', 'script-point', 'shot'];

(async () => {
  const scriptText = fs.readFileSync(path.join(t.root, 'scripts/play.script'), 'utf8');
  const promo = await t.deadPromotionAddress();
  const headless = t.headlessRun(scriptText, ['--seed', '1', '--promo-url', promo]);
  const server = await t.servePage();
  const { context, page, problems } = await t.launch();
  await page.route('**/tour.script', (route) => route.fulfill({ body: scriptText, contentType: 'text/plain' }));
  await t.startGame(page, server.address, { trace: '1', seed: '1', promo, script: server.address + 'tour.script' });
  await page.waitForFunction(() => window.gvPage.scriptEnded, null, { timeout: 120000 });
  const end = headless[headless.length - 1].t;
  await t.waitForGameTime(page, end);
  const browser = (await t.pageTrace(page)).filter((e) => e.t <= end + 1e-6);
  for (const kind of kinds) {
    const a = headless.filter((e) => e.kind === kind && e.t <= end + 1e-6);
    const b = browser.filter((e) => e.kind === kind);
    for (let i = 0; i < Math.max(a.length, b.length); i++) {
      const x = a[i] || {};
      const y = b[i] || {};
      if (x.name !== y.name || (x.value || '') !== (y.value || '') || Math.abs(x.t - y.t) > 1e-3) {
        t.fail(`${kind} #${i + 1}: headless ${JSON.stringify(x)}, page ${JSON.stringify(y)}`);
      }
    }
    console.log(`${kind}: ${a.length} the same, at the same times`);
  }
  if (problems.length) t.fail('the page threw: ' + problems.join('; '));
  await context.close();
  console.log('PASS');
  process.exit(0);
})().catch((error) => t.fail(error.stack || String(error)));
