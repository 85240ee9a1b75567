// Track packs a player adds, from the chooser or dropped on the page. Kept
// with the saves; the game finds packs when it starts, so it starts again.
import {playing, stop} from './game.js';
import {say} from './notice.js';

const MAX_PACK_BYTES = 512 * 1024;

async function addPack(store, file) {
  const name = file.name.replace(/[^A-Za-z0-9 ._-]/g, '_');
  if (!/\.pdb$/i.test(name)) {
    say(file.name + ' is not a track pack (a .pdb file)');
    return;
  }
  if (file.size > MAX_PACK_BYTES) {
    say(file.name + ' is too large for a track pack');
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (!store.set('TrackPacks/' + name, bytes)) return;
  say('added ' + name);
  if (playing()) stop('pack');
}

export function watchPacks(store, chooser) {
  chooser.addEventListener('change', () => {
    for (const file of chooser.files) addPack(store, file);
    chooser.value = '';
  });
  document.addEventListener('dragover', event => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', event => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    for (const file of event.dataTransfer.files) addPack(store, file);
  });
}
