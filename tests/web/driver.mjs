// Shared by the page's tests and its benchmark: a static server for the page's
// folder, headless Chromium (the one on PATH, or CHROMIUM) driven by
// puppeteer-core, and a game page that a test taps in device pixels.
import {spawnSync} from 'node:child_process';
import {readFile} from 'node:fs/promises';
import {createServer} from 'node:http';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const WIDTH = 240, HEIGHT = 320;

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.json': 'application/json',
  '.wasm': 'application/wasm', '.png': 'image/png',
};

// Serves folder on a free port of 127.0.0.1; resolves to {url, close}.
export function serve(folder) {
  const server = createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(folder, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(path.resolve(folder))) {
      response.writeHead(403).end();
      return;
    }
    try {
      const bytes = await readFile(file);
      response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'});
      response.end(bytes);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise(done => server.close(done)),
  })));
}

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).stdout.trim();
    if (found) return found;
  }
  throw new Error('no chromium on PATH (set CHROMIUM to its path)');
}

// The browser this machine has; never one that a tool downloads. Without the
// background networking flags the closed network refuses Chromium again and
// again; its sandbox cannot run as root, so only root goes without it.
export function launch() {
  const args = ['--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--no-first-run', '--disable-gpu', '--disable-quic'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({executablePath: findChromium(), headless: true, args});
}

// Runs play(context) in a fresh browser profile of its own (its own storage,
// service workers and locks), closed afterwards.
export async function inProfile(browser, play) {
  const context = await browser.createBrowserContext();
  try {
    await play(context);
  } finally {
    await context.close();
  }
}

// Counts, in the page, what the page hands to Web Audio and when it draws.
export function instrument() {
  const seen = window.__seen = {contexts: [], handed: 0, loud: 0, buffers: [], draws: []};
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...options) {
      super(...options);
      seen.contexts.push(this);
    }
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...when) {
    const samples = this.buffer.getChannelData(0);
    let loud = 0;
    for (const value of samples) if (value !== 0) loud++;
    seen.handed += samples.length;
    seen.loud += loud;
    seen.buffers.push({at: performance.now(), length: samples.length, loud});
    return start.apply(this, when);
  };
  // The menu's first frame is the first copy of the whole logical screen.
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...image) {
    const now = performance.now();
    seen.draws.push(now);
    if (!seen.menuAt && image[4] === 24 && image[6] === 240) seen.menuAt = now;
    return put.apply(this, image);
  };
}

export const sleep = ms => new Promise(resolve => setTimeout(resolve, ms));

// Polls condition (an async function) until it returns a truthy value.
export async function until(condition, what, timeout = 15000, every = 25) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
    await sleep(every);
  }
}

// A tab of the game: its console errors, its canvas, taps and keys.
export class GamePage {
  // prepare runs in the page before the page's own scripts.
  static async open(context, url, viewport = {width: 480, height: 700}, prepare = null) {
    const page = await context.newPage();
    const game = new GamePage(page);
    await page.setViewport(viewport);
    await page.evaluateOnNewDocument(instrument);
    if (prepare) await page.evaluateOnNewDocument(prepare);
    await page.goto(url);
    return game;
  }

  constructor(page) {
    this.page = page;
    this.errors = [];
    this.loaded = [];   // the paths of what the page loaded
    page.on('requestfinished', request => this.loaded.push(new URL(request.url()).pathname));
    page.on('console', message => {
      if (message.type() === 'error') this.errors.push(message.text());
    });
    page.on('pageerror', error => this.errors.push(error.message));
  }

  async reload() {
    await this.page.reload();
  }

  // The canvas's 240 x 320 RGBA pixels as the page drew them.
  async pixels() {
    const bytes = await this.page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      return Array.from(data);
    });
    return Uint8Array.from(bytes);
  }

  async box() {
    return (await this.page.$('#screen')).boundingBox();
  }

  // Page coordinates of the middle of device pixel (x, y).
  async at(x, y) {
    const box = await this.box();
    return [box.x + (x + 0.5) * box.width / WIDTH, box.y + (y + 0.5) * box.height / HEIGHT];
  }

  async tapDevice(x, y) {
    const [px, py] = await this.at(x, y);
    await this.page.mouse.move(px, py);
    await this.page.mouse.down();
    await sleep(30);
    await this.page.mouse.up();
  }

  // A logical point of the game's 160 x 160 screen, as the event translation
  // maps device pixels back to it.
  async tap(x, y) {
    await this.tapDevice(Math.floor((3 * x + 1) / 2), Math.floor((3 * y + 49) / 2));
  }

  async key(name) {
    await this.page.keyboard.press(name);
  }

  async notice() {
    return this.page.evaluate(() => {
      const notice = document.getElementById('notice');
      return notice.classList.contains('shown') ? notice.textContent : '';
    });
  }

  async seen() {
    return this.page.evaluate(() => {
      const {contexts, handed, loud, buffers, draws} = window.__seen;
      return {states: contexts.map(c => c.state), time: contexts.map(c => c.currentTime),
              handed, loud, buffers, draws};
    });
  }
}
