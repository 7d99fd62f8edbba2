// What the browser test and the web benchmark share: a local server for build-web/, headless
// Chromium, the runner's dumps, the canvas read at the centres of the logical pixels, and a tap
// on what reaches the audio destination.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.ZK_CHROMIUM || '/usr/bin/chromium';

export function fail(msg) {
  throw new Error(msg);
}

// Polls `fn` in the page until it returns a truthy value, at most `ms`: no wait is unbounded.
export async function waitIn(page, what, fn, ms = 10000, arg = undefined) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await page.evaluate(fn, arg);
    if (v) return v;
    if (Date.now() > end) {
      const state = await page.evaluate(() => JSON.stringify(window.zkState || null));
      fail(`timed out after ${ms} ms waiting for ${what}; state ${state}`);
    }
    await sleep(25);
  }
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A static server for build-web/ on 127.0.0.1, on a free port.
export function serve(dir) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// autoplay 'no-user-gesture-required' lets the test hear sound at once; a real browser's rule is
// 'document-user-activation-required'.
export async function launch({autoplay = 'no-user-gesture-required'} = {}) {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    protocolTimeout: 30000,
    args: ['--no-sandbox', `--autoplay-policy=${autoplay}`],
  });
}

// Runs the native headless runner on a script; returns its log lines.
export function runRunner(bin, scriptText, outDir) {
  fs.mkdirSync(outDir, {recursive: true});
  const script = path.join(outDir, 'script.txt');
  fs.writeFileSync(script, scriptText);
  const out = execFileSync(bin, [script, outDir], {encoding: 'utf8', timeout: 60000, maxBuffer: 64 << 20});
  return out.split('\n').filter(Boolean);
}

const expand = (v) => Math.floor((v * 255 + 31) / 63);

// A graphics dump as RGB bytes, 320 x 200.
export function dumpRgb(file) {
  const b = fs.readFileSync(file);
  if (b.length !== 64000 + 768) fail(`${file}: not a graphics dump (${b.length} bytes)`);
  const rgb = new Uint8Array(64000 * 3);
  for (let i = 0; i < 64000; ++i) {
    const c = b[i];
    rgb[i * 3] = expand(b[64000 + c * 3]);
    rgb[i * 3 + 1] = expand(b[64000 + c * 3 + 1]);
    rgb[i * 3 + 2] = expand(b[64000 + c * 3 + 2]);
  }
  return rgb;
}

// The runner's snapshot (8-bit RGB PNG) as RGB bytes: for the text screen, which a dump holds
// as characters.
export function pngRgb(file) {
  const b = fs.readFileSync(file);
  let pos = 8, w = 0, h = 0;
  const idat = [];
  while (pos < b.length) {
    const len = b.readUInt32BE(pos), type = b.toString('latin1', pos + 4, pos + 8);
    const data = b.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      w = data.readUInt32BE(0);
      h = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 2) fail(`${file}: not 8-bit RGB`);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const rgb = new Uint8Array(w * h * 3), stride = w * 3;
  for (let y = 0; y < h; ++y) {
    const f = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= 3 ? rgb[y * stride + i - 3] : 0, up = y ? rgb[(y - 1) * stride + i] : 0;
      const c = y && i >= 3 ? rgb[(y - 1) * stride + i - 3] : 0;
      const p = a + up - c, pa = Math.abs(p - a), pb = Math.abs(p - up), pc = Math.abs(p - c);
      const pred = [0, a, up, (a + up) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? up : c][f];
      rgb[y * stride + i] = (row[i] + pred) & 255;
    }
  }
  return {w, h, rgb};
}

// The canvas read at the centre of every logical pixel (w x h of the picture), as RGB bytes.
export async function grab(page, rows = null) {
  const b64 = await page.evaluate((rows) => {
    const c = document.getElementById('screen');
    const s = window.zkState;
    const w = s.width, h = s.height;
    const y0 = rows ? rows[0] : 0, y1 = rows ? rows[1] : h;
    const img = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const out = new Uint8Array(w * (y1 - y0) * 3);
    for (let y = y0; y < y1; ++y) {
      const cy = Math.floor(((y + 0.5) * c.height) / h);
      for (let x = 0; x < w; ++x) {
        const cx = Math.floor(((x + 0.5) * c.width) / w);
        const i = (cy * c.width + cx) * 4, o = ((y - y0) * w + x) * 3;
        out[o] = img[i];
        out[o + 1] = img[i + 1];
        out[o + 2] = img[i + 2];
      }
    }
    let bin = '';
    for (let i = 0; i < out.length; i += 8192) bin += String.fromCharCode.apply(null, out.subarray(i, i + 8192));
    return {w, h, data: btoa(bin)};
  }, rows);
  return {w: b64.w, h: b64.h, rgb: new Uint8Array(Buffer.from(b64.data, 'base64'))};
}

// Pixels that differ between a grab and RGB rows of the runner, outside `skip(x, y)`.
export function differences(got, want, {y0 = 0, y1 = 200, width = 320, skip = () => false} = {}) {
  const bad = [];
  for (let y = y0; y < y1; ++y)
    for (let x = 0; x < width; ++x) {
      if (skip(x, y)) continue;
      const g = ((y - y0) * width + x) * 3, w = (y * width + x) * 3;
      if (got[g] !== want[w] || got[g + 1] !== want[w + 1] || got[g + 2] !== want[w + 2]) bad.push([x, y]);
    }
  return bad;
}

// Before the page's own scripts: the time of day frozen (the game seeds its random numbers from
// it, so the page plays the runner's passes), and a tap on everything that reaches the speakers.
export function pageSetup(timeOfDay) {
  return `(() => {
    ${timeOfDay ? `
    const RealDate = Date;
    const fixed = new RealDate(2026, 0, 1, ${timeOfDay.join(',')}).getTime();
    class FrozenDate extends RealDate {
      constructor(...a) { if (a.length) super(...a); else super(fixed); }
      static now() { return fixed; }
    }
    window.Date = FrozenDate;` : ''}
    window.__zkAudio = [];
    window.__zkRecord = false;
    const tapSource = "class ZkTap extends AudioWorkletProcessor {" +
      "process(inputs){const i=inputs[0];if(i&&i[0])this.port.postMessage({f:currentFrame,s:i[0].slice()});return true;}}" +
      "registerProcessor('zk-tap',ZkTap);";
    const Real = window.AudioContext;
    if (Real) {
      const realConnect = AudioNode.prototype.connect;
      window.AudioContext = class extends Real {
        constructor(o) {
          super(o);
          window.__zkSampleRate = this.sampleRate;
          const url = 'data:application/javascript;base64,' + btoa(tapSource);
          this.__tap = this.audioWorklet.addModule(url).then(() => {
            const n = new AudioWorkletNode(this, 'zk-tap', {numberOfInputs: 1, numberOfOutputs: 0});
            n.port.onmessage = (e) => { if (window.__zkRecord) window.__zkAudio.push(e.data); };
            return n;
          });
        }
      };
      AudioNode.prototype.connect = function(dest, ...rest) {
        const r = realConnect.call(this, dest, ...rest);
        if (dest instanceof AudioDestinationNode && this.context.__tap)
          this.context.__tap.then((tap) => realConnect.call(this, tap));
        return r;
      };
    }
  })();`;
}

// The tones in what was recorded: each run of sound with its length and its frequency (from
// the zero crossings).
export async function recordedTones(page) {
  return page.evaluate(() => {
    const blocks = window.__zkAudio;
    if (!blocks.length) return {rate: 0, tones: [], seconds: 0};
    const rate = window.__zkSampleRate || 48000;
    const first = blocks[0].f, last = blocks[blocks.length - 1].f + blocks[blocks.length - 1].s.length;
    const n = last - first;
    const x = new Float32Array(n);
    for (const b of blocks) x.set(b.s, b.f - first);
    const tones = [];
    const quiet = Math.round(rate * 0.01);  // a gap of 10 ms ends a tone
    let i = 0;
    while (i < n) {
      if (Math.abs(x[i]) < 0.02) { ++i; continue; }
      let j = i, lastLoud = i;
      while (j < n && j - lastLoud < quiet) { if (Math.abs(x[j]) >= 0.02) lastLoud = j; ++j; }
      let crossings = 0;
      for (let k = i + 1; k <= lastLoud; ++k) if ((x[k - 1] < 0) !== (x[k] < 0)) ++crossings;
      const len = (lastLoud - i) / rate;
      tones.push({at: (first + i) / rate, length: len, hz: crossings / 2 / Math.max(len, 1e-9)});
      i = j;
    }
    return {rate, tones, seconds: n / rate};
  });
}
