// The start in the page, played with real clicks: the cover's play button, then the tour
// of scripts/play.script (the policy screen, the splash, the main menu with its privacy
// notice, play, the level map, the proposal to its level panel), each tap clicked where the
// headless run of the same script found its node, once the page's game clock has reached
// the moment the script taps. The page's trace must show the same screens in order, the
// same sounds and the same store writes as the headless run (each sound and each key in its
// order), none of them earlier.
'use strict';

const fs = require('fs');
const path = require('path');
const t = require('./lib');

const kinds = ['scene', 'effect', 'music', 'music-stop', 'effect-stop-all', 'store'];

function compare(headless, browser) {
  for (const kind of kinds) {
    // Screens in order; each sound and each stored key in its own order, since a real click
    // may land a few frames after the runner's tap and pass a sound the clock plays.
    const count = t.compareEvents(kind, headless, browser, { byName: kind !== 'scene' });
    console.log(`${kind}: ${count} the same`);
  }
}

(async () => {
  const scriptText = fs.readFileSync(path.join(t.root, 'scripts/play.script'), 'utf8');
  const promo = await t.deadPromotionAddress();
  const headless = t.headlessRun(scriptText, ['--seed', '1', '--promo-url', promo]);
  const points = headless.filter((e) => e.kind === 'script-point');
  const server = await t.servePage();
  const { context, page, problems } = await t.launch();
  await t.startGame(page, server.address, { trace: '1', seed: '1', promo });

  const at = await t.playScript(page, scriptText, headless);
  // The script's last input reaches the game a frame later, then what follows it.
  await t.waitForGameTime(page, at + 0.5);
  const browser = (await t.pageTrace(page)).filter((e) => e.t <= at + 1e-6);
  const last = headless.filter((e) => e.t <= at + 1e-6);
  if (process.env.GV_WEB_DUMP) {
    fs.writeFileSync(process.env.GV_WEB_DUMP + '.headless', last.map((e) => JSON.stringify(e)).join('\n'));
    fs.writeFileSync(process.env.GV_WEB_DUMP + '.page', browser.map((e) => JSON.stringify(e)).join('\n'));
  }
  compare(last, browser);
  const scenes = browser.filter((e) => e.kind === 'scene').map((e) => e.name);
  console.log('screens: ' + scenes.join(', '));
  if (problems.length) t.fail('the page threw: ' + problems.join('; '));
  await context.close();
  console.log('PASS');
  process.exit(0);
})().catch((error) => t.fail(error.stack || String(error)));
