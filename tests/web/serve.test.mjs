// scripts/serve.py, the server scripts/web.sh runs: each file's precompressed
// copy by the request's Accept-Encoding, the next free port when the asked one
// is taken, and plain messages instead of a traceback. Its answers are decoded
// with Node's own zlib, not by the server's writer.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {mkdtemp, rm, writeFile} from 'node:fs/promises';
import {get} from 'node:http';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync} from 'node:zlib';

const SERVER = process.env.VANTOREL_SERVE;
const page = Buffer.from('<!doctype html><title>x</title>' + 'the same words again '.repeat(200));
let site;

before(async () => {
  site = await mkdtemp(path.join(tmpdir(), 'serve-'));
  await writeFile(path.join(site, 'index.html'), page);
  await writeFile(path.join(site, 'index.html.br'), brotliCompressSync(page));
  await writeFile(path.join(site, 'index.html.gz'), gzipSync(page));
  await writeFile(path.join(site, 'game.wasm'), Buffer.from([0, 97, 115, 109, 1, 0, 0, 0]));
});
after(() => rm(site, {recursive: true, force: true}));

// Starts the server; resolves to {url, stop, output} once it says its address.
function start(...options) {
  const child = spawn('python3', [SERVER, site, ...options], {stdio: ['ignore', 'pipe', 'pipe']});
  let output = '';
  return new Promise((resolve, reject) => {
    const read = chunk => {
      output += chunk;
      const address = output.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (address) resolve({url: address[0], port: Number(address[1]), output: () => output,
                            stop: () => new Promise(done => { child.once('exit', done); child.kill('SIGINT'); })});
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('exit', status => reject(new Error(`the server ended (${status}): ${output}`)));
  });
}

function fetchRaw(url, encoding) {
  return new Promise((resolve, reject) => {
    get(url, {headers: encoding === undefined ? {} : {'Accept-Encoding': encoding}}, response => {
      const chunks = [];
      response.on('data', chunk => chunks.push(chunk));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
                                        body: Buffer.concat(chunks)}));
    }).on('error', reject);
  });
}

const DECODE = {br: brotliDecompressSync, gzip: gunzipSync, none: bytes => bytes};

test('each coding the request takes is served from its copy, with Content-Encoding', async () => {
  const server = await start('--port', '0');
  try {
    const cases = [
      ['br, gzip', 'br'], ['gzip, deflate, br;q=0.5', 'br'], ['gzip', 'gzip'],
      ['br;q=0, gzip', 'gzip'], ['identity', 'none'], [undefined, 'none'], ['deflate', 'none'],
    ];
    for (const [accepted, coding] of cases) {
      const answer = await fetchRaw(server.url, accepted);
      assert.equal(answer.status, 200);
      assert.equal(answer.headers['content-encoding'], coding === 'none' ? undefined : coding, String(accepted));
      assert.equal(answer.headers.vary, 'Accept-Encoding');
      assert.equal(Number(answer.headers['content-length']), answer.body.length);
      assert.deepEqual(DECODE[coding](answer.body), page, String(accepted));
    }
    const wasm = await fetchRaw(server.url + 'game.wasm', 'br, gzip');
    assert.equal(wasm.headers['content-type'], 'application/wasm');
    assert.equal(wasm.headers['content-encoding'], undefined);   // no copy beside it
    assert.equal((await fetchRaw(server.url + 'missing.js', 'br')).status, 404);
    assert.equal((await fetchRaw(server.url + '..%2f..%2fetc%2fpasswd')).status, 404);
  } finally {
    await server.stop();
  }
});

test('a taken port gives the next free one, and Ctrl-C ends it without a traceback', async () => {
  const taken = createServer();
  await new Promise(resolve => taken.listen(0, '127.0.0.1', resolve));
  const port = taken.address().port;
  try {
    const server = await start('--port', String(port));
    assert.notEqual(server.port, port);
    assert.ok(server.port > port && server.port < port + 20, `served on ${server.port}`);
    assert.equal((await fetchRaw(server.url)).status, 200);
    await server.stop();
    assert.doesNotMatch(server.output(), /Traceback/);
  } finally {
    taken.close();
  }
});
