// What the browser tests share: our page server and the promotion server on loopback ports
// of their own, Debian's Chromium driven headless with a fresh profile, a headless run of
// the desktop runner to hold the page's trace against, and the page's game clock.
'use strict';

const { chromium } = require('playwright-core');
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const root = path.resolve(__dirname, '..', '..');
const env = {
  site: process.env.GV_SITE || path.join(root, 'build/web/site'),
  player: process.env.GV_PLAYER || path.join(root, 'build/dev/player/gv_player'),
  promoserve: process.env.GV_PROMOSERVE || path.join(root, 'build/dev/tools/promoserve/gv_promoserve'),
};
// The design's size in its units, the same as the page's frame in pixels.
const design = { width: 640, height: 960 };

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'gv-web-test-'));
const children = [];
process.on('exit', () => {
  for (const child of children) child.kill();
  try {
    fs.rmSync(work, { recursive: true, force: true });
  } catch (error) {
    // A browser profile still being let go of; the folder is a temporary one.
  }
});

function fail(message) {
  console.error('FAIL: ' + message);
  process.exit(1);
}

// Starts a server and resolves with the address from its first line that names one.
function serve(command, args, pattern) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    children.push(child);
    let seen = '';
    const timer = setTimeout(() => reject(new Error(command + ' did not start: ' + seen)), 10000);
    const read = (chunk) => {
      seen += chunk;
      const found = seen.match(pattern);
      if (found) {
        clearTimeout(timer);
        resolve({ address: found[1], log: () => seen });
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('exit', (code) => reject(new Error(command + ' ended with ' + code + ': ' + seen)));
  });
}

function servePage() {
  return serve('python3', [path.join(root, 'web/serve.py'), '--root', env.site, '--port', '0', '--quiet'],
    /serving .* at (http:\/\/[^\s]+\/)/);
}

function servePromotion() {
  return serve(env.promoserve, ['--port', '0'], /at (http:\/\/127\.0\.0\.1:\d+)/);
}

// A loopback address nothing listens on (a port just given up): the feed fails at once, in
// the page and headless alike.
function deadPromotionAddress() {
  return new Promise((resolve) => {
    const probe = require('net').createServer();
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve('http://127.0.0.1:' + port));
    });
  });
}

// Debian's Chromium, wherever PATH finds it; Playwright never downloads a browser here.
function chromiumOnPath() {
  if (process.env.GV_CHROMIUM) return process.env.GV_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(':')) {
    const candidate = path.join(folder, 'chromium');
    if (folder && fs.existsSync(candidate)) return candidate;
  }
  fail('no chromium on PATH (scripts/setup installs it)');
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumOnPath(),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required'],
    viewport: design,
    deviceScaleFactor: 1,
  });
  const page = context.pages()[0] || (await context.newPage());
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  return { context, page, problems };
}

// Opens the page and presses the cover's play button, as a person does.
async function startGame(page, address, query) {
  await page.goto(address + '?' + new URLSearchParams(query).toString());
  await page.waitForFunction(() => window.gvPage && window.gvPage.ready, null, { timeout: 30000 });
  await page.click('#play');
}

function gameTime(page) {
  return page.evaluate(() => {
    const frames = window.gvPage.frames;
    return frames.length ? frames[frames.length - 1][0] : 0;
  });
}

// Until the game's own clock reads at least `seconds`.
async function waitForGameTime(page, seconds, timeoutMs = 60000) {
  await page.waitForFunction(
    (t) => { const f = window.gvPage.frames; return f.length > 0 && f[f.length - 1][0] >= t - 1e-6; },
    seconds, { timeout: timeoutMs, polling: 'raf' });
}

async function waitForTrace(page, kind, name, timeoutMs = 30000) {
  await page.waitForFunction(([k, n]) => window.gvPage.trace.some((line) => {
    const e = JSON.parse(line);
    return e.kind === k && (n === undefined || e.name === n);
  }), [kind, name], { timeout: timeoutMs });
}

async function pageTrace(page) {
  return (await page.evaluate(() => window.gvPage.trace)).map((line) => JSON.parse(line));
}

// A point in design units (origin bottom left), clicked where the canvas shows it.
async function clickDesign(page, point) {
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.click(box.x + (point.x / design.width) * box.width,
    box.y + (1 - point.y / design.height) * box.height);
}

// The desktop runner headless on the same script; its trace as events.
function headlessRun(scriptText, args = []) {
  const script = path.join(work, 'run-' + Date.now() + '.script');
  const trace = script.replace(/\.script$/, '.jsonl');
  fs.writeFileSync(script, scriptText);
  execFileSync(env.player, ['--headless', '--script', script, '--trace', trace, ...args], { stdio: 'pipe' });
  return fs.readFileSync(trace, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
}

function commands(text) {
  const out = [];
  for (const raw of text.split('\n')) {
    const words = raw.split(/\s+/).filter(Boolean);
    const comment = words.findIndex((w) => w.startsWith('#'));
    if (comment >= 0) words.length = comment;
    if (words.length) out.push(words);
  }
  return out;
}

// Plays a runner script in the page with real clicks: each tap once the page's game clock
// has reached the moment the headless run of the same script tapped, at the point that run
// found (a named node's centre, from its trace). Returns the game time the script ends at.
async function playScript(page, scriptText, headless) {
  const points = headless.filter((e) => e.kind === 'script-point');
  let at = 0;
  let named = 0;
  for (const [command, ...args] of commands(scriptText)) {
    if (command === 'wait') {
      // The runner steps whole frames: a wait is rounded to the nearest frame.
      at += Math.round(Number(args[0]) * 30) / 30;
    } else if (command === 'tap') {
      let point;
      if (args[0].startsWith('@')) {
        const found = points[named++];
        if (!found || found.name !== args[0]) fail(`the headless run found no ${args[0]}`);
        const [x, y] = found.value.split(' ').map(Number);
        point = { x, y };
        at = found.t;  // the runner's own clock when it tapped
      } else {
        point = { x: Number(args[0]), y: Number(args[1]) };
      }
      await waitForGameTime(page, at);
      await clickDesign(page, point);
    } else if (command !== 'shot') {
      fail(`the browser tests play no '${command}'`);
    }
  }
  return at;
}

// Two PNG pictures compared in the page: the share of pixels more than `far` apart in some
// channel, and the mean difference a channel, or the sizes when they differ.
function comparePictures(page, actual, expected, far = 48) {
  return page.evaluate(async ([a, b, farApart]) => {
    const pixels = async (base64) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + base64;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return { width: image.width, height: image.height, data: context.getImageData(0, 0, image.width, image.height).data };
    };
    const one = await pixels(a);
    const two = await pixels(b);
    if (one.width !== two.width || one.height !== two.height) {
      return { size: `${one.width}x${one.height} against ${two.width}x${two.height}` };
    }
    let apart = 0;
    let sum = 0;
    for (let i = 0; i < one.data.length; i += 4) {
      let most = 0;
      for (let c = 0; c < 3; c++) {
        const d = Math.abs(one.data[i + c] - two.data[i + c]);
        sum += d;
        most = Math.max(most, d);
      }
      if (most > farApart) apart++;
    }
    const count = one.data.length / 4;
    return { far: apart / count, mean: sum / (count * 3) };
  }, [actual.toString('base64'), expected.toString('base64'), far]);
}

// A few more drawn frames of a held moment, without the page's own buttons over it.
async function settleHeldFrame(page) {
  await page.evaluate(() => new Promise((done) => {
    document.getElementById('controls').hidden = true;
    let left = 4;
    const next = () => (--left ? requestAnimationFrame(next) : done());
    requestAnimationFrame(next);
  }));
}

// Holds the page's events of `kind` against the headless run's: the same ones in the same
// order, none earlier. With `byName` the order is kept per name (a stored key's writes):
// answers from the network come on a later frame in the page than on the runner, which
// waits for them, so writes of different keys may interleave differently. `same` says
// when two values match.
function compareEvents(kind, headless, page, { byName = false, same = (a, b) => a === b } = {}) {
  const groups = (events) => {
    const out = new Map();
    for (const e of events.filter((x) => x.kind === kind)) {
      const key = byName ? e.name : '';
      if (!out.has(key)) out.set(key, []);
      out.get(key).push(e);
    }
    return out;
  };
  const want = groups(headless);
  const got = groups(page);
  const shown = (e) => (e ? `${e.name} ${e.value || ''} at ${e.t}` : 'nothing');
  let count = 0;
  for (const key of new Set([...want.keys(), ...got.keys()])) {
    const a = want.get(key) || [];
    const b = got.get(key) || [];
    for (let i = 0; i < Math.max(a.length, b.length); i++) {
      if (!a[i] || !b[i] || a[i].name !== b[i].name || !same(a[i].value || '', b[i].value || '')) {
        fail(`${kind}${byName ? ' ' + key : ''} #${i + 1}: headless ${shown(a[i])}, page ${shown(b[i])}`);
      }
      if (b[i].t < a[i].t - 1e-3) fail(`${kind} ${a[i].name} came earlier in the page: ${b[i].t} < ${a[i].t}`);
      count++;
    }
  }
  return count;
}

function readPageFile(page, file) {
  return page.evaluate((f) => {
    const FS = window.Module.FS;
    return FS.analyzePath(f).exists ? Array.from(FS.readFile(f)) : null;
  }, file);
}

module.exports = {
  root, env, design, work, fail, servePage, servePromotion, deadPromotionAddress, launch,
  startGame, gameTime, waitForGameTime, waitForTrace, pageTrace, clickDesign, headlessRun, readPageFile,
  playScript, comparePictures, settleHeldFrame, compareEvents,
};
