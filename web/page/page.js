// The page around the game: the options its address asks for, the writable folder over
// IndexedDB, the cover whose play button starts the game (and, being a gesture, the
// sound), the full-screen button, the back gesture, and the page hidden and shown.
'use strict';

(function () {
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const play = document.getElementById('play');
  const coverState = document.getElementById('cover-state');
  const writable = '/data';

  // What the page measured, for the browser tests and the figures.
  const page = (window.gvPage = {
    loadedAt: performance.now(),
    firstFrameAt: null,
    frames: [], // [game time, logic ms, draw ms, page ms at its end] a frame
    trace: [], // the trace's JSON lines, with ?trace=1
    traceAt: [], // when each line came, in the page's milliseconds
    ended: null,
    ready: false,
    syncs: 0, // copies of the writable folder into IndexedDB that ended
    syncFailures: 0,
  });

  // The runner's options the address may give.
  function gameArguments() {
    const args = [];
    if (query.get('trace') === '1') args.push('--trace', '/dev/stdout');
    const pairs = { promo: '--promo-url', privacy: '--privacy-url', start: '--start', seed: '--seed' };
    for (const [key, option] of Object.entries(pairs)) {
      if (query.has(key)) args.push(option, query.get(key));
    }
    return args;
  }

  function print(text) {
    if (text.startsWith('{"')) {
      page.trace.push(text);
      page.traceAt.push(performance.now());
    }
    console.log(text);
  }

  window.Module = {
    canvas,
    arguments: [],
    print,
    printErr: (text) => console.warn(text),
    preRun: [
      function () {
        const FS = Module.FS;
        FS.mkdir(writable);
        FS.mount(FS.filesystems.IDBFS, {}, writable);
        Module.addRunDependency('writable');
        FS.syncfs(true, (error) => {
          if (error) console.warn('gv_web: cannot read the saved game back from the browser: ' + error);
          Module.removeRunDependency('writable');
        });
      },
    ],
    onRuntimeInitialized() {
      page.ready = true;
      page.readyAt = performance.now();
      play.disabled = false;
      coverState.textContent = 'Tap to play';
    },
    onGameFrame(time, logicMs, drawMs) {
      if (page.firstFrameAt === null) page.firstFrameAt = performance.now();
      page.frames.push([time, logicMs, drawMs, performance.now()]);
    },
    onWritableSynced(ok) {
      page.syncs += 1;
      if (!ok) page.syncFailures += 1;
    },
    onScriptEnded() {
      page.scriptEnded = true;
    },
    onGameEnded(code) {
      page.ended = code;
      document.getElementById('cover').hidden = false;
      coverState.textContent = 'Thank you for playing';
      play.hidden = true;
    },
  };
  window.gvJava.attach(window.Module, { adCloseAfter: query.get('ad-close') });

  // ?script=URL: the runner script is fetched before the game starts, and played by it.
  let script = Promise.resolve(null);
  if (query.has('script')) {
    script = fetch(query.get('script'))
      .then((answer) => (answer.ok ? answer.text() : Promise.reject(new Error('status ' + answer.status))))
      .catch((error) => {
        console.warn('gv_web: cannot fetch the script ' + query.get('script') + ': ' + error.message);
        return null;
      });
  }

  play.addEventListener('click', async () => {
    if (!page.ready) return;
    const scriptText = await script;
    document.getElementById('cover').hidden = true;
    // The back gesture: one page of history of our own to step back from.
    history.pushState({ game: true }, '');
    const args = gameArguments();
    if (scriptText !== null) {
      Module.FS.writeFile('/script.txt', scriptText);
      args.push('--script', '/script.txt');
    }
    Module.callMain(args);
    if (query.has('freeze')) Module._gv_web_freeze_at(Number(query.get('freeze')));
    canvas.focus();
  });

  addEventListener('popstate', () => {
    if (!Module._gv_web_back) return;
    Module._gv_web_back();
    history.pushState({ game: true }, '');
  });

  document.addEventListener('visibilitychange', () => {
    if (Module._gv_web_visibility) Module._gv_web_visibility(document.hidden ? 1 : 0);
  });

  document.getElementById('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  });
})();
