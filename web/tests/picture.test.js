// The main menu as the page draws it (WebGL) against the headless runner's shot of the
// same frame (the software renderer): the page holds its game still at 8.5 s (?freeze),
// the moment scripts/play.script shoots "main-menu". Tolerance: the two renderers filter
// and blend scaled pictures a little differently, so at most 2 % of the pixels may differ
// by more than 48 in a channel, and the mean difference must stay under 4 per channel.
'use strict';

const fs = require('fs');
const path = require('path');
const t = require('./lib');

const kAt = 8.5;
const kMostFarPixels = 0.02;
const kMostMeanDifference = 4;

(async () => {
  const promo = await t.deadPromotionAddress();
  const shots = fs.mkdtempSync(path.join(t.work, 'shots-'));
  t.headlessRun(`wait ${kAt}\nshot main-menu\n`, ['--seed', '1', '--promo-url', promo, '--shots', shots]);
  const expected = fs.readFileSync(path.join(shots, 'main-menu.png'));

  const server = await t.servePage();
  const { context, page, problems } = await t.launch();
  await t.startGame(page, server.address, { seed: '1', promo, freeze: String(kAt) });
  await t.waitForGameTime(page, kAt);
  await t.settleHeldFrame(page);
  const held = await t.gameTime(page);
  if (Math.abs(held - kAt) > 1e-3) t.fail(`the page held its game at ${held} s, not ${kAt} s`);
  const actual = await page.locator('#canvas').screenshot();
  fs.writeFileSync(path.join(t.work, 'page-main-menu.png'), actual);

  const result = await t.comparePictures(page, actual, expected);
  if (result.size) t.fail('the pictures differ in size: ' + result.size);
  console.log(`pixels far apart: ${(100 * result.far).toFixed(2)} %, mean difference ${result.mean.toFixed(2)}`);
  if (result.far > kMostFarPixels || result.mean > kMostMeanDifference) {
    t.fail('the page\'s main menu is not the headless one (the page\'s picture is kept as ' +
      path.join(t.work, 'page-main-menu.png') + ' while this runs)');
  }
  if (problems.length) t.fail('the page threw: ' + problems.join('; '));
  await context.close();
  console.log('PASS');
  process.exit(0);
})().catch((error) => t.fail(error.stack || String(error)));
