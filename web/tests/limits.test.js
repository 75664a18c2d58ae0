// The page's fetch keeps the desktop client's limits: a feed server on loopback that
// answers with more than the 64 kB a feed text may have, one that answers 404, and one that
// accepts and then stays silent. For the first two the page's feed fails as the headless
// runner's does against the same server: the same "no rules text" and "no exit list" lines
// (their reasons are each platform's own words), the same store writes, none earlier. The
// silent server: the runner holds its frames for the network, so its failure comes on its
// next frame; the page does not hold, its splash is gone when the 10 s total time-out ends,
// and the late answer is dropped with its owner. There the page must end each request itself
// after 10 s: the server sees every connection closed 9.5 to 15 s after it came.
'use strict';

const http = require('http');
const t = require('./lib');

const cases = [
  {
    name: 'oversized',
    answer: (response) => {
      response.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' });
      response.end('x'.repeat(100 * 1024));
    },
  },
  {
    name: 'missing',
    answer: (response) => {
      response.writeHead(404, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' });
      response.end('not here\n');
    },
  },
];

function feedServer(answer) {
  return new Promise((resolve) => {
    const server = http.createServer((request, response) => answer(response));
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// The feed's failure lines, by what failed.
const failures = (events) => events.filter((e) => e.kind === 'log' && e.name === 'Promotion')
  .map((e) => ({ what: e.value.split(':')[0], t: e.t }));

(async () => {
  const server = await t.servePage();
  const kUntil = 8;
  for (const c of cases) {
    const feed = await feedServer(c.answer);
    const promo = 'http://127.0.0.1:' + feed.address().port;
    const headless = t.headlessRun(`wait ${kUntil}\n`, ['--seed', '1', '--promo-url', promo]);
    const { context, page, problems } = await t.launch();
    await t.startGame(page, server.address, { trace: '1', seed: '1', promo });
    await t.waitForGameTime(page, kUntil);
    const browser = (await t.pageTrace(page)).filter((e) => e.t <= kUntil);
    const want = failures(headless);
    const got = failures(browser);
    if (!want.length) t.fail(`${c.name}: the headless feed did not fail`);
    if (want.map((f) => f.what).join('|') !== got.map((f) => f.what).join('|')) {
      t.fail(`${c.name}: headless failed with ${JSON.stringify(want)}, the page with ${JSON.stringify(got)}`);
    }
    want.forEach((f, i) => {
      if (got[i].t < f.t - 1e-3 || got[i].t > f.t + 2) {
        t.fail(`${c.name}: ${f.what} at ${got[i].t} s in the page, ${f.t} s headless`);
      }
    });
    t.compareEvents('store', headless.filter((e) => e.t <= kUntil), browser, { byName: true });
    console.log(`${c.name}: ${got.map((f) => `${f.what} at ${f.t} s`).join(', ')}, as headless`);
    if (problems.length) t.fail('the page threw: ' + problems.join('; '));
    await context.close();
    feed.closeAllConnections();
    feed.close();
  }

  // The silent server, with the page playing a script: it holds its frames for the network
  // as the runner does, so the failure comes on the runner's frame, once the page itself has
  // ended each request after the 10 s total time-out.
  const held = [];
  const silent = await feedServer(() => {});
  silent.on('request', (request) => {
    const entry = { path: request.url, came: Date.now(), closed: null };
    held.push(entry);
    request.socket.on('close', () => (entry.closed = Date.now()));
  });
  const promo = 'http://127.0.0.1:' + silent.address().port;
  const headless = t.headlessRun('wait 1\n', ['--seed', '1', '--promo-url', promo]);
  const { context, page } = await t.launch();
  await page.route('**/wait.script', (route) => route.fulfill({ body: 'wait 1\n', contentType: 'text/plain' }));
  await t.startGame(page, server.address, { trace: '1', seed: '1', promo, script: server.address + 'wait.script' });
  await page.waitForFunction(() => window.gvPage.scriptEnded, null, { timeout: 40000 });
  const browser = await t.pageTrace(page);
  const want = failures(headless);
  const got = failures(browser);
  if (want.map((f) => `${f.what}@${f.t}`).join('|') !== got.map((f) => `${f.what}@${f.t}`).join('|')) {
    t.fail(`silent: headless failed with ${JSON.stringify(want)}, the page with ${JSON.stringify(got)}`);
  }
  if (held.length < 4) t.fail(`silent: the server saw ${held.length} requests, not the runner's two and the page's two`);
  for (const e of held.slice(-2)) {
    const after = e.closed === null ? null : (e.closed - e.came) / 1000;
    if (after === null || after < 9.5 || after > 15) t.fail(`silent: the page ended ${e.path} ${after} s after it came`);
    console.log(`silent: the page ended ${e.path} ${after.toFixed(1)} s after it came; ${got.map((f) => f.what).join(', ')} at ${got[0].t} s, as headless`);
  }
  await context.close();
  silent.closeAllConnections();
  silent.close();
  console.log('PASS');
  process.exit(0);
})().catch((error) => t.fail(error.stack || String(error)));
