// What the page keeps across a reload, in the browser's IndexedDB: the sound switched off
// on the main menu is still off in the stored settings, and a photo taken in the make-up
// is still in the gallery, which the page shows.
'use strict';

const fs = require('fs');
const path = require('path');
const t = require('./lib');

async function reloadAndRead(page, file) {
  await page.reload();
  await page.waitForFunction(() => window.gvPage && window.gvPage.ready, null, { timeout: 30000 });
  return t.readPageFile(page, file);
}

// Until every copy into IndexedDB asked for so far has ended.
async function waitForSync(page) {
  await page.waitForFunction(() => {
    const state = window.Module.gvSync;
    return state && !state.running && !state.again;
  }, null, { timeout: 20000 });
  const failures = await page.evaluate(() => window.gvPage.syncFailures);
  if (failures) t.fail(failures + ' copies into IndexedDB failed');
}

(async () => {
  const server = await t.servePage();
  const { context, page, problems } = await t.launch();
  const promo = await t.deadPromotionAddress();

  await t.startGame(page, server.address, { trace: '1', promo });
  await t.waitForTrace(page, 'scene', 'MainMenu');
  const menuAt = (await t.pageTrace(page)).find((e) => e.kind === 'scene' && e.name === 'MainMenu').t;
  await t.waitForGameTime(page, menuAt + 1.5);
  await t.clickDesign(page, { x: 580, y: 60 });  // the sound button
  await page.waitForFunction(() => window.gvPage.trace.some((l) => {
    const e = JSON.parse(l);
    return e.kind === 'store' && e.name === 'soundState' && e.value === 'false';
  }), null, { timeout: 10000 });
  await waitForSync(page);
  const store = await reloadAndRead(page, '/data/store.json');
  if (!store) t.fail('no store.json after the reload');
  const stored = JSON.parse(Buffer.from(store).toString('utf8'));
  if (stored.soundState !== false) t.fail('soundState after the reload: ' + JSON.stringify(stored.soundState));
  console.log('soundState after the reload: false');

  // The make-up played as the suite's headless run plays it, to its photo.
  const makeup = fs.readFileSync(path.join(t.root, 'tests/game/makeup.script'), 'utf8');
  const headless = t.headlessRun(makeup, ['--start', 'GamePlaySceneMakeup', '--promo-url', promo]);
  if (!headless.some((e) => e.kind === 'java-side' && e.name === 'savePhoto')) t.fail('the headless make-up saved no photo');
  await t.startGame(page, server.address, { trace: '1', promo, start: 'GamePlaySceneMakeup' });
  await t.playScript(page, makeup, headless);
  await page.waitForFunction(() => window.gvPage.trace.some((l) => {
    const e = JSON.parse(l);
    return e.kind === 'java-side' && e.name === 'savePhoto';
  }), null, { timeout: 15000 });
  const saved = (await t.pageTrace(page)).find((e) => e.kind === 'java-side' && e.name === 'savePhoto').value;
  if (!saved.startsWith('/data/gallery/')) t.fail('savePhoto: ' + saved);
  await waitForSync(page);
  const picture = await reloadAndRead(page, saved);
  if (!picture || Buffer.from(picture.slice(1, 4)).toString() !== 'PNG') t.fail(saved + ' is not a PNG after the reload');
  await page.click('#gallery-open');
  await page.waitForFunction(() => {
    const shown = document.querySelectorAll('#gallery-pictures img');
    return shown.length === 1 && shown[0].complete && shown[0].naturalWidth > 0;
  }, null, { timeout: 10000 });
  console.log('the gallery shows ' + saved + ' after the reload');
  if (problems.length) t.fail('the page threw: ' + problems.join('; '));
  await context.close();
  console.log('PASS');
  process.exit(0);
})().catch((error) => t.fail(error.stack || String(error)));
