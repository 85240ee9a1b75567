// The game's page in headless Chromium, played through real pointer and key
// events: what it shows, play, pause, saves across reloads and closed tabs,
// added track packs, sound, and a second tab.
// Environment: VANTOREL_SITE (the page's folder), VANTOREL_PICTURES (the
// web_pictures helper), VANTOREL_PACKBUILD (the pack builder).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, rmSync, truncateSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';

import {GamePage, inProfile, launch, serve, sleep, until} from './driver.mjs';
import {area, cellShows, differences, loadPictures} from './pictures.mjs';

const site = process.env.VANTOREL_SITE;
let server, browser, pictures, work;

// ---- the game's screens, in the game's logical points ----------------------------
const PLAY = [80, 128];
const PAGE_LEFT = [34, 129], PAGE_RIGHT = [124, 129];
const PACK_LEFT = [34, 76], PACK_RIGHT = [124, 76];
// The pause's choices on the bottom strip.
const CONTINUE = [80, 169], EXIT = [80, 187];
const ANSWER_NO = [80, 117];
const BOTTOM_STRIP = [120, 290];   // device pixels
// The score page's table, in device pixels.
const SCORES = {x: 75, y: 114, width: 90, height: 82};

// A pack of one level: a car drives once round a ring and comes home, and the
// time runs out before its second wave, so the game ends with a score of 5.
const QUICK_LEVEL = `time 3
cars 0 2 255
board
rb--7.....
|...|.....
L---J.....
..........
..........
..........
..........
..........
..........
`;

before(async () => {
  work = mkdtempSync(path.join(tmpdir(), 'vantorel-web-'));
  pictures = loadPictures(process.env.VANTOREL_PICTURES, site);
  writeFileSync(path.join(work, 'quick.txt'), QUICK_LEVEL);
  execFileSync(process.env.VANTOREL_PACKBUILD,
               ['--allow-unwinnable', 'Quick', path.join(work, 'quick.pdb'), path.join(work, 'quick.txt')],
               {stdio: 'ignore'});
  // Files that are no track pack: text, bytes at random, nothing at all, a
  // real pack cut short in its level and in its header. Each sorts before
  // quick.pdb, so a pack made of one would come first.
  writeFileSync(path.join(work, 'a-noise.pdb'), Buffer.from('not a track pack at all'.repeat(20)));
  let seed = 1;
  const random = Buffer.from({length: 4096}, () => (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24);
  writeFileSync(path.join(work, 'a-random.pdb'), random);
  writeFileSync(path.join(work, 'a-empty.pdb'), Buffer.alloc(0));
  const quick = readFileSync(path.join(work, 'quick.pdb'));
  writeFileSync(path.join(work, 'b-cut.pdb'), quick.subarray(0, quick.length - 40));
  writeFileSync(path.join(work, 'b-header.pdb'), quick.subarray(0, 60));
  server = await serve(site);
  browser = await launch();
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (work) rmSync(work, {recursive: true, force: true});
});

// Each test plays in a browser profile of its own: its own saves, its own lock.
const withProfile = play => inProfile(browser, play);

// ---- what the canvas shows ------------------------------------------------------------
function stripsWrong(rgba) {
  const {top, bottom} = pictures;
  return differences(rgba, 0, 0, 240, 24, top.pixels, top.width) +
         differences(rgba, 0, 264, 240, 56, bottom.pixels, bottom.width);
}

// The menu picture above the play page's preview of the level, 56 logical
// rows down.
function titleWrong(rgba) {
  return differences(rgba, 0, 24, 240, 84, pictures.title.pixels, pictures.title.width);
}

// The pixels of the pause's strip, with its choices, the canvas does not show.
function pauseWrong(rgba) {
  const {pause} = pictures;
  return differences(rgba, 0, 264, 240, 56, pause.pixels, pause.width);
}

// The same for the strip of a level standing ready for its first tap.
function readyWrong(rgba) {
  const {ready} = pictures;
  return differences(rgba, 0, 264, 240, 56, ready.pixels, ready.width);
}

// A level stands ready until a tap; the bottom strip's starts it.
async function tapToStart(game) {
  await until(async () => readyWrong(await game.pixels()) === 0, 'the level standing ready');
  await game.tapDevice(...BOTTOM_STRIP);
  await until(async () => stripsWrong(await game.pixels()) === 0, 'the strip of play');
}

async function atMenu(game) {
  await until(async () => titleWrong(await game.pixels()) === 0, 'the main menu');
}

// Which tile code the level-1 crossing shows: 1 or 2, or 0 when neither.
async function crossingShows(game) {
  const {cell, cells} = pictures.level;
  const which = cellShows(await game.pixels(), cell, [cells[1], cells[2]]);
  return which < 0 ? 0 : which + 1;
}

function otherCode(code) {
  return code === 1 ? 2 : 1;
}

async function crossingBecomes(game, code) {
  await until(async () => (await crossingShows(game)) === code, `the crossing showing tile ${code}`);
}

// Where the level-1 crossing is to be tapped: its cell's middle.
function crossingPoint() {
  const {cell} = pictures.level;
  return [16 * (cell % 10) + 8, 16 + 16 * Math.floor(cell / 10) + 8];
}

// The canvas stops changing after a tap on a menu: the page has been drawn.
async function settled(game, drawsBefore) {
  let last = -1;
  await until(async () => {
    const {draws} = await game.seen();
    const still = draws.length > drawsBefore && draws.length === last;
    last = draws.length;
    return still;
  }, 'the screen to be drawn', 15000, 150);
}

async function menuTap(game, point) {
  const before = (await game.seen()).draws.length;
  await game.tap(...point);
  await settled(game, before);
}

async function startLevelOne(game) {
  await atMenu(game);
  await game.tap(...PLAY);
  await crossingBecomes(game, pictures.level.code);
  await tapToStart(game);
}

async function scoreTable(game) {
  await menuTap(game, PAGE_RIGHT);
  const {x, y, width, height} = SCORES;
  const table = area(await game.pixels(), x, y, width, height);
  await menuTap(game, PAGE_LEFT);
  return table;
}

async function addPacks(game, ...names) {
  const chooser = await game.page.$('#pack');
  for (const name of names) {
    const before = (await game.seen()).draws.length;
    await chooser.uploadFile(path.join(work, name));
    // The game starts again to find the pack: its menu is drawn afresh.
    await settled(game, before);
  }
  await atMenu(game);
}

// As a file dragged from the desktop and dropped on the page.
async function dropPack(game, name) {
  const before = (await game.seen()).draws.length;
  const bytes = [...readFileSync(path.join(work, name))];
  await game.page.evaluate((fileName, content) => {
    const files = new DataTransfer();
    files.items.add(new File([new Uint8Array(content)], fileName));
    document.getElementById('stage').dispatchEvent(
      new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));
  }, name, bytes);
  await settled(game, before);
  await atMenu(game);
}

// Play's top bar stands where the menu picture's top rows are.
async function inPlay(game) {
  return titleWrong(await game.pixels()) > 1000;
}

// ---- the tests ----------------------------------------------------------------------------
test('the page loads without errors and shows the strips and the menu picture exactly', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url);
    await atMenu(game);
    const rgba = await game.pixels();
    assert.equal(stripsWrong(rgba), 0, 'strips');
    assert.equal(titleWrong(rgba), 0, 'menu picture');
    assert.deepEqual(game.errors, []);
  });
});

test('play! starts level 1, a tap switches its crossing, the bottom strip pauses, continue resumes', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url);
    await startLevelOne(game);
    const {code} = pictures.level;
    await game.tap(...crossingPoint());
    await crossingBecomes(game, otherCode(code));

    await game.tapDevice(...BOTTOM_STRIP);
    await until(async () => pauseWrong(await game.pixels()) === 0, 'the pause picture');
    // Paused, nothing moves.
    const drawsPaused = (await game.seen()).draws.length;
    await sleep(500);
    assert.equal((await game.seen()).draws.length, drawsPaused, 'nothing drawn while paused');

    await game.tap(...CONTINUE);
    await until(async () => pauseWrong(await game.pixels()) > 100, 'the pause picture gone');
    await crossingBecomes(game, otherCode(code));
    const drawsPlaying = (await game.seen()).draws.length;
    await until(async () => (await game.seen()).draws.length > drawsPlaying + 5, 'play going on');
    assert.deepEqual(game.errors, []);
  });
});

test('keys: Return plays, Space pauses and continues, Tab stays the browser\'s', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url);
    await atMenu(game);
    await game.key('Enter');
    await crossingBecomes(game, pictures.level.code);
    await game.key('Enter');   // starts the level standing ready
    await until(async () => stripsWrong(await game.pixels()) === 0, 'the strip of play');
    await game.key(' ');
    await until(async () => pauseWrong(await game.pixels()) === 0, 'Space pauses');
    await game.key(' ');
    await until(async () => pauseWrong(await game.pixels()) > 100, 'Space continues');

    // The page leaves Tab to the browser, which moves the focus with it.
    await game.page.evaluate(() => {
      window.tabKept = null;
      window.addEventListener('keydown', event => {
        if (event.key === 'Tab') setTimeout(() => { window.tabKept = !event.defaultPrevented; });
      });
    });
    await game.key('Tab');
    await until(async () => (await game.page.evaluate(() => window.tabKept)) !== null, 'the Tab key seen');
    assert.equal(await game.page.evaluate(() => window.tabKept), true, 'the browser keeps Tab');
    assert.deepEqual(game.errors, []);
  });
});

// Plays the Quick pack's level to its end for a score, then starts level 1 of
// the default pack and switches its crossing. Returns the Quick pack's table.
async function scoreThenSwitch(game) {
  await atMenu(game);
  await addPacks(game, 'quick.pdb');
  await menuTap(game, PAGE_RIGHT);
  await menuTap(game, PAGE_RIGHT);
  await menuTap(game, PACK_RIGHT);   // the packs are sorted: Quick comes first
  await menuTap(game, PAGE_LEFT);
  await menuTap(game, PAGE_LEFT);
  const empty = await scoreTable(game);
  await game.tap(...PLAY);
  await until(() => inPlay(game), 'the Quick level');
  await tapToStart(game);
  // Time runs out after 6 s and "try again?" waits for its answer; the ring
  // has no crossing, so the same tap does nothing before.
  await until(async () => {
    await game.tap(...ANSWER_NO);
    return titleWrong(await game.pixels()) === 0;
  }, 'the game over screen answered', 20000, 500);
  const scored = await scoreTable(game);
  assert.notDeepEqual(scored, empty, 'a score entered the table');

  await menuTap(game, PAGE_RIGHT);
  await menuTap(game, PAGE_RIGHT);
  await menuTap(game, PACK_LEFT);   // back to the default pack
  await menuTap(game, PAGE_LEFT);
  await menuTap(game, PAGE_LEFT);
  await startLevelOne(game);
  await game.tap(...crossingPoint());
  await crossingBecomes(game, otherCode(pictures.level.code));
  return scored;
}

// After the game came back in play on level 1: to the menu, the Quick pack,
// its table.
async function quickTable(game) {
  await game.tapDevice(...BOTTOM_STRIP);
  await until(async () => pauseWrong(await game.pixels()) === 0, 'the pause picture');
  await until(async () => {
    await game.tap(...EXIT);
    return titleWrong(await game.pixels()) === 0;
  }, 'the menu after exit', 15000, 400);
  await menuTap(game, PAGE_RIGHT);
  await menuTap(game, PAGE_RIGHT);
  await menuTap(game, PACK_RIGHT);
  await menuTap(game, PAGE_LEFT);
  await menuTap(game, PAGE_LEFT);
  return scoreTable(game);
}

// A level that comes back after a reload or a reopened tab is paused: the
// pause picture, and "continue" shows the board as it was left.
async function continueResumed(game) {
  await until(async () => pauseWrong(await game.pixels()) === 0, 'the pause picture');
  await game.tap(...CONTINUE);
  await crossingBecomes(game, otherCode(pictures.level.code));
}

test('a reload resumes the game paused, with the crossing as it was left, scores kept', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url);
    const scored = await scoreThenSwitch(game);
    await game.reload();
    await continueResumed(game);
    assert.deepEqual(await quickTable(game), scored);
    assert.deepEqual(game.errors, []);
  });
});

test('a tab closed during play resumes paused when the page is opened again, scores kept', async () => {
  await withProfile(async context => {
    const first = await GamePage.open(context, server.url);
    const scored = await scoreThenSwitch(first);
    await first.page.close();
    const again = await GamePage.open(context, server.url);
    await continueResumed(again);
    assert.deepEqual(await quickTable(again), scored);
    assert.deepEqual([...first.errors, ...again.errors], []);
  });
});

// The Quick level's board: a ring in the top three rows, where level 1 of the
// default pack has its crossing on the plain board.
async function showsQuickLevel(game) {
  const rgba = await game.pixels();
  const {cell, cells} = pictures.level;
  return titleWrong(rgba) > 1000 && cellShows(rgba, cell, [cells[1], cells[2]]) < 0;
}

// Passes from the play page to the options page, goes one pack on, and back.
async function nextPack(game) {
  await menuTap(game, PAGE_RIGHT);
  await menuTap(game, PAGE_RIGHT);
  const shown = area(await game.pixels(), 0, 24, 240, 240);
  await menuTap(game, PACK_RIGHT);
  const now = area(await game.pixels(), 0, 24, 240, 240);
  await menuTap(game, PAGE_LEFT);
  await menuTap(game, PAGE_LEFT);
  return {shown, now};
}

// The names of the page's kept files.
async function keptNames(game) {
  return game.page.evaluate(() => Object.keys(localStorage).filter(key => key.startsWith('vantorel:'))
    .map(key => key.slice('vantorel:'.length)).sort());
}

async function status(game) {
  return game.page.evaluate(() => document.getElementById('status').textContent);
}

// Chooses the buttons of the page's notice by their labels, one by one.
async function choose(game, ...labels) {
  for (const label of labels) {
    const button = await until(async () => {
      for (const handle of await game.page.$$('#notice button'))
        if (await handle.evaluate(b => b.textContent) === label) return handle;
      return null;
    }, `the choice "${label}"`);
    await button.click();
  }
}

const BROKEN_PACKS = ['a-noise.pdb', 'a-random.pdb', 'a-empty.pdb', 'b-cut.pdb', 'b-header.pdb'];

test('broken packs are refused and nothing is kept; a pack is added, its level starts, and it is removed with its progress', async () => {
  await withProfile(async context => {
    // Counts the writes of each kept file.
    const countWrites = () => {
      window.__writes = [];
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        window.__writes.push(key);
        return set.call(this, key, value);
      };
    };
    const game = await GamePage.open(context, server.url, undefined, countWrites);
    await atMenu(game);
    const chooser = await game.page.$('#pack');
    for (const name of BROKEN_PACKS) {
      await chooser.uploadFile(path.join(work, name));
      await until(async () => (await status(game)).startsWith(name + ' was not added: '), `${name} refused`);
      assert.deepEqual(await keptNames(game), [], `nothing kept for ${name}`);
    }
    await dropPack(game, 'quick.pdb');
    assert.equal(await status(game), 'added quick.pdb');
    await nextPack(game);
    await game.tap(...PLAY);
    await until(() => showsQuickLevel(game), 'the Quick level');

    await game.page.click('#remove');
    await choose(game, 'quick.pdb');
    assert.match(await game.notice(), /^Remove quick\.pdb and its progress/);
    const before = (await game.seen()).draws.length;
    await choose(game, 'remove');
    await settled(game, before);
    assert.equal(await status(game), 'removed quick.pdb');
    const writes = await game.page.evaluate(() => window.__writes);
    assert.ok(writes.includes('vantorel:TrackPacks/quick.sav'), 'its progress was saved as the game stopped');
    const kept = await keptNames(game);
    assert.ok(!kept.some(name => name.startsWith('TrackPacks/quick.')), `pack and progress gone: ${kept}`);
    await atMenu(game);
    assert.deepEqual(game.errors, []);
  });
});

test('after the first tap the audio output runs, and a crossing\'s click reaches it', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url);
    await startLevelOne(game);
    const {states} = await game.seen();
    assert.deepEqual(states, ['running']);
    // The release warning of the first wave fades; the next wave is 6 s away.
    // Eight silent buffers in a row: a quarter of a second.
    const quiet = await until(async () => {
      const {buffers} = await game.seen();
      const last = buffers.slice(-8);
      return last.length === 8 && last.every(b => b.loud === 0) ? buffers.length : 0;
    }, 'silence after the release warning');
    await game.tap(...crossingPoint());
    await until(async () => (await game.seen()).buffers.slice(quiet).some(b => b.loud > 0),
                'the click in the samples handed to Web Audio', 3000);
    const {time} = await game.seen();
    await until(async () => (await game.seen()).time[0] > time[0], 'the audio clock running', 3000);
    assert.deepEqual(game.errors, []);
  });
});

// A browser that offers the page no Web Locks, as on a plain http site.
function withoutLocks() {
  Object.defineProperty(Navigator.prototype, 'locks', {configurable: true, get: () => undefined});
}

for (const [how, prepare] of [['with Web Locks', null], ['without Web Locks', withoutLocks]]) {
  test(`a second tab does not play while the first is open, and plays once it is closed (${how})`, async () => {
    await withProfile(async context => {
      const first = await GamePage.open(context, server.url, undefined, prepare);
      await atMenu(first);
      const second = await GamePage.open(context, server.url, undefined, prepare);
      await until(async () => /another tab/.test(await second.notice()), 'the second tab\'s notice');
      await second.tap(...PLAY);
      await sleep(500);
      assert.equal((await second.seen()).draws.length, 0, 'the second tab draws nothing');
      await first.page.close();
      await until(async () => (await second.notice()) === '', 'the notice gone');
      await atMenu(second);
      assert.deepEqual([...first.errors, ...second.errors], []);
    });
  });
}

// Fills the page's storage with another key until the browser refuses more;
// returns a function that empties it again.
async function fillStorage(game) {
  await game.page.evaluate(() => {
    let size = 1 << 20;
    for (let i = 0; size >= 16; i++) {
      try {
        localStorage.setItem('filler' + i, 'x'.repeat(size));
      } catch (e) {
        size >>= 1;
      }
    }
  });
  return () => game.page.evaluate(() => {
    for (const key of Object.keys(localStorage)) if (key.startsWith('filler')) localStorage.removeItem(key);
  });
}

test('with the storage full, a stop names the files not kept and claims no save; tried again with room, they are kept', async () => {
  await withProfile(async context => {
    const countPersist = () => {
      window.__persistAsked = 0;
      const persist = StorageManager.prototype.persist;
      StorageManager.prototype.persist = function () {
        window.__persistAsked++;
        return persist.call(this);
      };
    };
    const game = await GamePage.open(context, server.url, undefined, countPersist);
    await inPlaySwitched(game);
    assert.equal(await game.page.evaluate(() => window.__persistAsked), 1, 'the storage asked to be kept');
    const keptBefore = await keptRecord(game);
    const empty = await fillStorage(game);
    await game.key('Escape');
    const notice = await until(() => game.notice(), 'the notice');
    assert.match(notice, /^not saved: .*pref0\.prf.* could not be kept \(the browser's storage for this page is full\)/);
    assert.doesNotMatch(notice, /saved: tap/);
    assert.deepEqual(await keptRecord(game), keptBefore, 'the stop\'s save did not land');
    assert.match(await status(game), /could not save .*No space left on device/);

    await choose(game, 'try again');
    assert.match(await game.notice(), /^not saved: /, 'still full');
    await empty();
    await choose(game, 'try again');
    await until(async () => (await game.notice()) === 'saved: tap to play again', 'the saved notice');
    const record = await keptRecord(game);
    assert.equal(record[876 + pictures.level.cell], otherCode(pictures.level.code), 'the game record kept');
    await game.page.click('#notice');
    await continueResumed(game);
    assert.deepEqual(game.errors, []);
  });
});

test('two tabs opened at the same moment without Web Locks: exactly one plays, 20 times', async () => {
  for (let round = 0; round < 20; round++) {
    await withProfile(async context => {
      const tabs = await Promise.all([0, 1].map(() => GamePage.open(context, server.url, undefined, withoutLocks)));
      const told = async () => Promise.all(tabs.map(async tab => /another tab/.test(await tab.notice())));
      await until(async () => (await told()).some(Boolean), `round ${round}: a tab told that another plays`);
      const waiting = await told();
      const player = tabs[waiting.indexOf(false)];
      assert.deepEqual(waiting.filter(Boolean).length, 1, `round ${round}: one tab waits`);
      // Only the tab in front is seen, and only a seen tab starts its game.
      await player.page.bringToFront();
      await until(async () => (await player.seen()).draws.length > 0, `round ${round}: the other tab plays`);
      const other = tabs.find(tab => tab !== player);
      assert.equal((await other.seen()).draws.length, 0, `round ${round}: the waiting tab draws nothing`);
    });
  }
});

// In play with the crossing switched, or on the menu's exit page.
async function inPlaySwitched(game) {
  await startLevelOne(game);
  await game.tap(...crossingPoint());
  await crossingBecomes(game, otherCode(pictures.level.code));
}

async function onExitPage(game) {
  await atMenu(game);
  for (let page = 0; page < 3; page++) await menuTap(game, PAGE_RIGHT);
}

const CLOSE_MARK = [230, 10];   // device pixels: the top strip's right end

const ENDINGS = [
  {how: 'Escape in play', before: inPlaySwitched, end: game => game.key('Escape'), after: continueResumed},
  {how: 'the close mark in play', before: inPlaySwitched, end: game => game.tapDevice(...CLOSE_MARK),
   after: continueResumed},
  {how: '"exit" in the menu', before: onExitPage, end: game => game.tap(...PLAY), after: atMenu},
];

for (const {how, before, end, after} of ENDINGS) {
  test(`${how} saves and shows "saved: tap to play again"; a tap goes on where it was (paused, in play)`, async () => {
    await withProfile(async context => {
      const game = await GamePage.open(context, server.url);
      await before(game);
      await end(game);
      await until(async () => (await game.notice()) === 'saved: tap to play again', 'the notice');
      const saved = await game.page.evaluate(() => localStorage.getItem('vantorel:pref0.prf'));
      assert.ok(saved, 'the game record is kept');
      await game.page.click('#notice');
      await after(game);
      assert.deepEqual(game.errors, []);
    });
  });
}

// With a mouse: the largest whole multiple of device pixels that fits, where it
// fills at least 80 % of the limiting side; else that side filled.
test('the canvas is a whole multiple where that fills 80 % with a mouse, else fills the side, and taps land on it', async () => {
  const views = [
    {width: 480, height: 700, deviceScaleFactor: 1, whole: true},
    {width: 1000, height: 1400, deviceScaleFactor: 1, whole: true},
    {width: 480, height: 700, deviceScaleFactor: 2, whole: true},
    {width: 300, height: 420, deviceScaleFactor: 1.5, whole: false},
    {width: 200, height: 200, deviceScaleFactor: 1, whole: false},
  ];
  for (const {whole, ...view} of views) {
    await withProfile(async context => {
      const game = await GamePage.open(context, server.url, view);
      await atMenu(game);
      const shown = await game.page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const box = canvas.getBoundingClientRect();
        const stage = document.getElementById('stage').getBoundingClientRect();
        return {width: box.width, height: box.height, room: {width: stage.width, height: stage.height},
                rendering: getComputedStyle(canvas).imageRendering};
      });
      // Layout keeps CSS pixels in 64ths, so a size in device pixels is
      // whole to within a few hundredths.
      const ratio = view.deviceScaleFactor;
      const what = JSON.stringify(view);
      assert.equal(shown.rendering, 'pixelated', what);
      const room = {width: Math.floor(shown.room.width * ratio), height: Math.floor(shown.room.height * ratio)};
      const fill = Math.min(room.width / 240, room.height / 320);
      const scale = shown.width * ratio / 240;
      if (whole) {
        assert.ok(Math.abs(scale - Math.round(scale)) < 0.05 / 240, `${what}: width ${shown.width}`);
        assert.ok(Math.abs(shown.height * ratio - 320 * Math.round(scale)) < 0.05, `${what}: height ${shown.height}`);
        assert.equal(Math.round(scale), Math.floor(fill), `${what}: the largest that fits`);
      } else {
        const side = room.width / 240 < room.height / 320 ? shown.width * ratio / room.width
                                                          : shown.height * ratio / room.height;
        assert.ok(side > 0.99 && side <= 1.0001, `${what}: fills ${side} of the limiting side`);
        assert.ok(Math.floor(fill) < 0.8 * fill, `${what}: a whole multiple would fill less than 80 %`);
      }
      // A tap at the scaled place starts play.
      await game.tap(...PLAY);
      await crossingBecomes(game, pictures.level.code);
    });
  }
});

// As the browser tells a page that its tab is hidden, and seen again.
async function setHidden(game, hidden) {
  await game.page.evaluate(value => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => value});
    Object.defineProperty(document, 'visibilityState', {configurable: true,
                                                        get: () => (value ? 'hidden' : 'visible')});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('a hidden tab stops the game with its saves; seen again, it is back in play, paused', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url);
    await startLevelOne(game);
    await game.tap(...crossingPoint());
    await crossingBecomes(game, otherCode(pictures.level.code));
    await setHidden(game, true);
    // The game record: the state at byte 4, the board from byte 876.
    const record = await game.page.evaluate(() => {
      const text = localStorage.getItem('vantorel:pref0.prf');
      return text && Array.from(atob(text), c => c.charCodeAt(0));
    });
    assert.ok(record, 'the game record is kept');
    assert.equal(record[4] | record[5] << 8, 100, 'saved in play');
    assert.equal(record[876 + pictures.level.cell], otherCode(pictures.level.code), 'the crossing as left');
    const drawsHidden = (await game.seen()).draws.length;
    await sleep(300);
    assert.equal((await game.seen()).draws.length, drawsHidden, 'nothing drawn while hidden');

    await setHidden(game, false);
    await until(async () => pauseWrong(await game.pixels()) === 0, 'the pause picture');
    await game.tap(...CONTINUE);
    await crossingBecomes(game, otherCode(pictures.level.code));
    assert.deepEqual(game.errors, []);
  });
});

async function keptRecord(game) {
  return game.page.evaluate(() => {
    const text = localStorage.getItem('vantorel:pref0.prf');
    return text && Array.from(atob(text), c => c.charCodeAt(0));
  });
}

// A browser hides a page before it freezes it. So that the freeze alone is
// seen, the page is told of neither while the test keeps it quiet.
function quietHiding() {
  window.__quiet = false;
  for (const type of ['visibilitychange', 'pagehide']) {
    window.addEventListener(type, event => window.__quiet && event.stopImmediatePropagation(), true);
  }
}

test('a frozen tab stops the game with its saves, as a phone does before it discards it; resumed, it is paused', async () => {
  await withProfile(async context => {
    const game = await GamePage.open(context, server.url, undefined, quietHiding);
    await inPlaySwitched(game);
    await game.page.evaluate(() => (window.__quiet = true));
    const session = await game.page.createCDPSession();
    await session.send('Page.setWebLifecycleState', {state: 'frozen'});
    await session.send('Page.setWebLifecycleState', {state: 'active'});
    const record = await keptRecord(game);
    assert.ok(record, 'the game record is kept');
    assert.equal(record[4] | record[5] << 8, 100, 'saved in play');
    assert.equal(record[876 + pictures.level.cell], otherCode(pictures.level.code), 'the crossing as left');
    await game.page.evaluate(() => (window.__quiet = false));
    await setHidden(game, false);
    await until(async () => pauseWrong(await game.pixels()) === 0, 'the pause picture');
    await game.tap(...CONTINUE);
    await crossingBecomes(game, otherCode(pictures.level.code));
    assert.deepEqual(game.errors, []);
  });
});

test('an archive cut short stops the game with its own message on the page', async () => {
  const broken = path.join(work, 'broken-site');
  cpSync(site, broken, {recursive: true});
  truncateSync(path.join(broken, 'data.bin'), 100);
  const brokenServer = await serve(broken);
  try {
    await withProfile(async context => {
      const game = await GamePage.open(context, brokenServer.url);
      const notice = await until(async () => game.notice(), 'a notice');
      assert.match(notice, /^the game stopped: vantorel: .+ \(tap to try again\)$/);
      assert.ok(game.errors.some(error => error.startsWith('the game stopped:')), 'told on the console');
    });
  } finally {
    await brokenServer.close();
  }
});

test('a kept save that is no longer readable is said and passed over', async () => {
  await withProfile(async context => {
    const damage = () => localStorage.setItem('vantorel:pref0.prf', 'not base64 at all %%%');
    const game = await GamePage.open(context, server.url, undefined, damage);
    await atMenu(game);
    const status = await game.page.evaluate(() => document.getElementById('status').textContent);
    assert.match(status, /^pref0\.prf could not be read back/);
    assert.deepEqual(game.errors, []);
  });
});
