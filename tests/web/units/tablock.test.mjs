// The one-tab lock apart from the browser: tabs as calls of takeTheGame,
// each with its own Web Locks view of one shared lock, or its own
// BroadcastChannel (Node's own, which carries messages between the channels
// of one process as a browser does between tabs).
import assert from 'node:assert/strict';
import {afterEach, test} from 'node:test';
import {setTimeout as sleep} from 'node:timers/promises';

import {ANSWER_MS, takeTheGame} from './site/tablock.js';

// Web Locks for exclusive locks, as far as the page uses them: a request
// waits in order for the lock, or with ifAvailable is called at once with
// null; a lock is held until its callback's promise settles or its tab goes.
class Locks {
  static held = new Map();      // name -> the tab's Locks that holds it
  static waiting = new Map();   // name -> [{tab, callback}]

  request(name, options, callback) {
    if (!callback) [options, callback] = [{}, options];
    if (!Locks.held.has(name)) return this.grant(name, callback);
    if (options.ifAvailable) return Promise.resolve(callback(null));
    const queue = Locks.waiting.get(name) ?? [];
    Locks.waiting.set(name, queue);
    queue.push({tab: this, callback});
    return new Promise(() => {});
  }

  grant(name, callback) {
    Locks.held.set(name, this);
    return Promise.resolve(callback({name})).finally(() => Locks.release(name, this));
  }

  static release(name, tab) {
    if (Locks.held.get(name) !== tab) return;
    Locks.held.delete(name);
    const next = (Locks.waiting.get(name) ?? []).shift();
    if (next) next.tab.grant(name, next.callback);
  }

  // The tab is closed: the browser lets go of what it held or waited for.
  close() {
    for (const queue of Locks.waiting.values())
      queue.splice(0, queue.length, ...queue.filter(entry => entry.tab !== this));
    for (const [name, tab] of Locks.held) if (tab === this) Locks.release(name, this);
  }
}

const channels = [];
class Channel extends BroadcastChannel {
  constructor(name) {
    super(name);
    channels.push(this);
  }
}

afterEach(() => {
  Locks.held.clear();
  Locks.waiting.clear();
  for (const channel of channels.splice(0)) channel.close();
});

// A tab: whether it plays now, and a promise that resolves when it may
// later. It leaves as a closed tab does: what it says as it goes is said,
// then its channels hear no more.
function openTab(parts) {
  let freed;
  const free = new Promise(resolve => (freed = resolve));
  const leaving = [], own = [];
  const tab = {
    free,
    leave() {
      for (const callback of leaving) callback();
      for (const channel of own) channel.close();
    },
  };
  const TabChannel = parts.Channel && class extends parts.Channel {
    constructor(name) {
      super(name);
      own.push(this);
    }
  };
  tab.plays = takeTheGame(() => freed(true),
                          {...parts, Channel: TabChannel, onLeave: callback => leaving.push(callback)});
  return tab;
}

async function exactlyOnePlays(tabs) {
  const plays = await Promise.all(tabs.map(tab => tab.plays));
  assert.equal(plays.filter(Boolean).length, 1, `tabs playing: ${plays}`);
  return tabs[plays.indexOf(true)];
}

function firstSettled(promise, ms) {
  return Promise.race([promise, sleep(ms).then(() => 'still waiting')]);
}

test('with Web Locks, of two tabs claiming at the same moment exactly one plays, the other after it', async () => {
  const locks = [new Locks(), new Locks()];
  const tabs = locks.map(view => openTab({locks: view}));
  const player = await exactlyOnePlays(tabs);
  const waiter = tabs.find(tab => tab !== player);
  assert.equal(await firstSettled(waiter.free, 50), 'still waiting');
  locks[tabs.indexOf(player)].close();
  assert.equal(await waiter.free, true);
});

test('with Web Locks, a third tab waits behind the second and plays when both others are gone', async () => {
  const locks = [new Locks(), new Locks(), new Locks()];
  const tabs = [];
  for (const view of locks) {
    tabs.push(openTab({locks: view}));
    await tabs.at(-1).plays;
  }
  assert.deepEqual(await Promise.all(tabs.map(tab => tab.plays)), [true, false, false]);
  locks[0].close();
  assert.equal(await tabs[1].free, true);
  assert.equal(await firstSettled(tabs[2].free, 50), 'still waiting');
  locks[1].close();
  assert.equal(await tabs[2].free, true);
});

test('without Web Locks, a tab opened after another waits, and plays once the first has gone', async () => {
  const first = openTab({Channel});
  assert.equal(await first.plays, true);
  const second = openTab({Channel});
  assert.equal(await second.plays, false);
  assert.equal(await firstSettled(second.free, ANSWER_MS * 2), 'still waiting');
  first.leave();
  assert.equal(await second.free, true);
});

test('without Web Locks or channels, the one tab there can be plays', async () => {
  assert.equal(await openTab({}).plays, true);
});
