// The page around the game. It loads the game's files into the game's folder,
// starts the game (a fresh instance each time), hands it the pointer, touch and
// keys as raw device events, shows its screen in the canvas, plays its sound
// through Web Audio, keeps its saves in the browser's storage, and lets one tab
// play at a time.
'use strict';
(function () {
  const WIDTH = 240, HEIGHT = 320, RATE = 8000;
  const FOLDER = '/vantorel/';      // the game's folder in its own file system
  const KEY_PREFIX = 'vantorel:';   // the kept files in localStorage, by name
  const MAX_PACK_BYTES = 512 * 1024;
  // Raw event types and fields, as platform/device.h has them.
  const ACTIVE = 1, KEY_DOWN = 2, KEY_UP = 3, BUTTON_DOWN = 5, BUTTON_UP = 6, QUIT = 12;
  const INPUT_FOCUS = 0x02, LEFT_BUTTON = 1;
  const LOST_FOCUS = [ACTIVE, 0, INPUT_FOCUS, 0, 0, 0, 0];   // pauses play, as on the desktop

  const canvas = document.getElementById('screen');
  const screen = canvas.getContext('2d');
  const notice = document.getElementById('notice');
  const status = document.getElementById('status');

  let compiled = null;   // the game's WebAssembly module, compiled once
  let served = null;     // the archive and the sample packs: name -> bytes
  let game = null;       // the game started last: its host

  function say(text) {
    status.textContent = text;
  }

  function show(text, onTap) {
    notice.textContent = text;
    notice.classList.add('shown');
    notice.onclick = onTap ? () => {
      notice.classList.remove('shown');
      onTap();
    } : null;
  }

  // ---- the kept files --------------------------------------------------------------
  // The saves and the packs a player added, each under its name in the game's
  // folder, base64 in localStorage: small, and written at once, so a save lands
  // even while the tab closes.
  const store = {
    names() {
      const names = [];
      try {
        for (let i = 0; i < localStorage.length; i++) {
          const key = localStorage.key(i);
          if (key.startsWith(KEY_PREFIX)) names.push(key.slice(KEY_PREFIX.length));
        }
      } catch (e) {
        say('this browser keeps no saves here: ' + e.message);
      }
      return names;
    },
    get(name) {
      try {
        const chars = atob(localStorage.getItem(KEY_PREFIX + name) || '');
        const bytes = new Uint8Array(chars.length);
        for (let i = 0; i < chars.length; i++) bytes[i] = chars.charCodeAt(i);
        return bytes;
      } catch (e) {
        say(name + ' could not be read back: ' + e.message);
        return null;
      }
    },
    set(name, bytes) {
      let chars = '';
      for (let i = 0; i < bytes.length; i += 0x8000)
        chars += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      try {
        localStorage.setItem(KEY_PREFIX + name, btoa(chars));
        return true;
      } catch (e) {
        say(name + ' could not be kept in this browser: ' + e.message);
        return false;
      }
    },
    remove(name) {
      try {
        localStorage.removeItem(KEY_PREFIX + name);
      } catch (e) {
        say(name + ' could not be removed: ' + e.message);
      }
    },
  };

  // The files the game writes that outlive it: preferences, the score export,
  // each pack's progress. Temporary files of a save are not among them.
  function isSave(name) {
    return /^pref[0-9a-f]+\.prf$/.test(name) || name === 'ZRHISCORES.BIN' ||
           /^TrackPacks\/[^/]+\.sav$/i.test(name);
  }

  function nameInFolder(path) {
    return path.startsWith(FOLDER) ? path.slice(FOLDER.length) : null;
  }

  // The game's folder before the game starts: what is served, then what is kept.
  function fillFolder(FS) {
    FS.mkdirTree(FOLDER + 'TrackPacks');
    for (const [name, bytes] of served) FS.writeFile(FOLDER + name, bytes);
    for (const name of store.names()) {
      const bytes = store.get(name);
      if (bytes) FS.writeFile(FOLDER + name, bytes);
    }
    // A save is in place once it is renamed over the old file, or closed
    // after writing when it is written in place.
    const written = new Set();
    const keep = path => {
      const name = nameInFolder(path);
      if (name !== null && isSave(name)) store.set(name, FS.readFile(path));
    };
    FS.trackingDelegate.onWriteToFile = path => written.add(path);
    FS.trackingDelegate.onCloseFile = path => {
      if (written.delete(path)) keep(path);
    };
    FS.trackingDelegate.onMovePath = (from, to) => keep(to);
    FS.trackingDelegate.onDeletePath = path => {
      const name = nameInFolder(path);
      if (name !== null && isSave(name)) store.remove(name);
    };
  }

  // ---- giving the browser its turn -------------------------------------------------------
  // A message comes back at once; a timer after its delay. Timers set from a
  // timer's own callback are held to 4 ms or more, so a timer's end is passed on
  // as a message, and the next timer is set from that.
  const channel = new MessageChannel();
  const messages = [];
  channel.port1.onmessage = () => messages.shift()();

  function soon(callback) {
    messages.push(callback);
    channel.port2.postMessage(0);
  }

  function later(ms, callback) {
    if (ms <= 0) soon(callback);
    else if (window.scheduler && scheduler.postTask) scheduler.postTask(callback, {delay: ms});
    else setTimeout(() => soon(callback), ms);
  }

  // ---- sound ------------------------------------------------------------------------------
  // The mix is scheduled a little ahead of Web Audio's clock, in the game's
  // 8000 Hz; when the game falls behind, it starts again a little ahead.
  const AHEAD = 0.15, RESTART_AHEAD = 0.05;   // seconds
  const audio = {
    context: null,
    next: 0,
    available() {
      return !!(window.AudioContext || window.webkitAudioContext);
    },
    // Browsers let a page's sound start only from a tap or a key.
    start() {
      if (!audio.available()) return;
      if (!audio.context) {
        const Context = window.AudioContext || window.webkitAudioContext;
        try {
          audio.context = new Context({sampleRate: RATE});
        } catch (e) {
          audio.context = new Context();
        }
      }
      if (audio.context.state === 'suspended') audio.context.resume();
    },
    wanted() {
      const context = audio.context;
      if (!context || context.state !== 'running') return 0;
      const now = context.currentTime;
      if (audio.next < now + RESTART_AHEAD) audio.next = now + RESTART_AHEAD;
      return Math.max(0, Math.floor((now + AHEAD - audio.next) * RATE));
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

  // ---- the game -------------------------------------------------------------------------
  // What one start of the game calls through library.js.
  function newHost() {
    const started = performance.now();
    let waits = 0;
    let image = null;
    let lastLine = '';   // of standard error
    const host = {
      events: [],
      stopping: false,   // set while the page stops the game: nothing waits
      ended: false,
      why: '',           // why the page stopped it
      pending: null,     // the game's wait: its wake-up, whether an event ends it
      audio,
      ticks() {
        return (performance.now() - started) >>> 0;
      },
      wait(ms, forEvent, wakeUp) {
        const id = ++waits;
        host.pending = {wakeUp, forEvent, id};
        later(ms, () => {
          if (host.pending && host.pending.id === id) host.resume();
        });
      },
      resume() {
        const pending = host.pending;
        if (!pending) return;
        host.pending = null;
        try {
          pending.wakeUp();
        } catch (e) {
          failed(host, e);
        }
      },
      queue(event) {
        host.events.push(event);
        if (host.pending && host.pending.forEvent) host.resume();
      },
      show(heap, rgba, x, y, width, height) {
        if (!image || image.data.buffer !== heap.buffer) {
          image = new ImageData(new Uint8ClampedArray(heap.buffer, rgba, WIDTH * HEIGHT * 4),
                                WIDTH, HEIGHT);
        }
        screen.putImageData(image, 0, 0, x, y, width, height);
      },
      onEnded() {
        host.ended = true;
        ended(host);
      },
      // What the game says of itself (a save that could not land, say) is
      // said on the page too.
      lastLine() {
        return lastLine;
      },
      printErr(text) {
        lastLine = text;
        console.warn(text);
        const own = text.indexOf('vantorel: ');
        if (own >= 0) say(text.slice(own));
      },
    };
    return host;
  }

  // A game is started only in a tab that is seen: a hidden tab's game would
  // play unseen.
  let deferred = null;

  function start(events) {
    if (document.hidden) {
      deferred = events;
      return;
    }
    const host = newHost();
    host.events.push(...events);
    game = host;
    createVantorel({
      host,
      printErr: host.printErr,
      // The game's one fatal path ends it through exit(1); the first wait of
      // the game's loop leaves main as an exit with status 0.
      quit(status, thrown) {
        if (status !== 0) failed(host, thrown);
        throw thrown;
      },
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(compiled, imports).then(instance => done(instance, compiled),
                                                       e => failed(host, e));
        return {};
      },
      preRun: [module => fillFolder(module.FS)],
    }).catch(e => failed(host, e));
  }

  // Runs the game's stop, here and now: the desktop's stop, saves and all.
  function stop(why) {
    const host = game;
    if (!host || host.ended || host.stopping) return;
    host.why = why;
    host.stopping = true;
    host.events.push([QUIT, 0, 0, 0, 0, 0, 0]);
    host.resume();
  }

  function ended(host) {
    if (host.why === 'pack') start([LOST_FOCUS]);
    else if (!host.why) show('saved: tap to play again', () => start([]));
  }

  // A fatal error of the game ends it through exit(), with its message last on
  // standard error.
  function failed(host, error) {
    if (host.ended) return;
    host.ended = true;
    const text = error && error.name === 'ExitStatus' ? host.lastLine() : String(error);
    console.error('the game stopped:', error);
    show('the game stopped: ' + text + ' (tap to try again)', () => start([]));
  }

  // A hidden tab may be closed or discarded unseen: the game stops as on the
  // desktop, saving everything, and comes back paused when the tab is seen again.
  function hidden() {
    stop('hidden');
  }

  function seen() {
    if (document.hidden) return;
    if (deferred) {
      const events = deferred;
      deferred = null;
      start(events);
    } else if (game && game.ended && game.why === 'hidden') {
      start([LOST_FOCUS]);
    }
  }

  document.addEventListener('visibilitychange', () => (document.hidden ? hidden() : seen()));
  window.addEventListener('pagehide', hidden);
  window.addEventListener('pageshow', seen);
  window.addEventListener('blur', () => game && !game.ended && game.queue(LOST_FOCUS));

  // ---- input ---------------------------------------------------------------------------------
  // A point on the canvas in device pixels: the canvas shows each device pixel
  // as a square of the same size.
  function devicePoint(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((event.clientX - box.left) * WIDTH / box.width);
    const y = Math.floor((event.clientY - box.top) * HEIGHT / box.height);
    return [Math.min(WIDTH - 1, Math.max(0, x)), Math.min(HEIGHT - 1, Math.max(0, y))];
  }

  function sendButton(type, event) {
    if (!event.isPrimary || event.button !== 0) return;
    event.preventDefault();
    if (type === BUTTON_DOWN) {
      canvas.setPointerCapture(event.pointerId);
      audio.start();
    }
    const [x, y] = devicePoint(event);
    if (game && !game.ended) game.queue([type, 0, 0, 0, x, y, LEFT_BUTTON]);
  }

  canvas.addEventListener('pointerdown', event => sendButton(BUTTON_DOWN, event));
  canvas.addEventListener('pointerup', event => sendButton(BUTTON_UP, event));
  canvas.addEventListener('contextmenu', event => event.preventDefault());

  // The desktop's key symbols for the keys a browser names.
  const NAMED_KEYS = {
    Backspace: 8, Tab: 9, Enter: 13, Escape: 27, ' ': 32, Delete: 127,
    ArrowUp: 273, ArrowDown: 274, ArrowRight: 275, ArrowLeft: 276,
    Insert: 277, Home: 278, End: 279, PageUp: 280, PageDown: 281,
  };

  // 0 for the keys the browser keeps: shortcuts with a modifier and the
  // function keys.
  function keySymbol(event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return 0;
    if (event.key in NAMED_KEYS) return NAMED_KEYS[event.key];
    if (event.key.length !== 1) return 0;
    const code = event.key.toLowerCase().charCodeAt(0);
    return code < 128 ? code : 0;
  }

  function sendKey(type, event) {
    const symbol = keySymbol(event);
    if (!symbol || event.repeat) return;
    event.preventDefault();
    if (type === KEY_DOWN) audio.start();
    if (game && !game.ended) game.queue([type, 0, 0, symbol, 0, 0, 0]);
  }

  window.addEventListener('keydown', event => sendKey(KEY_DOWN, event));
  window.addEventListener('keyup', event => sendKey(KEY_UP, event));

  // ---- the canvas's size ---------------------------------------------------------------------
  // The largest whole number of device pixels for each of the game's that fits.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const stage = document.getElementById('stage').getBoundingClientRect();
    const scale = Math.max(1, Math.floor(Math.min(stage.width * ratio / WIDTH,
                                                  stage.height * ratio / HEIGHT)));
    canvas.style.width = WIDTH * scale / ratio + 'px';
    canvas.style.height = HEIGHT * scale / ratio + 'px';
  }

  window.addEventListener('resize', fit);

  // ---- track packs a player adds -------------------------------------------------------------
  // Kept with the saves; the game finds packs when it starts, so it starts again.
  async function addPack(file) {
    const name = file.name.replace(/[^A-Za-z0-9 ._-]/g, '_');
    if (!/\.pdb$/i.test(name)) {
      say(file.name + ' is not a track pack (a .pdb file)');
      return;
    }
    if (file.size > MAX_PACK_BYTES) {
      say(file.name + ' is too large for a track pack');
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (!store.set('TrackPacks/' + name, bytes)) return;
    say('added ' + name);
    if (game && !game.ended) stop('pack');
  }

  const chooser = document.getElementById('pack');
  chooser.addEventListener('change', () => {
    for (const file of chooser.files) addPack(file);
    chooser.value = '';
  });
  document.addEventListener('dragover', event => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  document.addEventListener('drop', event => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    for (const file of event.dataTransfer.files) addPack(file);
  });

  // ---- one tab at a time ---------------------------------------------------------------------
  // Two tabs playing would overwrite each other's saves. The tab that holds the
  // lock plays; another waits and takes over when the first one closes.
  function takeTheGame(whenFree) {
    if (!navigator.locks) return askTheOtherTabs(whenFree);
    return new Promise(resolve => {
      const hold = () => new Promise(() => {});
      navigator.locks.request('vantorel', {ifAvailable: true}, lock => {
        resolve(!!lock);
        if (lock) return hold();
        navigator.locks.request('vantorel', () => {
          whenFree();
          return hold();
        });
        return null;
      });
    });
  }

  // Browsers offer Web Locks only to secure pages (https, localhost). Elsewhere
  // the tabs ask each other: the one that plays answers, and says when it goes.
  const ANSWER_MS = 250;

  function askTheOtherTabs(whenFree) {
    if (!window.BroadcastChannel) return Promise.resolve(true);
    const channel = new BroadcastChannel('vantorel');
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
    window.addEventListener('pagehide', () => playing && channel.postMessage('gone'));
    return ask().then(free => {
      if (!free) waiting = true;
      return free;
    });
  }

  async function load() {
    const list = await (await fetch('files.json')).json();
    const files = await Promise.all(list.files.map(async name => {
      const response = await fetch(name);
      if (!response.ok) throw new Error(name + ': ' + response.status + ' ' + response.statusText);
      return [name, new Uint8Array(await response.arrayBuffer())];
    }));
    return new Map(files);
  }

  // A server that does not say application/wasm still serves the bytes.
  function compile() {
    return WebAssembly.compileStreaming(fetch('vantorel.wasm')).catch(() =>
      fetch('vantorel.wasm').then(response => response.arrayBuffer()).then(bytes => WebAssembly.compile(bytes)));
  }

  async function main() {
    fit();
    const compiling = compile();
    const loading = load();
    let free = null;
    const waitForTurn = new Promise(resolve => (free = resolve));
    if (!await takeTheGame(() => free())) {
      show('Vantorel is open in another tab: play there, or close it to play here.');
      await waitForTurn;
      notice.classList.remove('shown');
    }
    compiled = await compiling;
    served = await loading;
    start([]);
  }

  main().catch(error => {
    console.error('the game could not start:', error);
    show('the game could not start: ' + error.message);
  });
})();
