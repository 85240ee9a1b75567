// The page's figures in headless Chromium through the DevTools protocol
// (scripts/web-figures.sh runs this), the page served by scripts/serve.py as
// scripts/web.sh serves it, each figure the median of RUNS fresh profiles, on a
// phone (390 x 844 at 3x, touch) and a desktop viewport, each also with the
// processor slowed 4 times:
//   - the bytes over the wire of a first visit;
//   - the first menu frame after navigation starts, also over a 1.6 Mbit/s,
//     150 ms link;
//   - the main thread's share of a core and the page's wake-ups a second (its
//     timers, postTask calls, messages and animation frames, counted by wrapping
//     them) idle in the menu before any sound, in the menu with its music, in
//     the pause, in play, and hidden;
//   - frames in 60 s of play and the 99th percentile of their intervals.
// The level played is the rings level of the desktop figures: cars circle four
// rings without a tap.
//   web.mjs figures SITE PACK SERVER [RUNS [VIEW [CPU]]]   VIEW phone or desktop, CPU 1 or 4: that one alone
//   web.mjs screenshot SITE FILE     the page in play, for the README
import {spawn} from 'node:child_process';

import {GamePage, instrument, launch, serve, sleep, until} from '../tests/web/driver.mjs';

const [mode, site, third, serverScript, runsText, onlyView, onlyCpu] = process.argv.slice(2);
const RUNS = Number(runsText || 5);
const PLAY_SECONDS = 60, IDLE_SECONDS = 10;
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const DESKTOP = {width: 1280, height: 800, deviceScaleFactor: 1};
const SLOW_LINK = {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8};

const median = values => [...values].sort((a, b) => a - b)[values.length >> 1];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.ceil(p * values.length) - 1];

// Counts in the page every callback the browser runs for it on a timer, a
// posted task, a message or an animation frame.
function countWakeUps() {
  const counted = window.__wakeUps = {count: 0};
  const wrap = callback => typeof callback !== 'function' ? callback : function (...args) {
    counted.count++;
    return callback.apply(this, args);
  };
  for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
    const real = window[name];
    window[name] = (callback, ...rest) => real.call(window, wrap(callback), ...rest);
  }
  if (window.scheduler && scheduler.postTask) {
    const real = scheduler.postTask.bind(scheduler);
    scheduler.postTask = (callback, options) => real(wrap(callback), options);
  }
  const post = MessagePort.prototype.postMessage;
  MessagePort.prototype.postMessage = function (...args) {
    counted.count++;
    return post.apply(this, args);
  };
}

// scripts/serve.py on a free port, as scripts/web.sh runs it.
function startServer() {
  const child = spawn('python3', [serverScript, site, '--port', '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  return new Promise((resolve, reject) => {
    child.stdout.on('data', chunk => {
      const address = String(chunk).match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (address) resolve({url: address[0], close: () => child.kill('SIGINT')});
    });
    child.once('exit', status => reject(new Error('serve.py ended: ' + status)));
  });
}

async function open(browser, url, view, cpu, link) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Performance.enable');
  let bytes = 0;
  cdp.on('Network.loadingFinished', event => (bytes += event.encodedDataLength));
  if (cpu > 1) await cdp.send('Emulation.setCPUThrottlingRate', {rate: cpu});
  if (link) await cdp.send('Network.emulateNetworkConditions', link);
  const game = new GamePage(page);
  await page.setViewport(view);
  await page.evaluateOnNewDocument(countWakeUps);
  await page.evaluateOnNewDocument(instrument);
  await page.goto(url);
  const menuAt = await until(() => page.evaluate(() => window.__seen && window.__seen.menuAt), 'the menu', 60000);
  return {context, page, cdp, game, menuAt, bytes: () => bytes};
}

async function mainThreadSeconds(cdp) {
  const {metrics} = await cdp.send('Performance.getMetrics');
  return metrics.find(metric => metric.name === 'ThreadTime').value;
}

// The main thread's share of a core and the wake-ups a second over seconds.
async function load(run, seconds) {
  const wakeUps = () => run.page.evaluate(() => window.__wakeUps.count);
  const thread = await mainThreadSeconds(run.cdp), woke = await wakeUps(), start = Date.now();
  await sleep(seconds * 1000);
  const elapsed = (Date.now() - start) / 1000;
  return {share: 100 * ((await mainThreadSeconds(run.cdp)) - thread) / elapsed,
          wakeUps: ((await wakeUps()) - woke) / elapsed};
}

// The screen is drawn in rectangles, several a frame, a frame every 50 ms.
function frames(draws) {
  const starts = [];
  for (const at of draws) if (!starts.length || at - starts[starts.length - 1] > 20) starts.push(at);
  return starts;
}

async function tap(run, x, y) {
  const [px, py] = await run.game.at(Math.floor((3 * x + 1) / 2), Math.floor((3 * y + 49) / 2));
  if (run.touch) await run.page.touchscreen.tap(px, py);
  else await run.page.mouse.click(px, py, {delay: 30});
}

async function setHidden(page, hidden) {
  await page.evaluate(value => {
    Object.defineProperty(document, 'hidden', {configurable: true, get: () => value});
    Object.defineProperty(document, 'visibilityState', {configurable: true,
                                                        get: () => (value ? 'hidden' : 'visible')});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// One fresh profile: its first visit, the menu before and with sound, play,
// the pause, hidden.
async function profile(browser, url, view, cpu) {
  const run = await open(browser, url, view, cpu, null);
  run.touch = !!view.hasTouch;
  const figures = {bytes: run.bytes(), menuAt: run.menuAt};
  await sleep(1000);
  figures.silentMenu = await load(run, IDLE_SECONDS);
  // Options, the next pack (rings.pdb comes first), back to play!; the taps
  // start the sound and its music.
  const before = (await run.game.seen()).draws.length;
  await (await run.page.$('#pack')).uploadFile(third);
  await until(async () => (await run.game.seen()).draws.length > before, 'the game again', 60000);
  await sleep(1500);
  for (const point of [[124, 129], [124, 129], [124, 76], [34, 129], [34, 129]]) {
    await tap(run, ...point);
    await sleep(400);
  }
  await sleep(1000);
  figures.musicMenu = await load(run, IDLE_SECONDS);
  await tap(run, 80, 128);
  const first = await until(async () => {
    const {draws} = await run.game.seen();
    return draws.length > 40 ? draws[draws.length - 1] : 0;
  }, 'play', 60000);
  figures.play = await load(run, PLAY_SECONDS);
  const played = frames((await run.game.seen()).draws.filter(at => at >= first && at < first + PLAY_SECONDS * 1000));
  const intervals = played.slice(1).map((at, i) => at - played[i]);
  figures.frames = played.length;
  figures.p99 = percentile(intervals, 0.99);
  const [px, py] = await run.game.at(120, 290);   // the bottom strip pauses
  if (run.touch) await run.page.touchscreen.tap(px, py);
  else await run.page.mouse.click(px, py, {delay: 30});
  await sleep(1000);
  figures.pause = await load(run, IDLE_SECONDS);
  await setHidden(run.page, true);
  await sleep(1000);
  figures.hidden = await load(run, IDLE_SECONDS);
  await run.context.close();
  return figures;
}

async function slowStart(browser, url, view) {
  const run = await open(browser, url, view, 4, SLOW_LINK);
  await run.context.close();
  return run.menuAt;
}

function report(name, runs, slow) {
  const of = pick => median(runs.map(pick));
  const pair = figure => `${of(r => r[figure].share).toFixed(2)} %, ${of(r => r[figure].wakeUps).toFixed(1)}/s`;
  console.log(`| ${name} | ${of(r => r.bytes)} | ${of(r => r.menuAt).toFixed(0)} ms | ` +
              `${slow === null ? '' : median(slow).toFixed(0) + ' ms'} | ${of(r => r.frames)}, ` +
              `${of(r => r.p99).toFixed(1)} ms | ${pair('silentMenu')} | ${pair('musicMenu')} | ` +
              `${pair('pause')} | ${pair('play')} | ${pair('hidden')} |`);
}

async function figures() {
  const server = await startServer();
  const browser = await launch();
  try {
    console.log(`${RUNS} fresh profiles each; medians\n`);
    console.log('| view | bytes over the wire | first menu frame | same, 1.6 Mbit/s, 150 ms | frames in 60 s, p99 | ' +
                'menu, no sound: main thread, wake-ups | menu with music | pause | play | hidden |');
    console.log('| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |');
    for (const [name, view] of [['phone', PHONE], ['desktop', DESKTOP]]) {
      if (onlyView && onlyView !== name) continue;
      for (const cpu of [1, 4]) {
        if (onlyCpu && Number(onlyCpu) !== cpu) continue;
        const runs = [];
        for (let i = 0; i < RUNS; i++) runs.push(await profile(browser, server.url, view, cpu));
        const slow = [];
        if (cpu === 4) for (let i = 0; i < RUNS; i++) slow.push(await slowStart(browser, server.url, view));
        report(`${name}${cpu > 1 ? ', CPU / 4' : ''}`, runs, cpu === 4 ? slow : null);
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
}

// Level 1 a few seconds into play, the page at twice the game's size.
async function screenshot(file) {
  const server = await serve(site);
  const browser = await launch();
  try {
    const context = await browser.createBrowserContext();
    const game = await GamePage.open(context, server.url, {width: 520, height: 700});
    await until(() => game.page.evaluate(() => window.__seen.menuAt), 'the menu');
    await game.tap(80, 128);
    await sleep(4000);
    await game.page.screenshot({path: file});
    await context.close();
  } finally {
    await browser.close();
    await server.close();
  }
}

if (mode === 'screenshot') await screenshot(third);
else await figures();
