// The Java side of the app in the page: it takes the game's messages from the platform
// channel and answers as the device's Java side does, through the same entry, as the
// desktop player's simulated side does:
// - "loadAdMobBanner": a banner strip over the top of the canvas; its height (a twentieth
//   of the frame, in the frame's pixels) is reported on the next frame as "returnFromBanner";
// - "hideAd" / "showAd": the strip hidden / shown;
// - "requestAdMobInterstitial": an ad is fetched (nothing shows);
// - "loadAdMobInterstitial": a full-screen ad over the canvas until a click or its time is
//   up (4.5 s of the game's time, ?ad-close=S or never), then "onCloseReturn";
// - "savePhoto": the game's picture is kept in the gallery (the writable folder's
//   "gallery", so it stays after a reload) and offered as a download.
// Addresses the game opens: web pages open in a new tab; store links are only shown.
'use strict';

(function () {
  const captureFile = 'GalleryImageName.png';
  const banner = document.getElementById('banner');
  const ad = document.getElementById('ad');
  const links = document.getElementById('links');
  const toast = document.getElementById('toast');
  const gallery = document.getElementById('gallery');
  const pictures = document.getElementById('gallery-pictures');
  let Module = null;
  let adCloseAfter = 4.5;
  let adShowing = false;
  let adCloseAt = 0;
  let toastTimer = 0;

  function note(what, detail) {
    callWithStrings('_gv_web_note', [what, detail || '']);
  }

  function deliver(name, json, nextFrame) {
    callWithStrings('_gv_web_deliver', [name, json || ''], [nextFrame ? 1 : 0]);
  }

  // Calls an entry of the game with strings copied into its memory for the call.
  function callWithStrings(entry, strings, numbers) {
    if (!Module || !Module[entry]) return;
    const pointers = strings.map((text) => {
      const bytes = new TextEncoder().encode(text + '\0');
      const at = Module._malloc(bytes.length);
      Module.HEAPU8.set(bytes, at);
      return at;
    });
    try {
      Module[entry](...pointers, ...(numbers || []));
    } finally {
      pointers.forEach((at) => Module._free(at));
    }
  }

  function frameHeight() {
    return Module.canvas.height || 960;
  }

  function bannerHeight() {
    return Math.max(1, Math.round(frameHeight() / 20));
  }

  function showBanner(shown) {
    banner.style.height = (100 * bannerHeight()) / frameHeight() + '%';
    banner.hidden = !shown;
    note('banner', shown ? 'shown' : 'hidden');
  }

  function closeAd(how) {
    adShowing = false;
    ad.hidden = true;
    note('interstitial', 'closed ' + how);
    deliver('onCloseReturn', '', false);
  }

  function say(html, seconds) {
    toast.innerHTML = html;
    toast.hidden = false;
    clearTimeout(toastTimer);
    toastTimer = setTimeout(() => (toast.hidden = true), seconds * 1000);
  }

  function galleryFolder() {
    return '/data/gallery';
  }

  function pictureUrl(path) {
    const bytes = Module.FS.readFile(path);
    return URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
  }

  function savePhoto() {
    const FS = Module.FS;
    const from = '/data/' + captureFile;
    if (!FS.analyzePath(from).exists) {
      note('savePhoto', 'no picture at ' + from);
      return;
    }
    const folder = galleryFolder();
    if (!FS.analyzePath(folder).exists) FS.mkdir(folder);
    // A new name each time: earlier pictures of the gallery are never overwritten.
    let serial = 0;
    let to;
    do {
      to = folder + '/GlimmerVeil-' + String(++serial).padStart(4, '0') + '.png';
    } while (FS.analyzePath(to).exists);
    try {
      FS.writeFile(to, FS.readFile(from));
    } catch (error) {
      note('savePhoto', 'cannot copy to ' + to + ': ' + error);
      return;
    }
    note('savePhoto', to);
    // A copy that fails is logged by the game, as for its own writes.
    if (Module.gvPersistWritable) Module.gvPersistWritable();
    const name = to.slice(folder.length + 1);
    say('Photo saved in the gallery. <a download="' + name + '" href="' + pictureUrl(to) + '">Download it</a>', 6);
  }

  function showGallery() {
    pictures.textContent = '';
    const folder = galleryFolder();
    const names = Module && Module.FS && Module.FS.analyzePath(folder).exists
      ? Module.FS.readdir(folder).filter((n) => n.endsWith('.png')).sort()
      : [];
    for (const name of names) {
      const link = document.createElement('a');
      link.href = pictureUrl(folder + '/' + name);
      link.download = name;
      const image = document.createElement('img');
      image.src = link.href;
      image.alt = name;
      link.appendChild(image);
      pictures.appendChild(link);
    }
    if (!names.length) pictures.textContent = 'No photos yet.';
    gallery.hidden = false;
  }

  const java = (window.gvJava = {
    attach(module, options) {
      Module = module;
      Module.gvJava = java;
      if (options.adCloseAfter === 'never') adCloseAfter = null;
      else if (options.adCloseAfter && !isNaN(Number(options.adCloseAfter))) adCloseAfter = Number(options.adCloseAfter);
    },

    onMessage(text) {
      let name = '';
      try {
        name = JSON.parse(text).calling_method_name || '';
      } catch (error) {
        return;
      }
      if (name === 'loadAdMobBanner') {
        showBanner(true);
        // The game registers its answer only after sending, so the answer comes a frame later.
        deliver('returnFromBanner', JSON.stringify({ bundleid: String(bannerHeight()) }), true);
      } else if (name === 'hideAd') {
        showBanner(false);
      } else if (name === 'showAd') {
        showBanner(true);
      } else if (name === 'requestAdMobInterstitial') {
        note('interstitial', 'fetched');
      } else if (name === 'loadAdMobInterstitial') {
        if (adShowing) return;
        adShowing = true;
        ad.hidden = false;
        note('interstitial', 'shown');
        if (adCloseAfter !== null) adCloseAt = Module._gv_web_game_time() + adCloseAfter;
      } else if (name === 'savePhoto') {
        savePhoto();
      }
    },

    // The start of each game frame, at its time.
    frame(time) {
      if (adShowing && adCloseAfter !== null && time + 1e-3 >= adCloseAt) closeAd('timed');
    },

    openUrl(url) {
      const web = /^https?:\/\//i.test(url);
      links.textContent = '';
      const link = document.createElement(web ? 'a' : 'span');
      link.textContent = url;
      if (web) {
        link.href = url;
        link.target = '_blank';
        link.rel = 'noopener noreferrer';
      }
      links.append(web ? 'Opened: ' : 'Store page: ', link);
      links.hidden = false;
      setTimeout(() => (links.hidden = true), 8000);
      // The tap that led here is a moment old: the browser still counts it as the person's.
      if (web) window.open(url, '_blank', 'noopener,noreferrer');
    },

    isAdShowing: () => adShowing,
    // A runner script's touch while the ad shows: a click on the ad.
    clickAd() {
      if (adShowing) closeAd('clicked');
    },
    showGallery,
  });

  ad.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (adShowing) closeAd('clicked');
  });
  document.getElementById('gallery-open').addEventListener('click', showGallery);
  document.getElementById('gallery-close').addEventListener('click', () => (gallery.hidden = true));
})();
