// The kept files: the saves and the packs a player added, each under its name
// in the game's folder, base64 in a localStorage-like store: small, and
// written at once, so a save lands even while the tab closes.
export const KEY_PREFIX = 'vantorel:';

// The files the game writes that outlive it: preferences, the score export,
// each pack's progress. Temporary files of a save are not among them.
export function isSave(name) {
  return /^pref[0-9a-f]+\.prf$/.test(name) || name === 'ZRHISCORES.BIN' ||
         /^TrackPacks\/[^/]+\.sav$/i.test(name);
}

function toBase64(bytes) {
  let chars = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    chars += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(chars);
}

function fromBase64(text) {
  const chars = atob(text);
  const bytes = new Uint8Array(chars.length);
  for (let i = 0; i < chars.length; i++) bytes[i] = chars.charCodeAt(i);
  return bytes;
}

// storage() gives the store (reading window.localStorage may itself throw);
// report(text) tells the player of a file that could not be kept or read.
export function openStore(storage, report) {
  return {
    names() {
      const names = [];
      try {
        const kept = storage();
        for (let i = 0; i < kept.length; i++) {
          const key = kept.key(i);
          if (key.startsWith(KEY_PREFIX)) names.push(key.slice(KEY_PREFIX.length));
        }
      } catch (e) {
        report('this browser keeps no saves here: ' + e.message);
      }
      return names;
    },
    // The bytes kept under name; null when none are, or they cannot be read.
    get(name) {
      try {
        const text = storage().getItem(KEY_PREFIX + name);
        return text === null ? null : fromBase64(text);
      } catch (e) {
        report(name + ' could not be read back: ' + e.message);
        return null;
      }
    },
    set(name, bytes) {
      try {
        storage().setItem(KEY_PREFIX + name, toBase64(bytes));
        return true;
      } catch (e) {
        report(name + ' could not be kept in this browser: ' + e.message);
        return false;
      }
    },
    remove(name) {
      try {
        storage().removeItem(KEY_PREFIX + name);
      } catch (e) {
        report(name + ' could not be removed: ' + e.message);
      }
    },
  };
}

function nameInFolder(folder, path) {
  return path.startsWith(folder) ? path.slice(folder.length) : null;
}

// The game's folder before the game starts: what is served (name -> bytes),
// then what is kept; from then on each save the game writes is kept.
export function fillFolder(FS, folder, served, store) {
  FS.mkdirTree(folder + 'TrackPacks');
  for (const [name, bytes] of served) FS.writeFile(folder + name, bytes);
  for (const name of store.names()) {
    const bytes = store.get(name);
    if (bytes) FS.writeFile(folder + name, bytes);
  }
  // A save is in place once it is renamed over the old file, or closed
  // after writing when it is written in place.
  const written = new Set();
  const keep = path => {
    const name = nameInFolder(folder, path);
    if (name !== null && isSave(name)) store.set(name, FS.readFile(path));
  };
  FS.trackingDelegate.onWriteToFile = path => written.add(path);
  FS.trackingDelegate.onCloseFile = path => {
    if (written.delete(path)) keep(path);
  };
  FS.trackingDelegate.onMovePath = (from, to) => keep(to);
  FS.trackingDelegate.onDeletePath = path => {
    const name = nameInFolder(folder, path);
    if (name !== null && isSave(name)) store.remove(name);
  };
}
