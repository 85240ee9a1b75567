// Hosting the game: each start is a fresh instance of the compiled module,
// with a host object that library.js calls for the game's waits, events,
// screen, sound and end.
import {audio} from './audio.js';
import {HEIGHT, LOST_FOCUS, QUIT_EVENT, WIDTH} from './device.js';
import {say, show} from './notice.js';
import {fillFolder} from './saves.js';
import {later} from './waits.js';

const FOLDER = '/vantorel/';   // the game's folder in its own file system

const screen = document.getElementById('screen').getContext('2d');

let compiled = null;   // the game's WebAssembly module, compiled once
let served = null;     // the archive and the sample packs: name -> bytes
let store = null;      // the kept files
let game = null;       // the game started last: its host
let deferred = null;   // the events of a start put off while the tab is hidden

export function prepare(module, files, kept) {
  compiled = module;
  served = files;
  store = kept;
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
    wait(ms, forEvent, wakeUp) {
      const id = ++waits;
      host.pending = {wakeUp, forEvent, id};
      later(ms, () => {
        if (host.pending && host.pending.id === id) host.resume();
      });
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
      ended(host);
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
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(compiled, imports).then(instance => done(instance, compiled),
                                                     e => failed(host, e));
      return {};
    },
    preRun: [module => fillFolder(module.FS, FOLDER, served, store)],
  }).catch(e => failed(host, e));
}

// The start put off while the tab was hidden, now; false when there was none.
export function startDeferred() {
  if (!deferred) return false;
  const events = deferred;
  deferred = null;
  start(events);
  return true;
}

export function playing() {
  return !!game && !game.ended;
}

// Why the page stopped the game that has ended; null while one plays.
export function stoppedFor() {
  return game && game.ended ? game.why : null;
}

export function queue(event) {
  if (playing()) game.queue(event);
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

function ended(host) {
  if (host.why === 'pack') start([LOST_FOCUS]);
  else if (!host.why) show('saved: tap to play again', () => start([]));
}

// A fatal error of the game ends it through exit(), with its message last on
// standard error.
function failed(host, error) {
  if (host.ended) return;
  host.ended = true;
  const text = error && error.name === 'ExitStatus' ? host.lastLine() : String(error);
  console.error('the game stopped:', error);
  show('the game stopped: ' + text + ' (tap to try again)', () => start([]));
}
