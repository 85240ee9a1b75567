// The page's figures in headless Chromium (scripts/web-bench.sh runs this):
//   - what the page loads, each file's size and its size under gzip -9;
//   - the first menu frame after the page starts loading, over fresh profiles;
//   - frame pacing over 60 s of play, and the page's main-thread time in play
//     and idle in the menu.
// The level played is the rings level of the desktop figures: cars circle
// four rings without a tap.
//   web.mjs figures SITE PACK [STARTS]
//   web.mjs screenshot SITE FILE     the page in play, for the README
import {readFile} from 'node:fs/promises';
import path from 'node:path';
import {gzipSync} from 'node:zlib';

import {GamePage, launch, serve, sleep, until} from '../tests/web/driver.mjs';

const [mode, site, third, startsText] = process.argv.slice(2);
const starts = Number(startsText || 7);
const PLAY_SECONDS = 60, CPU_SECONDS = 20;

const median = values => [...values].sort((a, b) => a - b)[values.length >> 1];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.ceil(p * values.length) - 1];

async function mainThreadSeconds(cdp) {
  const {metrics} = await cdp.send('Performance.getMetrics');
  return metrics.find(metric => metric.name === 'ThreadTime').value;
}

// The share of one core the page's main thread used over seconds.
async function mainThreadShare(game, seconds) {
  const cdp = await game.page.createCDPSession();
  await cdp.send('Performance.enable');
  const before = await mainThreadSeconds(cdp), start = Date.now();
  await sleep(seconds * 1000);
  const used = (await mainThreadSeconds(cdp)) - before;
  return 100 * used / ((Date.now() - start) / 1000);
}

// The screen is drawn in rectangles, several a frame, a frame every 50 ms.
function frames(draws) {
  const starts = [];
  for (const at of draws) if (!starts.length || at - starts[starts.length - 1] > 20) starts.push(at);
  return starts;
}

async function sizes(server, browser) {
  const context = await browser.createBrowserContext();
  const game = await GamePage.open(context, server.url);
  await until(() => game.page.evaluate(() => window.__seen.menuAt), 'the menu');
  await context.close();
  const loaded = [...new Set(game.loaded)];
  let plain = 0, packed = 0;
  console.log('| file | bytes | gzip -9 |\n| --- | ---: | ---: |');
  for (const name of loaded) {
    const file = name.endsWith('/') ? name + 'index.html' : name;
    const bytes = await readFile(path.join(site, file));
    const compressed = gzipSync(bytes, {level: 9}).length;
    plain += bytes.length;
    packed += compressed;
    console.log(`| ${file.slice(1)} | ${bytes.length} | ${compressed} |`);
  }
  console.log(`| all ${loaded.length} files | ${plain} | **${packed}** |\n`);
}

async function startUp(server, browser) {
  const times = [];
  for (let i = 0; i < starts; i++) {
    const context = await browser.createBrowserContext();
    const game = await GamePage.open(context, server.url);
    // The menu's first frame is the one copy of the whole logical screen.
    const at = await until(() => game.page.evaluate(() => window.__seen.menuAt), 'the menu');
    times.push(at);
    await context.close();
  }
  console.log(`first menu frame after navigation start: median ${median(times).toFixed(1)} ms, ` +
              `slowest ${Math.max(...times).toFixed(1)} ms (${starts} fresh profiles)`);
}

async function play(server, browser) {
  const context = await browser.createBrowserContext();
  const game = await GamePage.open(context, server.url);
  await until(() => game.page.evaluate(() => window.__seen.menuAt), 'the menu');
  console.log(`idle in the menu: ${(await mainThreadShare(game, CPU_SECONDS)).toFixed(2)} % ` +
              `of a core over ${CPU_SECONDS} s`);
  const drawsBefore = (await game.seen()).draws.length;
  await (await game.page.$('#pack')).uploadFile(third);
  await until(async () => (await game.seen()).draws.length > drawsBefore, 'the game again');
  await sleep(1000);
  // Options, the next pack (rings.pdb comes first), back to play!, play.
  for (const point of [[124, 129], [124, 129], [124, 76], [34, 129], [34, 129]]) {
    await game.tap(...point);
    await sleep(300);
  }
  await game.tap(80, 128);
  const first = await until(async () => {
    const {draws} = await game.seen();
    return draws.length > 40 ? draws[draws.length - 1] : 0;
  }, 'play');
  const share = await mainThreadShare(game, CPU_SECONDS);
  await sleep((PLAY_SECONDS - CPU_SECONDS + 2) * 1000);
  const played = frames((await game.seen()).draws.filter(at => at >= first && at < first + PLAY_SECONDS * 1000));
  const intervals = played.slice(1).map((at, i) => at - played[i]);
  console.log(`play: ${played.length} frames in ${PLAY_SECONDS} s, median interval ` +
              `${median(intervals).toFixed(2)} ms, 99th percentile ${percentile(intervals, 0.99).toFixed(2)} ms`);
  console.log(`main thread in play: ${share.toFixed(2)} % of a core over ${CPU_SECONDS} s`);
  await context.close();
}

// Level 1 a few seconds into play, the page at twice the game's size.
async function screenshot(server, browser, file) {
  const context = await browser.createBrowserContext();
  const game = await GamePage.open(context, server.url, {width: 520, height: 700});
  await until(() => game.page.evaluate(() => window.__seen.menuAt), 'the menu');
  await game.tap(80, 128);
  await sleep(4000);
  await game.page.screenshot({path: file});
  await context.close();
}

const server = await serve(site);
const browser = await launch();
try {
  if (mode === 'screenshot') {
    await screenshot(server, browser, third);
  } else {
    await sizes(server, browser);
    await startUp(server, browser);
    await play(server, browser);
  }
} finally {
  await browser.close();
  await server.close();
}
