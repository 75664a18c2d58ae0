// The page's platform input: the browser's back button (a phone's back gesture) is the
// device's back key, which opens the main menu's exit dialog as headless "back" does (the
// dialog's hideAd and touchState=false), and the page stays where it was; the page hidden is
// the app in the background (the game's clock stops) and shown again its foreground (the
// clock goes on), as the browser tells a page with its visibility event.
'use strict';

const t = require('./lib');

async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

(async () => {
  const promo = await t.deadPromotionAddress();
  const headless = t.headlessRun('wait 9\nback\nwait 1\n', ['--seed', '1', '--promo-url', promo]);
  const after = (events) => events.filter((e) => e.t > 9 && ['java-out', 'store'].includes(e.kind)).map((e) => `${e.kind} ${e.name} ${e.kind === 'store' ? e.value : ''}`);
  const want = after(headless);
  if (!want.length) t.fail('the headless back key did nothing');

  const server = await t.servePage();
  const { context, page, problems } = await t.launch();
  await t.startGame(page, server.address, { trace: '1', seed: '1', promo });
  await t.waitForGameTime(page, 9);
  const address = page.url();
  await page.goBack();
  await t.waitForTrace(page, 'key', 'back');
  const backAt = (await t.pageTrace(page)).find((e) => e.kind === 'key').t;
  await t.waitForGameTime(page, backAt + 1);
  const got = (await t.pageTrace(page)).filter((e) => e.t > backAt && e.t <= backAt + 1 && ['java-out', 'store'].includes(e.kind))
    .map((e) => `${e.kind} ${e.name} ${e.kind === 'store' ? e.value : ''}`);
  if (got.join('|') !== want.join('|')) t.fail(`after the back button: ${JSON.stringify(got)}, headless ${JSON.stringify(want)}`);
  if (page.url() !== address) t.fail(`the back button left the page for ${page.url()}`);
  console.log(`back button: ${got.join(', ')}, as headless; still at ${address}`);

  await setHidden(page, true);
  const hiddenAt = await t.gameTime(page);
  await page.waitForTimeout(1000);
  const stillAt = await t.gameTime(page);
  if (stillAt - hiddenAt > 0.07) t.fail(`the game's clock ran on while hidden: ${hiddenAt} to ${stillAt}`);
  await setHidden(page, false);
  await t.waitForGameTime(page, stillAt + 0.5, 10000);
  console.log(`hidden: the clock held at ${stillAt.toFixed(3)} s for a second, then went on when shown`);
  if (problems.length) t.fail('the page threw: ' + problems.join('; '));
  await context.close();
  console.log('PASS');
  process.exit(0);
})().catch((error) => t.fail(error.stack || String(error)));
