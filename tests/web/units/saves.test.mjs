// The page's kept files over a localStorage-like store, apart from the
// browser: round trips, a full store, damaged saves, a store that is not
// there, the files held in memory while the store refuses them.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {askToKeepStorage, FULL, KEY_PREFIX, openKeeper, openStore} from './site/saves.js';

// As a browser's localStorage, holding at most capacity characters of keys
// and values; a write that does not fit throws as browsers do and changes
// nothing.
class Storage {
  constructor(capacity = Infinity) {
    this.items = new Map();
    this.capacity = capacity;
  }
  get length() {
    return this.items.size;
  }
  key(i) {
    return [...this.items.keys()][i] ?? null;
  }
  getItem(key) {
    return this.items.has(key) ? this.items.get(key) : null;
  }
  setItem(key, value) {
    let used = key.length + String(value).length;
    for (const [k, v] of this.items) if (k !== key) used += k.length + v.length;
    if (used > this.capacity)
      throw new DOMException(`Setting the value of '${key}' exceeded the quota.`, 'QuotaExceededError');
    this.items.set(key, String(value));
  }
  removeItem(key) {
    this.items.delete(key);
  }
}

function storeOver(storage) {
  const reports = [];
  return {store: openStore(() => storage, text => reports.push(text)), reports};
}

const everyByte = Uint8Array.from({length: 70000}, (_, i) => (i * 7919) & 0xff);

test('bytes kept come back the same, large ones too; only the page\'s keys are its files', () => {
  const storage = new Storage();
  storage.setItem('another-site-key', 'x');
  const {store, reports} = storeOver(storage);
  assert.equal(store.set('pref0.prf', everyByte), '');
  assert.equal(store.set('TrackPacks/quick.pdb', Uint8Array.of(1, 2, 3)), '');
  assert.equal(store.set('empty', new Uint8Array(0)), '');
  assert.deepEqual(store.get('pref0.prf'), everyByte);
  assert.deepEqual(store.get('empty'), new Uint8Array(0));
  assert.deepEqual(store.names().sort(), ['TrackPacks/quick.pdb', 'empty', 'pref0.prf']);
  store.remove('empty');
  assert.deepEqual(store.names().sort(), ['TrackPacks/quick.pdb', 'pref0.prf']);
  assert.deepEqual(reports, []);
});

test('a full store keeps nothing of a write, says it is full, and keeps the old bytes', () => {
  const storage = new Storage(200);
  const {store} = storeOver(storage);
  assert.equal(store.set('pref0.prf', Uint8Array.of(1, 2, 3)), '');
  assert.equal(store.set('pref0.prf', everyByte), FULL);
  assert.deepEqual(store.get('pref0.prf'), Uint8Array.of(1, 2, 3), 'the old save stays');
  assert.equal(store.set('ZRHISCORES.BIN', everyByte), FULL);
  assert.deepEqual(store.names(), ['pref0.prf']);
});

test('damaged saves read as none: bad base64 is said, a missing key is not', () => {
  const storage = new Storage();
  storage.setItem(KEY_PREFIX + 'pref0.prf', 'not base64 at all %%%');
  storage.setItem(KEY_PREFIX + 'pref1.prf', 'AQID');
  const {store, reports} = storeOver(storage);
  assert.equal(store.get('pref0.prf'), null);
  assert.equal(store.get('TrackPacks/gone.sav'), null);
  assert.deepEqual(store.get('pref1.prf'), Uint8Array.of(1, 2, 3));
  assert.equal(reports.length, 1);
  assert.match(reports[0], /^pref0\.prf could not be read back: /);
});

test('a browser that keeps nothing (storage refused) lists no files and says so', () => {
  const refused = () => {
    throw new DOMException('Access is denied for this document.', 'SecurityError');
  };
  const reports = [];
  const store = openStore(refused, text => reports.push(text));
  assert.deepEqual(store.names(), []);
  assert.equal(store.get('pref0.prf'), null);
  assert.match(store.set('pref0.prf', Uint8Array.of(1)), /^Access is denied/);
  store.remove('pref0.prf');
  assert.equal(reports.length, 3);
  assert.match(reports[0], /^this browser keeps no saves here: Access is denied/);
});

test('files the store refuses are held in memory, given to the next start, and kept once there is room', () => {
  const storage = new Storage(400);
  const {store} = storeOver(storage);
  const keeper = openKeeper(store);
  assert.equal(keeper.keep('pref1.prf', Uint8Array.of(9)), '');
  storage.setItem('another-site-key', 'x'.repeat(300));
  const record = Uint8Array.from({length: 200}, (_, i) => i);
  assert.equal(keeper.keep('pref0.prf', record), FULL);
  record.fill(0);   // the caller's buffer is the game's memory: it changes
  assert.deepEqual(keeper.unkept(), [{name: 'pref0.prf', why: FULL}]);
  const files = keeper.files();
  assert.deepEqual([...files.keys()].sort(), ['pref0.prf', 'pref1.prf']);
  assert.equal(files.get('pref0.prf')[199], 199, 'the bytes as they were written');
  assert.deepEqual(keeper.retry(), [{name: 'pref0.prf', why: FULL}], 'still no room');

  storage.removeItem('another-site-key');
  assert.deepEqual(keeper.retry(), []);
  assert.equal(store.get('pref0.prf')[199], 199);
  keeper.forget('pref1.prf');
  assert.deepEqual(store.names(), ['pref0.prf']);
});

test('a file written again while held is held with its new bytes, and kept when it fits', () => {
  const storage = new Storage(150);
  const keeper = openKeeper(storeOver(storage).store);
  assert.equal(keeper.keep('pref0.prf', everyByte), FULL);
  assert.equal(keeper.keep('pref0.prf', Uint8Array.of(4, 5)), '');
  assert.deepEqual(keeper.unkept(), []);
  assert.deepEqual(keeper.files().get('pref0.prf'), Uint8Array.of(4, 5));
});

test('the browser is asked to keep the storage unless it already does, and a refusal is no error', async () => {
  const asked = [];
  const manager = (persisted, persist) => ({
    persisted: async () => persisted,
    persist: async () => {
      asked.push('persist');
      return persist();
    },
  });
  assert.equal(await askToKeepStorage(manager(false, () => true)), true);
  assert.equal(await askToKeepStorage(manager(false, () => false)), false);
  assert.equal(await askToKeepStorage(manager(true, () => true)), true);
  assert.equal(await askToKeepStorage(manager(false, () => {
    throw new DOMException('denied', 'NotAllowedError');
  })), false);
  assert.equal(await askToKeepStorage(undefined), false);
  assert.deepEqual(asked, ['persist', 'persist', 'persist']);
});
