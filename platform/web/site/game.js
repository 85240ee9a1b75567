// Hosting the game: each start is a fresh instance of the compiled module,
// with a host object that library.js calls for the game's waits, events,
// screen, sound and end.
import {audio} from './audio.js';
import {ACTIVITY_STOPPED, HEIGHT, LOST_FOCUS, QUIT_EVENT, WIDTH} from './device.js';
import {ask, say, show} from './notice.js';
import {fillFolder, FULL} from './saves.js';
import {later} from './waits.js';

const FOLDER = '/vantorel/';   // the game's folder in its own file system

const screen = document.getElementById('screen').getContext('2d');

let compiled = null;   // the game's WebAssembly module, compiled once
let served = null;     // the archive and the sample packs: name -> bytes
let keeper = null;     // the game's own files: kept, or held until they can be
let game = null;       // the game started last: its host
let deferred = null;   // the events of a start put off while the tab is hidden
let asking = false;    // whether the player is asked about files not kept
let change = null;     // what to change in the game's files once it has stopped
let prepared = null;   // resolves once the game can start
const ready = new Promise(resolve => (prepared = resolve));
let activity = ACTIVITY_STOPPED;
const watchers = [];

// Tells whoever watches what the game is doing (a menu, a level, play), and
// when it has stopped.
export function watchActivity(callback) {
  watchers.push(callback);
}

function noteActivity(now) {
  if (now === activity) return;
  activity = now;
  for (const callback of watchers) callback(now);
}

export function prepare(module, files, ownFiles) {
  compiled = module;
  served = files;
  keeper = ownFiles;
  prepared();
}

function instantiate(host) {
  return (imports, done) => {
    WebAssembly.instantiate(compiled, imports).then(instance => done(instance, compiled),
                                                   e => failed(host, e));
    return {};
  };
}

// How many whole levels the game's own pack reader finds in bytes, read in
// an instance of the game that does not start.
export async function countLevels(bytes) {
  await ready;
  const checker = {ended: true, lastLine: () => ''};
  const module = await createVantorel({host: checker, noInitialRun: true, printErr: () => {},
                                       instantiateWasm: instantiate(checker)});
  module.FS.writeFile('/checked.pdb', bytes);
  return module.ccall('web_pack_levels', 'number', ['string'], ['/checked.pdb']);
}

function newHost() {
  const started = performance.now();
  let waits = 0;
  let image = null;
  let lastLine = '';   // of standard error
  const host = {
    events: [],
    stopping: false,   // set while the page stops the game: nothing waits
    ended: false,
    why: '',           // why the page stopped it
    pending: null,     // the game's wait: its wake-up, whether an event ends it
    audio,
    ticks() {
      return (performance.now() - started) >>> 0;
    },
    // ms null: until an event or a stop, with no timer.
    wait(ms, forEvent, wakeUp) {
      const id = ++waits;
      host.pending = {wakeUp, forEvent, id};
      if (ms === null) return;
      later(ms, () => {
        if (host.pending && host.pending.id === id) host.resume();
      });
    },
    // Until ticks() next changes: a timer of the fraction of a millisecond left.
    waitTick(wakeUp) {
      const now = performance.now() - started;
      host.wait(Math.floor(now) + 1 - now, 0, wakeUp);
    },
    activity(now) {
      if (host === game) noteActivity(now);
    },
    resume() {
      const pending = host.pending;
      if (!pending) return;
      host.pending = null;
      try {
        pending.wakeUp();
      } catch (e) {
        failed(host, e);
      }
    },
    queue(event) {
      host.events.push(event);
      if (host.pending && host.pending.forEvent) host.resume();
    },
    show(heap, rgba, x, y, width, height) {
      if (!image || image.data.buffer !== heap.buffer) {
        image = new ImageData(new Uint8ClampedArray(heap.buffer, rgba, WIDTH * HEIGHT * 4),
                              WIDTH, HEIGHT);
      }
      screen.putImageData(image, 0, 0, x, y, width, height);
    },
    onEnded() {
      host.ended = true;
      if (host === game) noteActivity(ACTIVITY_STOPPED);
      ended(host);
    },
    // A file the game has written whole: 0 when kept, else 1 when the
    // storage is full, 2 when it refused otherwise (platform/web/web.h).
    keep(path, bytes) {
      if (!path.startsWith(FOLDER)) return 2;
      const why = keeper.keep(path.slice(FOLDER.length), bytes);
      return !why ? 0 : why === FULL ? 1 : 2;
    },
    // What the game says of itself (a save that could not land, say) is
    // said on the page too.
    lastLine() {
      return lastLine;
    },
    printErr(text) {
      lastLine = text;
      console.warn(text);
      const own = text.indexOf('vantorel: ');
      if (own >= 0) say(text.slice(own));
    },
  };
  return host;
}

// A game is started only in a tab that is seen: a hidden tab's game would
// play unseen.
export function start(events) {
  if (document.hidden) {
    deferred = events;
    return;
  }
  const host = newHost();
  host.events.push(...events);
  game = host;
  createVantorel({
    host,
    printErr: host.printErr,
    // The game's one fatal path ends it through exit(1); the first wait of
    // the game's loop leaves main as an exit with status 0.
    quit(status, thrown) {
      if (status !== 0) failed(host, thrown);
      throw thrown;
    },
    instantiateWasm: instantiate(host),
    preRun: [module => fillFolder(module.FS, FOLDER, served, keeper)],
  }).catch(e => failed(host, e));
}

// Seen again: the start put off while the tab was hidden, or the game the
// hidden tab stopped, back paused.
export function comeBack() {
  if (deferred) {
    const events = deferred;
    deferred = null;
    start(events);
  } else if (game && game.ended && game.why === 'hidden' && !asking) {
    start([LOST_FOCUS]);
  }
}

export function playing() {
  return !!game && !game.ended;
}

export function queue(event) {
  if (playing()) game.queue(event);
}

// Ends the game's present wait early, so it plans its next one afresh (the
// sound started, say).
export function wake() {
  if (playing() && !game.stopping) game.resume();
}

// Runs the game's stop, here and now: the desktop's stop, saves and all.
export function stop(why) {
  const host = game;
  if (!host || host.ended || host.stopping) return;
  host.why = why;
  host.stopping = true;
  host.events.push(QUIT_EVENT);
  host.resume();
}

// Changes the game's files (it finds packs as it starts): a game that plays
// is stopped first, saving, and starts again paused.
export function changeFiles(what) {
  if (!playing()) return what();
  change = what;
  stop('pack');
}

// Never a claim of a save that did not happen: files the browser would not
// keep are named, held in this tab, and tried again.
function ended(host) {
  if (change) change();
  change = null;
  const unkept = keeper.retry();
  if (unkept.length) askToKeep(host.why, unkept);
  else if (host.why === 'pack') start([LOST_FOCUS]);
  else if (!host.why) show('saved: tap to play again', () => start([]));
}

function askToKeep(why, unkept) {
  asking = true;
  const names = unkept.map(file => file.name).join(', ');
  const reasons = [...new Set(unkept.map(file => file.why))].join('; ');
  const goOn = () => {
    asking = false;
    start(why ? [LOST_FOCUS] : []);
  };
  const retry = () => {
    const still = keeper.retry();
    if (still.length) askToKeep(why, still);
    else if (why) goOn();
    else show('saved: tap to play again', goOn);
  };
  ask(`not saved: ${names} could not be kept (${reasons}). The game goes on from this tab's ` +
      'memory until the browser keeps them.', [['try again', retry], ['play on', goOn]]);
}

// A fatal error of the game ends it through exit(), with its message last on
// standard error.
function failed(host, error) {
  if (host.ended) return;
  host.ended = true;
  if (host === game) noteActivity(ACTIVITY_STOPPED);
  const text = error && error.name === 'ExitStatus' ? host.lastLine() : String(error);
  console.error('the game stopped:', error);
  show('the game stopped: ' + text + ' (tap to try again)', () => start([]));
}
