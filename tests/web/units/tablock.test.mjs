// The one-tab lock apart from the browser: tabs as calls of takeTheGame,
// each with its own Web Locks view of one shared lock, or its own
// BroadcastChannel (Node's own, which carries messages between the channels
// of one process as a browser does between tabs).
import assert from 'node:assert/strict';
import {afterEach, test} from 'node:test';
import {setTimeout as sleep} from 'node:timers/promises';

import {ANSWER_MS, PLAYING_MS, takeTheGame} from './site/tablock.js';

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

const Channel = BroadcastChannel;
const tabs = [];   // every tab a test opened, left after it

afterEach(() => {
  Locks.held.clear();
  Locks.waiting.clear();
  for (const tab of tabs.splice(0)) tab.leave();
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
      for (const callback of leaving.splice(0)) callback();
      for (const channel of own.splice(0)) channel.close();
    },
    // As a crashed tab: nothing it says is heard any more.
    leaveSilently() {
      tab.crashed = true;
    },
  };
  tabs.push(tab);
  const TabChannel = parts.Channel && class extends parts.Channel {
    constructor(name) {
      super(name);
      own.push(this);
    }
    postMessage(message) {
      if (!tab.crashed) super.postMessage(message);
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

// The second tab opens this many milliseconds after the first: at once, in
// the same millisecond as far as the clock goes, and about when the first
// tab's claim ends.
for (const offset of [0, 0, 0, 1, 5, ANSWER_MS - 10, ANSWER_MS, ANSWER_MS + 10]) {
  test(`without Web Locks, of two tabs opened ${offset} ms apart exactly one plays`, async () => {
    const first = openTab({Channel});
    if (offset) await sleep(offset);
    const second = openTab({Channel});
    const player = await exactlyOnePlays([first, second]);
    const waiter = player === first ? second : first;
    player.leave();
    assert.equal(await waiter.free, true);
  });
}

test('without Web Locks, of three tabs opened at once exactly one plays, and one of the others after it', async () => {
  const three = [openTab({Channel}), openTab({Channel}), openTab({Channel})];
  const player = await exactlyOnePlays(three);
  const others = three.filter(tab => tab !== player);
  player.leave();
  const next = await Promise.race(others.map(tab => tab.free.then(() => tab)));
  const last = others.find(tab => tab !== next);
  assert.equal(await firstSettled(last.free, ANSWER_MS * 2), 'still waiting');
});

test('without Web Locks, a player that goes without a word is asked again, and the waiting tab plays', async () => {
  const first = openTab({Channel});
  assert.equal(await first.plays, true);
  const second = openTab({Channel});
  assert.equal(await second.plays, false);
  first.leaveSilently();
  assert.equal(await firstSettled(second.free, 5 * PLAYING_MS), true);
});

test('without Web Locks or channels, the one tab there can be plays', async () => {
  assert.equal(await openTab({}).plays, true);
});
