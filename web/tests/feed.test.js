// The promotion feed in the page, from gv_promoserve on a loopback port (the page reads it
// across origins): the page stores what the headless runner stores from the same server
// (the rules and exit texts, the downloaded pictures, the thumbnail complete), the server
// served the exit picture and the thumbnail's icons to the page, and after a real press of
// Escape on the main menu the exit dialog shows the same two tiles cut from the server's
// exit picture as the headless shot of that moment (the picture test's tolerance).
'use strict';

const fs = require('fs');
const path = require('path');
const t = require('./lib');

const kHeldAt = 12;
const kBackAt = 9;

(async () => {
  const promo = await t.servePromotion();
  const shots = fs.mkdtempSync(path.join(t.work, 'shots-'));
  const headless = t.headlessRun(`wait ${kBackAt}\nback\nwait ${kHeldAt - kBackAt}\nshot exit\n`,
    ['--seed', '1', '--promo-url', promo.address, '--shots', shots]);
  const served = promo.log().length;

  const server = await t.servePage();
  const { context, page, problems } = await t.launch();
  await t.startGame(page, server.address, { trace: '1', seed: '1', promo: promo.address, freeze: String(kHeldAt) });
  await t.waitForGameTime(page, kBackAt);
  await page.keyboard.press('Escape');
  await t.waitForGameTime(page, kHeldAt);
  await t.settleHeldFrame(page);

  // The same store writes, the writable folders' own names aside.
  const folder = /\/tmp\/gv-host-[^/]+\/|\/data\//g;
  const pageEvents = (await t.pageTrace(page)).filter((e) => e.t <= kHeldAt + 1e-6);
  const count = t.compareEvents('store', headless.filter((e) => e.t <= kHeldAt + 1e-6), pageEvents, {
    byName: true,
    same: (a, b) => a.replace(folder, '<writable>/') === b.replace(folder, '<writable>/'),
  });
  const got = pageEvents.filter((e) => e.kind === 'store').map((e) => `${e.name}=${e.value}`);
  for (const needed of ['downloadThumbImageComplete=true', 'downloadExitImageComplete=true']) {
    if (!got.includes(needed)) t.fail('the page never stored ' + needed);
  }
  const pageRequests = promo.log().slice(served);
  for (const file of ['/promo/exit.png', '/promo/thumb.png']) {
    if (!pageRequests.split('\n').some((line) => line.endsWith(' ' + file))) t.fail('the server never served the page ' + file + ':\n' + pageRequests);
  }
  console.log(`store writes: ${count} the same; the page fetched:\n${pageRequests.trim()}`);

  const actual = await page.locator('#canvas').screenshot();
  fs.writeFileSync(path.join(t.work, 'page-exit.png'), actual);
  if (process.env.GV_WEB_DUMP) fs.writeFileSync(process.env.GV_WEB_DUMP + '-exit.png', actual);
  const result = await t.comparePictures(page, actual, fs.readFileSync(path.join(shots, 'exit.png')));
  if (result.size) t.fail('the pictures differ in size: ' + result.size);
  console.log(`exit dialog: pixels far apart ${(100 * result.far).toFixed(2)} %, mean difference ${result.mean.toFixed(2)}`);
  if (result.far > 0.02 || result.mean > 4) t.fail('the page\'s exit dialog is not the headless one');
  if (problems.length) t.fail('the page threw: ' + problems.join('; '));
  await context.close();
  console.log('PASS');
  process.exit(0);
})().catch((error) => t.fail(error.stack || String(error)));
