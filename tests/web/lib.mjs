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

// A static server for build-web/ on 127.0.0.1, on a free port; `extra` maps more paths to pages.
export function serve(dir, extra = {}) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
    '.webmanifest': 'application/manifest+json'};
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    if (Object.hasOwn(extra, name)) {
      res.writeHead(200, {'Content-Type': 'text/html', 'Cache-Control': 'no-store'});
      res.end(extra[name]);
      return;
    }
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

// A PNG (8-bit RGB or RGBA, not interlaced: the runner's snapshots, the browser's screenshots) as
// RGB bytes.
export function pngRgb(file) {
  const b = Buffer.isBuffer(file) ? file : fs.readFileSync(file);
  let pos = 8, w = 0, h = 0, bpp = 3;
  const idat = [];
  while (pos < b.length) {
    const len = b.readUInt32BE(pos), type = b.toString('latin1', pos + 4, pos + 8);
    const data = b.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      w = data.readUInt32BE(0);
      h = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6) || data[12] !== 0) fail('a PNG that is not 8-bit RGB(A)');
      bpp = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = w * bpp, cur = new Uint8Array(stride * h);
  for (let y = 0; y < h; ++y) {
    const f = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const o = y * stride;
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? cur[o + i - bpp] : 0, up = y ? cur[o - stride + i] : 0;
      const c = y && i >= bpp ? cur[o - stride + i - bpp] : 0;
      let pred = 0;
      if (f === 1) pred = a;
      else if (f === 2) pred = up;
      else if (f === 3) pred = (a + up) >> 1;
      else if (f === 4) {
        const p = a + up - c, pa = Math.abs(p - a), pb = Math.abs(p - up), pc = Math.abs(p - c);
        pred = pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      }
      cur[o + i] = (row[i] + pred) & 255;
    }
  }
  if (bpp === 3) return {w, h, rgb: cur};
  const rgb = new Uint8Array(w * h * 3);
  for (let i = 0, j = 0; i < cur.length; i += 4, j += 3) {
    rgb[j] = cur[i];
    rgb[j + 1] = cur[i + 1];
    rgb[j + 2] = cur[i + 2];
  }
  return {w, h, rgb};
}

// How sharp a screenshot (device pixels) holds a 320 x 200 picture shown in the rectangle r (device
// pixels, fractional): every device pixel wholly inside its block has the block's exact colour, and one-pixel features of the picture are blocks of whole device pixels
// whose widths and heights differ by at most one.
export function sharpness(shot, rect, src, sw = 320, sh = 200) {
  // A pixel counts as inside its block when its centre is a device pixel clear of the block's
  // edges (less where blocks are under two pixels): the compositor rounds the edges its own way.
  const r = rect;
  const at = (x, y) => (y * shot.w + x) * 3;
  const same = (i, j) => shot.rgb[i] === src[j] && shot.rgb[i + 1] === src[j + 1] && shot.rgb[i + 2] === src[j + 2];
  const kx = r.w / sw, ky = r.h / sh;
  const mx = Math.min(1, 0.3 * kx) / kx, my = Math.min(1, 0.3 * ky) / ky;
  let inside = 0, wrong = 0;
  const x0 = Math.ceil(r.x) + 1, x1 = Math.floor(r.x + r.w) - 1, y0 = Math.ceil(r.y) + 1, y1 = Math.floor(r.y + r.h) - 1;
  for (let py = y0; py < y1; ++py) {
    const v = ((py + 0.5 - r.y) * sh) / r.h, sy = Math.floor(v), fv = v - sy;
    if (fv < my || fv > 1 - my) continue;
    for (let px = x0; px < x1; ++px) {
      const u = ((px + 0.5 - r.x) * sw) / r.w, sx = Math.floor(u), fu = u - sx;
      if (fu < mx || fu > 1 - mx) continue;
      ++inside;
      if (!same(at(px, py), (sy * sw + sx) * 3)) ++wrong;
    }
  }
  // Runs of a source pixel that differs from both neighbours, measured across its block's middle.
  const widths = [], heights = [];
  const eq = (a, b) => src[a] === src[b] && src[a + 1] === src[b + 1] && src[a + 2] === src[b + 2];
  for (let sy = 1; sy < sh - 1; sy += 7)
    for (let sx = 1; sx < sw - 1; ++sx) {
      const j = (sy * sw + sx) * 3;
      if (eq(j, j - 3) || eq(j, j + 3)) continue;
      const py = Math.floor(r.y + (sy + 0.5) * ky);
      let px = Math.floor(r.x + (sx + 0.5) * kx);
      if (!same(at(px, py), j)) continue;
      let a = px, b = px;
      while (a > 0 && same(at(a - 1, py), j)) --a;
      while (b < shot.w - 1 && same(at(b + 1, py), j)) ++b;
      widths.push(b - a + 1);
    }
  for (let sx = 1; sx < sw - 1; sx += 7)
    for (let sy = 1; sy < sh - 1; ++sy) {
      const j = (sy * sw + sx) * 3;
      if (eq(j, j - sw * 3) || eq(j, j + sw * 3)) continue;
      const px = Math.floor(r.x + (sx + 0.5) * kx), py = Math.floor(r.y + (sy + 0.5) * ky);
      if (!same(at(px, py), j)) continue;
      let a = py, b = py;
      while (a > 0 && same(at(px, a - 1), j)) --a;
      while (b < shot.h - 1 && same(at(px, b + 1), j)) ++b;
      heights.push(b - a + 1);
    }
  const spread = (a) => (a.length ? Math.max(...a) - Math.min(...a) : -1);
  return {inside, wrong, widths: [Math.min(...widths), Math.max(...widths)], heights: [Math.min(...heights), Math.max(...heights)],
          ok: inside > 0 && wrong === 0 && widths.length > 0 && heights.length > 0 && spread(widths) <= 1 &&
              spread(heights) <= 1 && Math.min(...widths) >= Math.floor(kx) && Math.max(...widths) <= Math.ceil(kx) &&
              Math.min(...heights) >= Math.floor(ky) && Math.max(...heights) <= Math.ceil(ky)};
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
