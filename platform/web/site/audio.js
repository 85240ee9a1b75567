// The game's sound through Web Audio. The mix is scheduled a little ahead of
// Web Audio's clock, in the game's 8000 Hz; when the game falls behind, it
// starts again a little ahead. In play the game mixes every frame, and a short
// lead keeps a switch's sound close to its tap; outside play the game sleeps
// until an event or the mix's next top-up, so a long lead lets it sleep longer.
const RATE = 8000;
const PLAY_AHEAD = 0.15, IDLE_AHEAD = 0.35, RESTART_AHEAD = 0.05;   // seconds
const TOP_UP = 0.1;   // seconds of sound left when the mix is topped up

function audioContext() {
  return window.AudioContext || window.webkitAudioContext;
}

export const audio = {
  context: null,
  next: 0,
  ahead: IDLE_AHEAD,
  onChange: null,   // called when the sound starts or stops
  available() {
    return !!audioContext();
  },
  // Browsers let a page's sound start only from a tap or a key.
  start() {
    const Context = audioContext();
    if (!Context) return;
    if (!audio.context) {
      try {
        audio.context = new Context({sampleRate: RATE});
      } catch (e) {
        audio.context = new Context();
      }
      audio.context.onstatechange = () => audio.onChange && audio.onChange();
    }
    if (audio.context.state === 'suspended') audio.context.resume();
  },
  // How many samples the game is to mix now.
  wanted() {
    const context = audio.context;
    if (!context || context.state !== 'running') return 0;
    const now = context.currentTime;
    if (audio.next < now + RESTART_AHEAD) audio.next = now + RESTART_AHEAD;
    return Math.max(0, Math.floor((now + audio.ahead - audio.next) * RATE));
  },
  // Milliseconds until the mix is to be topped up; -1 while nothing plays.
  due() {
    const context = audio.context;
    if (!context || context.state !== 'running') return -1;
    return Math.max(0, Math.floor((audio.next - context.currentTime - TOP_UP) * 1000));
  },
  mixAhead(inPlay) {
    audio.ahead = inPlay ? PLAY_AHEAD : IDLE_AHEAD;
  },
  play(samples) {
    const context = audio.context;
    const buffer = context.createBuffer(1, samples.length, RATE);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; i++) data[i] = samples[i] / 32768;
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.start(audio.next);
    audio.next += samples.length / RATE;
  },
};
