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
// the tabs ask each other: the one that plays answers, and says when it goes.
export const ANSWER_MS = 250;

function askTheOtherTabs(whenFree, Channel, onLeave) {
  if (!Channel) return Promise.resolve(true);
  const channel = new Channel(NAME);
  let playing = false, answered = false, waiting = false;
  const ask = () => new Promise(resolve => {
    answered = false;
    channel.postMessage('who plays?');
    setTimeout(() => {
      playing = !answered;
      resolve(playing);
    }, ANSWER_MS);
  });
  channel.onmessage = ({data}) => {
    if (data === 'who plays?' && playing) channel.postMessage('playing');
    if (data === 'playing') answered = true;
    if (data === 'gone' && waiting) {
      ask().then(free => {
        if (!free) return;
        waiting = false;
        whenFree();
      });
    }
  };
  onLeave(() => playing && channel.postMessage('gone'));
  return ask().then(free => {
    if (!free) waiting = true;
    return free;
  });
}
