// The page as a phone's app, in headless Chromium's phone emulation (390 x 844
// at 3x, touch): installable (manifest, icons), started with no network by its
// service worker, an update that waits for the menu, the game filling the
// screen with sharp pixels, touches that neither scroll nor zoom, sound from the
// first touch, the screen kept awake in play; and the keyboard alone.
// Environment: VANTOREL_SITE (the page's folder), VANTOREL_PICTURES (the
// web_pictures helper).
import assert from 'node:assert/strict';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {GamePage, inProfile, launch, serve, until} from './driver.mjs';
import {cellShows, differences, loadPictures} from './pictures.mjs';

const site = process.env.VANTOREL_SITE;
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const PHONE_ON_ITS_SIDE = {...PHONE, width: 844, height: 390, isLandscape: true};
const DESKTOP = {width: 1280, height: 800, deviceScaleFactor: 1};
const PLAY = [80, 128];
const EXIT = [80, 187];   // on the pause's strip
const BOTTOM_STRIP = [120, 290];   // device pixels
let server, browser, pictures;

before(async () => {
  pictures = loadPictures(process.env.VANTOREL_PICTURES, site);
  server = await serve(site);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const withProfile = play => inProfile(browser, play);

// ---- what the canvas shows --------------------------------------------------------
// The menu picture above the play page's preview of the level.
function atMenu(rgba) {
  return differences(rgba, 0, 24, 240, 84, pictures.title.pixels, pictures.title.width) === 0;
}

// The pause's strip, with its choices.
function paused(rgba) {
  const {pause} = pictures;
  return differences(rgba, 0, 264, 240, 56, pause.pixels, pause.width) === 0;
}

// The bottom strip of play: a level standing ready has been started.
function playing(rgba) {
  const {bottom} = pictures;
  return differences(rgba, 0, 264, 240, 56, bottom.pixels, bottom.width) === 0;
}

// A level stands ready until a touch; the bottom strip's starts it.
async function touchToStart(game) {
  await touch(game, 80, 180);
  await shows(game, 'the level in play', playing);
}

// The level-1 crossing's tile code (1 or 2), 0 when it shows neither.
function crossing(rgba) {
  const {cell, cells} = pictures.level;
  return cellShows(rgba, cell, [cells[1], cells[2]]) + 1;
}

function crossingPoint() {
  const {cell} = pictures.level;
  return [16 * (cell % 10) + 8, 16 + 16 * Math.floor(cell / 10) + 8];
}

async function shows(game, what, test) {
  await until(async () => test(await game.pixels()), what);
}

// A touch on a logical point of the game's screen (or, with device, a device pixel).
async function touch(game, x, y, device = false) {
  const [px, py] = device ? await game.at(x, y) : await game.at(Math.floor((3 * x + 1) / 2),
                                                                Math.floor((3 * y + 49) / 2));
  await game.page.touchscreen.tap(px, py);
}

async function startLevelOne(game) {
  await shows(game, 'the main menu', atMenu);
  await touch(game, ...PLAY);
  await shows(game, 'level 1', rgba => crossing(rgba) === pictures.level.code);
  await touchToStart(game);
}

async function controlled(game) {
  await until(() => game.page.evaluate(() => !!navigator.serviceWorker.controller), 'the service worker');
}

// The build's own list of its files, from the service worker it wrote.
function workerFiles(folder) {
  const text = readFileSync(path.join(folder, 'serviceworker.js'), 'utf8');
  return {version: text.match(/const VERSION = '([0-9a-f]+)'/)[1],
          files: JSON.parse(text.match(/const FILES = (\[.*\]);/)[1].replace(/'/g, '"'))};
}

// ---- installable ------------------------------------------------------------------
test('the manifest and its icons load and are the sizes they say; maskable icons keep to their middle', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url, PHONE);
    await shows(game, 'the main menu', atMenu);
    const found = await game.page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const manifest = await (await fetch(link.href)).json();
      const measure = async (src, purpose) => {
        const image = new Image();
        image.src = new URL(src, link.href).href;
        await image.decode();
        // The maskable icon's border outside its middle 80 %: how many colours.
        const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
        const draw = canvas.getContext('2d');
        draw.drawImage(image, 0, 0);
        const {data, width} = draw.getImageData(0, 0, canvas.width, canvas.height);
        const margin = Math.floor(width * 0.1), colours = new Set();
        for (let y = 0; y < width; y++)
          for (let x = 0; x < width; x++)
            if (x < margin || y < margin || x >= width - margin || y >= width - margin)
              colours.add(data.slice(4 * (y * width + x), 4 * (y * width + x) + 4).join());
        return {src, purpose, width: image.naturalWidth, height: image.naturalHeight, border: colours.size};
      };
      const icons = await Promise.all(manifest.icons.map(icon => measure(icon.src, icon.purpose)));
      const touchIcon = await measure(document.querySelector('link[rel=apple-touch-icon]').getAttribute('href'));
      const started = name => performance.getEntriesByName(new URL(name, location.href).href)[0]?.initiatorType;
      return {manifest, icons, touchIcon, theme: document.querySelector('meta[name=theme-color]')?.content,
              preloaded: ['vantorel.wasm', 'index.bin', 'data.bin'].map(started),
              modules: [...document.querySelectorAll('link[rel=modulepreload]')].map(l => l.getAttribute('href')).sort()};
    });
    const {manifest, icons, touchIcon} = found;
    assert.equal(manifest.start_url, './');
    assert.equal(manifest.scope, './');
    assert.ok(['standalone', 'fullscreen'].includes(manifest.display));
    assert.equal(manifest.orientation, 'portrait');
    assert.ok(manifest.name && manifest.short_name && manifest.theme_color && manifest.background_color);
    assert.equal(found.theme, manifest.theme_color);
    for (const icon of manifest.icons) {
      const seen = icons.find(i => i.src === icon.src);
      assert.equal(`${seen.width}x${seen.height}`, icon.sizes, icon.src);
      if (icon.purpose === 'maskable') assert.equal(seen.border, 1, `${icon.src}: one flat colour outside its middle`);
    }
    for (const size of ['192x192', '512x512'])
      for (const purpose of ['any', 'maskable'])
        assert.ok(manifest.icons.some(i => i.sizes === size && i.purpose === purpose), `${size} ${purpose}`);
    assert.equal(`${touchIcon.width}x${touchIcon.height}`, '180x180');
    // The game, the archive and every module of the page are asked for by the
    // page's head, not after a list or an import.
    assert.deepEqual(found.preloaded, ['link', 'link', 'link']);
    const modules = workerFiles(site).files.filter(name => name.endsWith('.js') && name !== 'vantorel.js');
    assert.deepEqual(found.modules, modules.sort());
    assert.deepEqual(game.errors, []);
  });
});

test('the service worker keeps every file of the build, and an offline reload starts the game and plays a level', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url, PHONE);
    await controlled(game);
    const {version, files} = workerFiles(site);
    const cached = await game.page.evaluate(async () => {
      const names = await caches.keys();
      const keys = await (await caches.open(names[0])).keys();
      return {names, kept: keys.map(request => request.url)};
    });
    assert.deepEqual(cached.names, ['vantorel-' + version]);
    assert.deepEqual(cached.kept.map(url => new URL(url).pathname.slice(1)).sort(), [...files].sort());

    const asked = [];
    game.page.on('request', request => asked.push(request));
    await game.page.setOfflineMode(true);
    await game.reload();
    await startLevelOne(game);
    await touch(game, ...crossingPoint());
    await shows(game, 'the crossing switched', rgba => crossing(rgba) === 3 - pictures.level.code);
    for (const request of asked) {
      const name = new URL(request.url()).pathname.slice(1) || 'index.html';
      assert.ok(files.includes(name), `${name} is in the build's list`);
      assert.ok(request.response()?.fromServiceWorker(), `${name} came from the service worker`);
    }
    assert.ok(asked.length >= files.length - 8, `the page loaded ${asked.length} files`);
    await game.page.setOfflineMode(false);
    assert.deepEqual(game.errors, []);
  });
});

test('a new version waits while a level is in play, paused too, and is offered in the menu', async () => {
  const folder = mkdtempSync(path.join(tmpdir(), 'vantorel-update-'));
  cpSync(site, folder, {recursive: true});
  const own = await serve(folder);
  try {
    await withProfile(async context => {
      const game = await GamePage.open(context, own.url, PHONE);
      await controlled(game);
      await startLevelOne(game);
      // A new build: the worker's list and hash change.
      const {version} = workerFiles(folder);
      const next = version.split('').reverse().join('');
      const worker = path.join(folder, 'serviceworker.js');
      writeFileSync(worker, readFileSync(worker, 'utf8').replace(version, next));
      await game.page.evaluate(() => navigator.serviceWorker.getRegistration().then(r => r.update()));
      await until(() => game.page.evaluate(() => navigator.serviceWorker.getRegistration()
        .then(r => !!r.waiting)), 'the new version installed');
      const offered = () => game.page.evaluate(() => !document.getElementById('update').hidden);
      assert.equal(await offered(), false, 'not offered in play');
      await touch(game, ...BOTTOM_STRIP, true);
      await shows(game, 'the pause', paused);
      assert.equal(await offered(), false, 'not offered while paused');
      await touch(game, ...EXIT);
      await shows(game, 'the main menu', atMenu);
      await until(offered, 'the update offered in the menu');
      const button = await game.page.$('#update');
      assert.equal(await button.evaluate(b => b.textContent), 'a new version is ready: tap to update');
      await Promise.all([game.page.waitForNavigation(), button.tap()]);
      await shows(game, 'the main menu of the new version', atMenu);
      assert.deepEqual(await game.page.evaluate(() => caches.keys()), ['vantorel-' + next]);
      assert.deepEqual(game.errors, []);
    });
  } finally {
    await own.close();
    rmSync(folder, {recursive: true, force: true});
  }
});

// ---- the screen ---------------------------------------------------------------------
test('the game fills 95 % of the limiting side, upright and on its side, and the desktop keeps whole multiples', async () => {
  for (const [view, side] of [[PHONE, 'width'], [PHONE_ON_ITS_SIDE, 'height'], [DESKTOP, null]]) {
    await withProfile(async context => {
      const game = await GamePage.open(context, server.url, view);
      await shows(game, 'the main menu', atMenu);
      const box = await game.box();
      const what = `${view.width} x ${view.height}`;
      if (side) {
        assert.ok(box[side] >= 0.95 * view[side], `${what}: ${side} ${box[side]}`);
        assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= view.width + 0.01 &&
                  box.y + box.height <= view.height + 0.01, `${what}: on the screen`);
      } else {
        assert.equal(box.width % 240, 0, `${what}: a whole multiple, ${box.width}`);
        assert.ok(box.height >= 0.8 * (view.height - 28), `${what}: fills 80 %`);
      }
    });
  }
});

test('every game pixel shows as a block of one flat colour, its own, at the phone\'s scale', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url, PHONE);
    await shows(game, 'the main menu', atMenu);
    const box = await game.box();
    const shot = await game.page.screenshot({encoding: 'base64', clip: box});
    const result = await game.page.evaluate(async shot => {
      const picture = await createImageBitmap(await (await fetch('data:image/png;base64,' + shot)).blob());
      const canvas = new OffscreenCanvas(picture.width, picture.height);
      const draw = canvas.getContext('2d');
      draw.drawImage(picture, 0, 0);
      const seen = draw.getImageData(0, 0, picture.width, picture.height).data;
      const screen = document.getElementById('screen');
      const own = screen.getContext('2d').getImageData(0, 0, 240, 320).data;
      const scale = picture.width / 240;
      let blocks = 0, mixed = 0, other = 0;
      for (let gy = 0; gy < 320; gy++)
        for (let gx = 0; gx < 240; gx++) {
          // The block's inside: its edges may fall either way by a device pixel.
          const x0 = Math.ceil(gx * scale) + 1, x1 = Math.floor((gx + 1) * scale) - 1;
          const y0 = Math.ceil(gy * scale) + 1, y1 = Math.floor((gy + 1) * scale) - 1;
          const first = 4 * (y0 * picture.width + x0);
          let flat = true;
          for (let y = y0; y < y1 && flat; y++)
            for (let x = x0; x < x1 && flat; x++)
              for (let c = 0; c < 3; c++) if (seen[4 * (y * picture.width + x) + c] !== seen[first + c]) flat = false;
          const mine = 4 * (gy * 240 + gx);
          let near = true;
          for (let c = 0; c < 3; c++) if (Math.abs(seen[first + c] - own[mine + c]) > 2) near = false;
          blocks++;
          if (!flat) mixed++;
          if (!near) other++;
        }
      return {scale, blocks, mixed, other};
    }, shot);
    assert.ok(result.scale > 4.8, `the phone's scale, ${result.scale}`);
    assert.equal(result.blocks, 240 * 320);
    assert.equal(result.mixed, 0, 'blocks with more than one colour inside');
    assert.equal(result.other, 0, 'blocks of another colour than their pixel');
  });
});

// ---- touch ------------------------------------------------------------------------------
test('a swipe, a pinch and a double tap neither scroll, zoom nor select', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url, PHONE);
    await shows(game, 'the main menu', atMenu);
    const cdp = await game.page.createCDPSession();
    const bar = await (await game.page.$('#bar')).boundingBox();
    for (const [x, y] of [[195, 400], [bar.x + 20, bar.y + bar.height / 2]]) {
      await cdp.send('Input.synthesizeScrollGesture', {x, y, yDistance: -400, xDistance: -100, gestureSourceType: 'touch'});
      await cdp.send('Input.synthesizePinchGesture', {x, y, scaleFactor: 2.5, gestureSourceType: 'touch'});
      await cdp.send('Input.synthesizeTapGesture', {x, y, tapCount: 2, gestureSourceType: 'touch'});
    }
    const view = await game.page.evaluate(() => ({scale: visualViewport.scale, x: scrollX, y: scrollY,
                                                  top: visualViewport.pageTop, selected: String(getSelection())}));
    assert.deepEqual(view, {scale: 1, x: 0, y: 0, top: 0, selected: ''});
    // Headless Chromium zooms on no pinch even where a phone would: what keeps
    // a phone from it is checked as the page states it.
    const stated = await game.page.evaluate(() => {
      const style = element => getComputedStyle(element);
      const parts = [document.documentElement, document.body, ...document.querySelectorAll('#stage, #bar, #notice, #screen')];
      return {viewport: document.querySelector('meta[name=viewport]').content,
              // An element's touches do what its ancestors' allow at most.
              touch: [...new Set(parts.slice(0, 2).map(element => style(element).touchAction))],
              select: [...new Set(parts.map(element => style(element).userSelect))],
              // A long press's menu, anywhere on the page.
              callout: !document.getElementById('bar').dispatchEvent(
                new MouseEvent('contextmenu', {bubbles: true, cancelable: true}))};
    });
    assert.match(stated.viewport, /user-scalable=no/);
    assert.match(stated.viewport, /maximum-scale=1\b/);
    assert.match(stated.viewport, /viewport-fit=cover/);
    assert.deepEqual(stated.touch, ['none']);
    assert.deepEqual(stated.select, ['none']);
    assert.equal(stated.callout, true, 'the long press\'s menu held back');
    assert.deepEqual(game.errors, []);
  });
});

// Asks the page without a user's gesture, as page.evaluate would grant one.
async function askQuietly(cdp, expression) {
  const {result} = await cdp.send('Runtime.evaluate', {expression, returnByValue: true});
  return result.value;
}

test('the first touch starts the sound, a touch switches level 1\'s crossing', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url, PHONE);
    const cdp = await game.page.createCDPSession();
    await until(() => askQuietly(cdp, '!!(window.__seen && window.__seen.menuAt)'), 'the main menu');
    assert.equal(await askQuietly(cdp, 'navigator.userActivation.hasBeenActive'), false, 'no gesture yet');
    await touch(game, ...PLAY);
    await until(async () => (await game.seen()).states[0] === 'running', 'the audio output running', 3000);
    await shows(game, 'level 1', rgba => crossing(rgba) === pictures.level.code);
    await touchToStart(game);
    await touch(game, ...crossingPoint());
    await shows(game, 'the crossing switched', rgba => crossing(rgba) === 3 - pictures.level.code);
    await touch(game, ...crossingPoint());
    await shows(game, 'the crossing switched back', rgba => crossing(rgba) === pictures.level.code);
    assert.deepEqual(game.errors, []);
  });
});

// Notes every screen wake lock the page takes.
function watchWakeLocks() {
  const locks = window.__locks = [];
  const request = navigator.wakeLock.request.bind(navigator.wakeLock);
  navigator.wakeLock.request = async type => {
    const lock = await request(type);
    locks.push(lock);
    return lock;
  };
}

test('the screen is kept awake in play and let go on a pause and in the menu', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url, PHONE, watchWakeLocks);
    const held = () => game.page.evaluate(() => window.__locks.filter(lock => !lock.released).length);
    await shows(game, 'the main menu', atMenu);
    assert.equal(await held(), 0, 'none in the menu');
    await startLevelOne(game);
    await until(async () => (await held()) === 1, 'a wake lock in play');
    await touch(game, ...BOTTOM_STRIP, true);
    await shows(game, 'the pause', paused);
    await until(async () => (await held()) === 0, 'the lock let go on the pause');
    await touch(game, ...EXIT);
    await shows(game, 'the main menu', atMenu);
    assert.equal(await held(), 0, 'none in the menu');
    assert.deepEqual(game.errors, []);
  });
});

// ---- the keyboard alone ------------------------------------------------------------------
test('with the keyboard alone: Tab reaches the named game, Return starts a level, Space pauses and continues, Enter answers the saved notice', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url, DESKTOP);
    await shows(game, 'the main menu', atMenu);
    const focused = () => game.page.evaluate(() => document.activeElement.id);
    await game.key('Tab');
    assert.equal(await focused(), 'screen');
    const named = await game.page.evaluate(() => ({
      name: document.getElementById('screen').getAttribute('aria-label'),
      notice: document.getElementById('notice').getAttribute('aria-live'),
      status: document.getElementById('status').getAttribute('aria-live'),
    }));
    assert.match(named.name, /Vantorel/);
    assert.equal(named.notice, 'assertive');
    assert.equal(named.status, 'polite');
    await game.key('Enter');
    await shows(game, 'level 1', rgba => crossing(rgba) === pictures.level.code);
    await game.key('Enter');   // starts the level standing ready
    await shows(game, 'the level in play', playing);
    await game.key('Space');
    await shows(game, 'the pause', paused);
    await game.key('Space');
    await shows(game, 'play again', rgba => !paused(rgba) && crossing(rgba) === pictures.level.code);
    await game.key('Escape');
    await until(async () => /saved/.test(await game.notice()), 'the saved notice');
    assert.equal(await focused(), 'notice');
    await game.key('Enter');
    await until(async () => (await game.notice()) === '', 'the notice answered');
    assert.equal(await focused(), 'screen');
    await shows(game, 'the game again, back in its level, paused', paused);
    assert.deepEqual(game.errors, []);
  });
});
