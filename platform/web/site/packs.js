// Track packs a player adds, from the chooser or dropped on the page, and
// removes. A pack is kept with the saves only when the game's own pack reader
// finds a level in it; the game finds packs as it starts, so it starts again.
import {LOST_FOCUS} from './device.js';
import {changeFiles, countLevels, playing, queue} from './game.js';
import {ask, say} from './notice.js';

const MAX_PACK_BYTES = 512 * 1024;
const PACKS = 'TrackPacks/';

// A pack's progress file: its name with "sav" for the last three characters.
function progressOf(name) {
  return name.slice(0, -3) + 'sav';
}

async function addPack(keeper, file) {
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
  if (!(await countLevels(bytes))) {
    say(file.name + ' was not added: it is not a track pack with a whole level in it');
    return;
  }
  const why = keeper.keep(PACKS + name, bytes);
  if (why) {
    keeper.forget(PACKS + name);
    say(file.name + ' was not added: ' + why);
    return;
  }
  say('added ' + name);
  changeFiles(() => {});
}

function addedPacks(keeper) {
  return [...keeper.files().keys()].filter(name => name.startsWith(PACKS) && /\.pdb$/i.test(name))
    .map(name => name.slice(PACKS.length)).sort();
}

function removePack(keeper, name) {
  ask(`Remove ${name} and its progress from this browser?`, [
    ['remove', () => changeFiles(() => {
      keeper.forget(PACKS + name);
      keeper.forget(PACKS + progressOf(name));
      say('removed ' + name);
    })],
    ['keep it', () => {}],
  ]);
}

// Asked while the game plays, paused, as the packs change with a new start.
function choosePackToRemove(keeper) {
  const names = addedPacks(keeper);
  if (!names.length || !playing()) {
    say(names.length ? 'a pack can be removed while the game is open here'
                     : 'no track pack was added here');
    return;
  }
  queue(LOST_FOCUS);
  ask('Remove which track pack?', [...names.map(name => [name, () => removePack(keeper, name)]),
                                   ['none', () => {}]]);
}

export function watchPacks(keeper, chooser, remover) {
  chooser.addEventListener('change', () => {
    for (const file of chooser.files) addPack(keeper, file);
    chooser.value = '';
  });
  remover.addEventListener('click', () => choosePackToRemove(keeper));
  document.addEventListener('dragover', event => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', event => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    for (const file of event.dataTransfer.files) addPack(keeper, file);
  });
}
