// The page's kept files over a localStorage-like store, apart from the
// browser: round trips, a full store, damaged saves, a store that is not there.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {isSave, KEY_PREFIX, openStore} from './site/saves.js';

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
  assert.equal(store.set('pref0.prf', everyByte), true);
  assert.equal(store.set('TrackPacks/quick.pdb', Uint8Array.of(1, 2, 3)), true);
  assert.equal(store.set('empty', new Uint8Array(0)), true);
  assert.deepEqual(store.get('pref0.prf'), everyByte);
  assert.deepEqual(store.get('empty'), new Uint8Array(0));
  assert.deepEqual(store.names().sort(), ['TrackPacks/quick.pdb', 'empty', 'pref0.prf']);
  store.remove('empty');
  assert.deepEqual(store.names().sort(), ['TrackPacks/quick.pdb', 'pref0.prf']);
  assert.deepEqual(reports, []);
});

test('a full store keeps nothing of a write, says which file and why, and keeps the old bytes', () => {
  const storage = new Storage(200);
  const {store, reports} = storeOver(storage);
  assert.equal(store.set('pref0.prf', Uint8Array.of(1, 2, 3)), true);
  assert.equal(store.set('pref0.prf', everyByte), false);
  assert.equal(reports.length, 1);
  assert.match(reports[0], /^pref0\.prf could not be kept in this browser: .*exceeded the quota/);
  assert.deepEqual(store.get('pref0.prf'), Uint8Array.of(1, 2, 3), 'the old save stays');
  assert.equal(store.set('ZRHISCORES.BIN', everyByte), false);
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
  assert.equal(store.set('pref0.prf', Uint8Array.of(1)), false);
  store.remove('pref0.prf');
  assert.equal(reports.length, 4);
  assert.match(reports[0], /^this browser keeps no saves here: Access is denied/);
});

test('the saves are the game records, the score export and the packs\' progress, not temporaries', () => {
  for (const name of ['pref0.prf', 'pref1.prf', 'ZRHISCORES.BIN', 'TrackPacks/Quick.sav', 'TrackPacks/a b.SAV'])
    assert.ok(isSave(name), name);
  for (const name of ['.pref0.prf.Xq3ZbA', 'TrackPacks/.Quick.sav.Xq3ZbA', '.ZRHISCORES.BIN.Xq3ZbA',
                      'TrackPacks/quick.pdb', 'TrackPacks/x/y.sav', 'vantorel.lock', 'index.bin'])
    assert.ok(!isSave(name), name);
});
