// The kept files: the saves and the packs a player added, each under its name
// in the game's folder, base64 in a localStorage-like store: small, and
// written at once, so a save lands even while the tab closes.
export const KEY_PREFIX = 'vantorel:';
export const FULL = 'the browser\'s storage for this page is full';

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
    // '' when the bytes are kept, else why not.
    set(name, bytes) {
      try {
        storage().setItem(KEY_PREFIX + name, toBase64(bytes));
        return '';
      } catch (e) {
        return e.name === 'QuotaExceededError' ? FULL : e.message;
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

// The files the game wrote, kept in the store; those the store refused are
// held here in memory, for this tab, so that the game started again goes on
// from them, until they are kept.
export function openKeeper(store) {
  const unkept = new Map();   // name -> {bytes, why}
  const keeper = {
    // '' when kept, else why not.
    keep(name, bytes) {
      const why = store.set(name, bytes);
      if (why) unkept.set(name, {bytes: bytes.slice(), why});
      else unkept.delete(name);
      return why;
    },
    // Each file not yet kept, tried again; what is still not kept.
    retry() {
      for (const [name, {bytes}] of [...unkept]) keeper.keep(name, bytes);
      return keeper.unkept();
    },
    unkept() {
      return [...unkept].map(([name, {why}]) => ({name, why}));
    },
    forget(name) {
      unkept.delete(name);
      store.remove(name);
    },
    // The game's own files: what is kept, and over it what is held here.
    files() {
      const files = new Map();
      for (const name of store.names()) {
        const bytes = store.get(name);
        if (bytes) files.set(name, bytes);
      }
      for (const [name, {bytes}] of unkept) files.set(name, bytes);
      return files;
    },
  };
  return keeper;
}

// The game's folder before the game starts: what is served (name -> bytes),
// then the game's own files.
export function fillFolder(FS, folder, served, keeper) {
  FS.mkdirTree(folder + 'TrackPacks');
  for (const [name, bytes] of served) FS.writeFile(folder + name, bytes);
  for (const [name, bytes] of keeper.files()) FS.writeFile(folder + name, bytes);
}

// Asks the browser to keep the page's storage when it runs short of room,
// where it can; resolves to whether it will.
export async function askToKeepStorage(manager) {
  if (!manager || !manager.persist) return false;
  try {
    return (await manager.persisted()) || (await manager.persist());
  } catch (e) {
    return false;
  }
}
