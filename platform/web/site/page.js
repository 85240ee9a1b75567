// The page around the game: it loads the game's files, waits for its turn
// among the tabs, and starts the game; each job is a module of its own.
import {audio} from './audio.js';
import {ACTIVITY_LEVEL, ACTIVITY_PLAYING} from './device.js';
import {prepare, start, wake, watchActivity} from './game.js';
import {watchInput} from './input.js';
import {hide, say, show} from './notice.js';
import {keepOffline, levelInPlay} from './offline.js';
import {watchPacks} from './packs.js';
import {askToKeepStorage, openKeeper, openStore} from './saves.js';
import {fitCanvas} from './sizing.js';
import {takeTheGame} from './tablock.js';
import {watchVisibility} from './visibility.js';
import {keepAwake} from './wakelock.js';

const canvas = document.getElementById('screen');
const keeper = openKeeper(openStore(() => localStorage, say));

async function load() {
  const list = await (await fetch('files.json')).json();
  const files = await Promise.all(list.files.map(async name => {
    const response = await fetch(name);
    if (!response.ok) throw new Error(name + ': ' + response.status + ' ' + response.statusText);
    return [name, new Uint8Array(await response.arrayBuffer())];
  }));
  return new Map(files);
}

// A server that does not say application/wasm still serves the bytes.
function compile() {
  return WebAssembly.compileStreaming(fetch('vantorel.wasm')).catch(() =>
    fetch('vantorel.wasm').then(response => response.arrayBuffer()).then(bytes => WebAssembly.compile(bytes)));
}

function browserParts() {
  return {
    locks: navigator.locks,
    Channel: window.BroadcastChannel,
    onLeave: callback => window.addEventListener('pagehide', callback),
  };
}

// What the game does decides how far ahead its sound is mixed, whether the
// screen stays awake, and whether an update may be offered. The offline copy
// is made once the game has drawn its first screen, so its downloads do not
// hold up the game's own.
function followActivity() {
  let offline = false;
  watchActivity(activity => {
    if (!offline) {
      offline = true;
      keepOffline(document.getElementById('update'));
    }
    audio.mixAhead(activity === ACTIVITY_PLAYING);
    keepAwake(activity === ACTIVITY_PLAYING);
    levelInPlay(activity === ACTIVITY_LEVEL || activity === ACTIVITY_PLAYING);
  });
  audio.onChange = wake;   // the sound started or stopped: the game's wait is planned again
}

async function main() {
  fitCanvas(canvas, document.getElementById('stage'));
  followActivity();
  watchVisibility();
  watchInput(canvas);
  watchPacks(keeper, document.getElementById('pack'), document.getElementById('remove'));
  const compiling = compile();
  const loading = load();
  let free = null;
  const waitForTurn = new Promise(resolve => (free = resolve));
  if (!await takeTheGame(() => free(), browserParts())) {
    show('Vantorel is open in another tab: play there, or close it to play here.');
    await waitForTurn;
    hide();
  }
  askToKeepStorage(navigator.storage);
  prepare(await compiling, await loading, keeper);
  start([]);
}

main().catch(error => {
  console.error('the game could not start:', error);
  show('the game could not start: ' + error.message);
});
