// One tab at a time: two tabs playing would overwrite each other's saves. The
// tab that holds the lock plays; another waits and takes over when the first
// one goes. The browser's parts come as arguments: locks (navigator.locks,
// where the browser offers it), Channel (BroadcastChannel) and onLeave (calls
// its callback when the page goes).

const NAME = 'vantorel';

// Resolves to true when this tab plays now; otherwise whenFree is called once
// it may.
export function takeTheGame(whenFree, {locks, Channel, onLeave}) {
  if (!locks) return askTheOtherTabs(whenFree, Channel, onLeave);
  return new Promise(resolve => {
    const hold = () => new Promise(() => {});
    locks.request(NAME, {ifAvailable: true}, lock => {
      resolve(!!lock);
      if (lock) return hold();
      locks.request(NAME, () => {
        whenFree();
        return hold();
      });
      return null;
    });
  });
}

// Browsers offer Web Locks only to secure pages (https, localhost). Elsewhere
// the tabs ask each other. A tab claims the game and listens: the tab that
// plays says so as it starts, answers any claim, says now and then that it
// still plays, and says when it goes. Tabs that claim together tell each
// other their claims (a tab hears only what is said after it opened its
// channel), and each takes the same one for the player: the earliest claim,
// the lower random number between claims of one millisecond.
export const ANSWER_MS = 250;       // how long a claim waits for an answer
export const PLAYING_MS = 1000;     // how often the player says it plays
const SILENT_MS = 3 * PLAYING_MS;   // a player not heard for this long is asked again

function before(a, b) {
  return a.at < b.at || (a.at === b.at && a.id < b.id);
}

function askTheOtherTabs(whenFree, Channel, onLeave) {
  if (!Channel) return Promise.resolve(true);
  const channel = new Channel(NAME);
  const own = {id: Math.random(), at: 0};
  let state = 'claiming', answered = false, first = own, told = new Set(), heard = 0;
  const claim = () => new Promise(resolve => {
    state = 'claiming';
    answered = false;
    own.at = Date.now();
    first = own;
    told = new Set();
    channel.postMessage({claim: own});
    setTimeout(() => {
      state = !answered && first === own ? 'playing' : 'waiting';
      heard = Date.now();
      if (state === 'playing') channel.postMessage({playing: true});
      resolve(state === 'playing');
    }, ANSWER_MS);
  });
  const claimAgain = () => claim().then(free => {
    if (free) whenFree();
  });
  const heardClaim = other => {
    if (state === 'playing') channel.postMessage({playing: true});
    if (state !== 'claiming') return;
    if (before(other, first)) first = other;
    if (told.has(other.id)) return;
    told.add(other.id);
    channel.postMessage({claim: own});
  };
  channel.onmessage = ({data}) => {
    if (data.claim) heardClaim(data.claim);
    if (data.playing && state === 'claiming') answered = true;
    if (data.playing) heard = Date.now();
    if (data.gone && state === 'waiting') claimAgain();
  };
  const beat = setInterval(() => {
    if (state === 'playing') channel.postMessage({playing: true});
    if (state === 'waiting' && Date.now() - heard > SILENT_MS) claimAgain();
  }, PLAYING_MS);
  onLeave(() => {
    if (state === 'playing') channel.postMessage({gone: true});
    clearInterval(beat);
  });
  return claim();
}
