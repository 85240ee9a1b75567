// Giving the browser its turn. A message comes back at once; a timer after
// its delay. Timers set from a timer's own callback are held to 4 ms or more,
// so a timer's end is passed on as a message, and the next timer is set from
// that.
const channel = new MessageChannel();
const messages = [];
channel.port1.onmessage = () => messages.shift()();

export function soon(callback) {
  messages.push(callback);
  channel.port2.postMessage(0);
}

export function later(ms, callback) {
  if (ms <= 0) soon(callback);
  else if (window.scheduler && scheduler.postTask) scheduler.postTask(callback, {delay: ms});
  else setTimeout(() => soon(callback), ms);
}
