// The web page measured (make bench-web): node bench_web.mjs BUILD_WEB HEADLESS_BIN OUT_DIR
// Prints the download sizes, the time from loading to the first picture, game 1's pass rate in
// the page against the runner's, the intervals between frames, how often the program hands the
// thread to the browser, the delay from a mouse move to the picture, the CPU that game 1 in play
// costs the renderer's main thread, the GPU process and the whole browser (from /proc) against a
// floor page measured in the same run (a canvas at the picture's size, scaled by CSS to the same
// box, redrawn every frame), and the runner built for node against the native one.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {dumpRgb, launch, pageSetup, pngRgb, runRunner, serve, sleep, waitIn} from './lib.mjs';

// --- CPU from /proc: utime + stime of every process under the browser, by kind, and of the
// renderers' main threads.
const kTick = 100;  // USER_HZ
function ticks(statFile) {
  const t = fs.readFileSync(statFile, 'utf8');
  const f = t.slice(t.lastIndexOf(')') + 2).split(' ');
  return Number(f[11]) + Number(f[12]);
}
function cpu(rootPid) {
  const parent = {};
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const t = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      parent[d] = t.slice(t.lastIndexOf(')') + 2).split(' ')[1];
    } catch { /* gone */ }
  }
  const ours = (pid) => { for (let p = pid; p && p !== '0' && p !== '1'; p = parent[p]) if (p === String(rootPid)) return true; return false; };
  const out = {};  // pid: {kind, ticks, main}
  for (const pid of Object.keys(parent)) {
    if (!ours(pid)) continue;
    try {
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const type = (/--type=([a-z-]+)/.exec(cmd) || [])[1];
      const kind = !type ? 'browser' : type === 'gpu-process' ? 'gpu' : type === 'renderer' ? 'renderer' : 'other';
      // A renderer's main thread is its first (its thread id is the process id).
      out[pid] = {kind, ticks: ticks(`/proc/${pid}/stat`), main: kind === 'renderer' ? ticks(`/proc/${pid}/task/${pid}/stat`) : 0};
    } catch { /* gone */ }
  }
  return out;
}
// Shares of one core over a window, by kind, from two readings: processes that lived through it.
function shares(a, b, seconds) {
  const out = {browser: 0, gpu: 0, renderer: 0, other: 0, main: 0};
  for (const pid of Object.keys(a)) {
    if (!b[pid]) continue;
    out[b[pid].kind] += b[pid].ticks - a[pid].ticks;
    out.main += b[pid].main - a[pid].main;
  }
  for (const k of Object.keys(out)) out[k] = (100 * out[k]) / kTick / seconds;
  return out;
}
// The renderers under the browser now, and their main threads' ticks.
function renderers(rootPid) {
  const out = {};
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      if (!fs.readFileSync(`/proc/${d}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      const t = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      let p = t.slice(t.lastIndexOf(')') + 2).split(' ')[1];
      while (p && p !== '1' && p !== String(rootPid)) {
        const u = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
        p = u.slice(u.lastIndexOf(')') + 2).split(' ')[1];
      }
      if (p === String(rootPid)) out[d] = ticks(`/proc/${d}/task/${d}/stat`);
    } catch { /* gone */ }
  }
  return out;
}
const sumOf = (m, pids) => pids.reduce((a, p) => a + (m[p] || 0), 0);
// The renderer whose main thread runs a page: the one that a short busy loop in it shows up in.
async function rendererOf(rootPid, page) {
  const a = renderers(rootPid);
  await page.evaluate(() => { const end = performance.now() + 400; while (performance.now() < end); });
  const b = renderers(rootPid);
  const grown = Object.keys(b).map((p) => [p, b[p] - (a[p] || 0)]).sort((x, y) => y[1] - x[1]);
  return [grown[0][0]];
}


const [buildWeb, headlessBin, outDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!outDir) {
  console.error('usage: node bench_web.mjs BUILD_WEB HEADLESS_BIN OUT_DIR');
  process.exit(2);
}
const here = path.dirname(new URL(import.meta.url).pathname);
const scriptsDir = path.resolve(here, '..', 'scripts');
const results = [];
const line = (name, value, target = 'no target', ok = null) =>
  results.push(`${name.padEnd(46)} ${String(value).padEnd(30)} ${target}${ok === null ? '' : ok ? '  ok' : '  MISSED'}`);
const kb = (n) => `${(n / 1024).toFixed(1)} KB`;
const pct = (a, q) => a[Math.min(a.length - 1, Math.floor(q * a.length))];

// --- Sizes.
for (const f of ['index.wasm', 'index.js', 'index.html', 'zun-korba.html']) {
  const b = fs.readFileSync(path.join(buildWeb, f));
  const gz = zlib.gzipSync(b, {level: 9}).length;
  const single = f === 'zun-korba.html';
  line(`size of ${f} (gzip)`, `${b.length} B, ${kb(b.length)} (${kb(gz)})`,
       single ? 'target < 300 KB (< 110 KB)' : 'no target (the single file is the target)',
       single ? b.length < 300 * 1024 && gz < 110 * 1024 : null);
}

// --- Ball x along the top row, where game 1's ball runs one pixel a pass.
function ballX(rgb, bg) {
  const y = 17;  // through the ball's middle
  for (let x = 0; x < 320; ++x) {
    const i = (y * 320 + x) * 3;
    if (rgb[i] !== bg[0] || rgb[i + 1] !== bg[1] || rgb[i + 2] !== bg[2]) return x;
  }
  return -1;
}
// Passes between samples of the ball's x, turning at the ends of its run.
function passes(xs) {
  let n = 0;
  for (let i = 1; i < xs.length; ++i) {
    const a = xs[i - 1], b = xs[i];
    if (a < 0 || b < 0) continue;
    const d = Math.abs(b - a);
    // A turn between samples shows as a short step against the run: count the way to the end and back.
    const prevDir = i >= 2 ? Math.sign(xs[i - 1] - xs[i - 2]) : Math.sign(b - a);
    if (prevDir !== 0 && Math.sign(b - a) !== prevDir && Math.sign(b - a) !== 0) {
      const edge = prevDir > 0 ? Math.max(a, b) + 1 : Math.min(a, b) - 1;
      n += Math.abs(edge - a) + Math.abs(edge - b);
    } else {
      n += d;
    }
  }
  return n;
}

// --- The runner: game 1's passes per second of game time, over two seconds in which the ball
// runs one way (a script's `run` ends at the first pump past its time, and pumps come often).
const kWindow = 5;
const runnerDir = path.join(outDir, 'bench-runner');
const script = ['time 10:00:00.00', 'wait', 'key Space', 'wait', 'key Space', 'wait', 'type Bo', 'key Enter', 'type n',
  'key Enter', 'type 1', 'key Enter', 'run 1', 'key Space', 'wait', 'key Space', 'run 0.2', 'dump a.bin', 'run 2',
  'dump b.bin', 'quit'].join('\n') + '\n';
runRunner(headlessBin, script, runnerDir);
const ra = dumpRgb(path.join(runnerDir, 'a.bin')), rb = dumpRgb(path.join(runnerDir, 'b.bin'));
const bg = [ra[(100 * 320 + 319) * 3], ra[(100 * 320 + 319) * 3 + 1], ra[(100 * 320 + 319) * 3 + 2]];
const runnerRate = (ballX(rb, bg) - ballX(ra, bg)) / 2;

// --- The page.
const floorHtml = `<!doctype html><html><head><meta charset="utf-8"><style>
html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
body { display: flex; align-items: flex-start; justify-content: center; }
canvas { image-rendering: pixelated; }
</style></head><body><canvas id="c" width="320" height="200"></canvas><script>
const q = new URLSearchParams(location.search), c = document.getElementById('c');
c.style.width = q.get('w') + 'px';
c.style.height = q.get('h') + 'px';
const g = c.getContext('2d', {alpha: false}), img = g.createImageData(320, 200);
let n = 0;
for (let i = 3; i < img.data.length; i += 4) img.data[i] = 255;
// The bare minimum: a new picture every frame (one row changed), put whole, as the game's page does.
const frame = () => {
  const d = img.data, row = (n % 200) * 320 * 4;
  for (let i = row; i < row + 320 * 4; i += 4) d[i] = (d[i] + 97) & 255;
  ++n;
  g.putImageData(img, 0, 0);
  requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
</script></body></html>`;
const server = await serve(buildWeb, {'floor.html': floorHtml});
const base = `http://127.0.0.1:${server.address().port}`;
const browser = await launch();
try {
  // Load to first picture, from a local server, a fresh page each time.
  const firsts = [];
  for (let i = 0; i < 5; ++i) {
    const page = await browser.newPage();
    await page.setViewport({width: 1300, height: 995});
    await page.goto(`${base}/index.html`, {waitUntil: 'load', timeout: 15000});
    const t = await waitIn(page, 'the first picture', () => window.zkState && window.zkState.firstPicture, 10000);
    firsts.push(t);
    await page.close();
  }
  firsts.sort((a, b) => a - b);
  line('load to first picture (median of 5)', `${pct(firsts, 0.5).toFixed(0)} ms (min ${firsts[0].toFixed(0)})`,
       'target < 300 ms', pct(firsts, 0.5) < 300);

  // Game 1 with no input: passes per second, picture intervals, busy share.
  const pid = browser.process().pid;
  const page = await browser.newPage();
  await page.setViewport({width: 1300, height: 995});
  await page.evaluateOnNewDocument(pageSetup([10, 0, 0, 0]));
  await page.goto(`${base}/index.html`, {waitUntil: 'load', timeout: 15000});
  const waitKey = () => waitIn(page, 'a waiting screen', () => window.zkState && window.zkState.waiting, 10000);
  // A key on a still screen (the title, the introduction, each waiting for one) to the first
  // picture put after it: the program sleeps there on a timer, which the key should end.
  const keyToPicture = () => page.evaluate(async () => {
    await new Promise((r) => setTimeout(r, 400 + Math.random() * 100));  // well into the wait
    const g = document.getElementById('screen').getContext('2d'), put = g.putImageData;
    return new Promise((resolve) => {
      const t0 = performance.now();
      const give_up = setTimeout(() => { g.putImageData = put; resolve(-1); }, 1000);
      g.putImageData = function(...a) {
        put.apply(this, a);
        g.putImageData = put;
        clearTimeout(give_up);
        resolve(performance.now() - t0);
      };
      document.body.dispatchEvent(new KeyboardEvent('keydown', {key: ' ', code: 'Space', bubbles: true}));
    });
  });
  await waitKey();
  const keyDelays = [await keyToPicture()];
  await sleep(300);
  await waitKey();
  keyDelays.push(await keyToPicture());
  line('a key on a still screen to its picture: title, intro', keyDelays.map((d) => `${d.toFixed(1)} ms`).join(', '),
       'target each <= 2 frames (33.3 ms)', keyDelays.every((d) => d >= 0 && d <= 2000 / 60));
  await waitIn(page, 'line entry', () => window.zkState.lineEntry, 5000);
  await page.keyboard.type('Bo');
  await page.keyboard.press('Enter');
  await page.keyboard.type('n');
  await page.keyboard.press('Enter');
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await sleep(1000);
  await page.keyboard.press('Space');
  await sleep(300);
  await waitKey();
  await page.keyboard.press('Space');
  await waitIn(page, 'game 1', () => window.zkState.playing, 5000);
  await sleep(500);
  await page.evaluate(() => { window.zkFrames = []; });
  const wall0 = Date.now();
  const game0 = await page.evaluate(() => window.zkState.gameTime);
  const xs = [];
  const t0 = Date.now();
  const bgPage = bg;
  while (Date.now() - t0 < kWindow * 1000) {
    const x = await page.evaluate((bgPage) => {
      const c = document.getElementById('screen');
      const row = c.getContext('2d').getImageData(0, 17, 320, 1).data;
      for (let x = 0; x < 320; ++x) {
        const i = x * 4;
        if (row[i] !== bgPage[0] || row[i + 1] !== bgPage[1] || row[i + 2] !== bgPage[2]) return x;
      }
      return -1;
    }, bgPage);
    xs.push(x);
    await sleep(80);
  }
  const elapsed = (Date.now() - t0) / 1000;
  const wall1 = Date.now();
  const game1 = await page.evaluate(() => window.zkState.gameTime);
  const rate = (game1 - game0) / ((wall1 - wall0) / 1000);
  line('game time per wall second in play', rate.toFixed(3), 'target 0.97 to 1.03', Math.abs(rate - 1) <= 0.03);
  const pageRate = passes(xs) / elapsed;
  const ratio = pageRate / runnerRate;
  line('game 1 passes per second: page / runner', `${pageRate.toFixed(1)} / ${runnerRate.toFixed(1)} (${((ratio - 1) * 100).toFixed(1)} %)`,
       'target within 3 %', Math.abs(ratio - 1) <= 0.03);

  // CPU and frames in play, with nothing read from the page meanwhile.
  const box = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {w: r.width, h: r.height};
  });
  const handed0 = await page.evaluate(() => [window.zkState.sleeps || 0, performance.now()]);
  await page.evaluate(() => { window.zkFrames = []; });
  let c0 = cpu(pid);
  let w0 = Date.now();
  await sleep(kWindow * 1000);
  const game = shares(c0, cpu(pid), (Date.now() - w0) / 1000);
  const frames = await page.evaluate(() => window.zkFrames.slice());
  const handed1 = await page.evaluate(() => [window.zkState.sleeps || 0, performance.now()]);
  const gaps = [];
  for (let i = 1; i < frames.length; ++i) gaps.push(frames[i] - frames[i - 1]);
  gaps.sort((a, b) => a - b);
  line('frame intervals in play p50 / p99 / max', `${pct(gaps, 0.5).toFixed(1)} / ${pct(gaps, 0.99).toFixed(1)} / ${gaps[gaps.length - 1].toFixed(1)} ms`,
       'target p99 < 17.5 ms', pct(gaps, 0.99) < 17.5);
  // Each hand-over to the browser is an unwind and a rewind of the program's stack and a task or
  // two: in play the program should give the thread back about once a frame.
  const handSecs = (handed1[1] - handed0[1]) / 1000;
  const handRate = (handed1[0] - handed0[0]) / handSecs, frameRate = frames.length / handSecs;
  line('hand-overs to the browser in play, a second', `${handRate.toFixed(1)} (pictures ${frameRate.toFixed(1)})`,
       'target <= 1.1 a picture', handRate <= 1.1 * frameRate);

  // Input to picture: a mouse move (the page's own handler, as the browser calls it) at a random
  // moment, to the first picture put on the canvas whose funnel has moved. The funnel is read on
  // a row through its stem.
  const delays = await page.evaluate(async (bgPage) => {
    const c = document.getElementById('screen'), g = c.getContext('2d');
    const funnelAt = () => {
      const row = g.getImageData(0, 170, 320, 1).data;
      for (let x = 0; x < 320; ++x) {
        const i = x * 4;
        if (row[i] !== bgPage[0] || row[i + 1] !== bgPage[1] || row[i + 2] !== bgPage[2]) return x;
      }
      return -1;
    };
    const put = g.putImageData;
    const out = [];
    for (let i = 0; i < 24; ++i) {
      await new Promise((r) => setTimeout(r, 60 + Math.random() * 40));
      const x0 = funnelAt();
      const d = await new Promise((resolve) => {
        const t0 = performance.now();
        const give_up = setTimeout(() => { g.putImageData = put; resolve(-1); }, 500);
        g.putImageData = function(...a) {
          put.apply(this, a);
          if (funnelAt() === x0) return;
          g.putImageData = put;
          clearTimeout(give_up);
          resolve(performance.now() - t0);
        };
        document.dispatchEvent(new MouseEvent('mousemove', {movementX: i % 2 ? -40 : 40}));
      });
      out.push(d);
    }
    return out;
  }, bg);
  const seen = delays.filter((d) => d >= 0).sort((a, b) => a - b);
  if (seen.length < delays.length / 2) throw new Error(`the funnel did not follow the mouse: ${JSON.stringify(delays)}`);
  line('input to picture, a mouse move: p50 / max',
       `${pct(seen, 0.5).toFixed(1)} / ${seen[seen.length - 1].toFixed(1)} ms (${seen.length} of ${delays.length})`,
       'target p50 <= 1 frame (16.7 ms)', pct(seen, 0.5) <= 1000 / 60 && seen.length === delays.length);

  // The same move to the compositor's pixels: the page's frames as the compositor made them
  // (the DevTools screencast, each with the time its frame was swapped onto the screen), from the
  // move to the first frame in which the funnel's row has changed. A frame the screencast skips
  // (while the one before it is still being taken) can only make a delay look longer.
  const composited = await (async () => {
    const rect = await page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return {x: r.left, y: r.top, w: r.width, h: r.height};
    });
    const cdp = await page.createCDPSession();
    let latest = null;  // {at (ms since the epoch), row: the funnel's row as RGB}
    const waiters = [];
    cdp.on('Page.screencastFrame', (f) => {
      cdp.send('Page.screencastFrameAck', {sessionId: f.sessionId}).catch(() => {});
      const img = pngRgb(Buffer.from(f.data, 'base64'));
      const scale = img.w / f.metadata.deviceWidth;
      const y = Math.round((rect.y + ((170 + 0.5) / 200) * rect.h + f.metadata.offsetTop) * scale);
      const x0 = Math.round(rect.x * scale), x1 = Math.round((rect.x + rect.w) * scale);
      const row = Array.from(img.rgb.subarray((y * img.w + x0) * 3, (y * img.w + x1) * 3));
      latest = {at: f.metadata.timestamp * 1000, row};
      for (const w of waiters.splice(0)) w(latest);
    });
    await cdp.send('Page.startScreencast', {format: 'png', maxWidth: 650, maxHeight: 500, everyNthFrame: 1});
    const differs = (a, b) => a.some((v, i) => Math.abs(v - b[i]) > 24);
    const next = () => new Promise((resolve) => waiters.push(resolve));
    const out = [];
    for (let i = 0; i < 24; ++i) {
      await sleep(60 + Math.random() * 40);
      while (!latest) await next();
      const before = latest.row;
      const t0 = await page.evaluate((i) => {
        const t = performance.timeOrigin + performance.now();
        document.dispatchEvent(new MouseEvent('mousemove', {movementX: i % 2 ? -40 : 40}));
        return t;
      }, i);
      const give_up = Date.now() + 500;
      let seen = -1;
      while (Date.now() < give_up) {
        const f = await Promise.race([next(), sleep(100).then(() => null)]);
        if (f && f.at > t0 && differs(f.row, before)) {
          seen = f.at - t0;
          break;
        }
      }
      out.push(seen);
    }
    await cdp.send('Page.stopScreencast');
    await cdp.detach();
    return out;
  })();
  const shownOnScreen = composited.filter((d) => d >= 0).sort((a, b) => a - b);
  line('a move to the compositor\'s frame: p50 / max',
       shownOnScreen.length ? `${pct(shownOnScreen, 0.5).toFixed(1)} / ${shownOnScreen[shownOnScreen.length - 1].toFixed(1)} ms (${shownOnScreen.length} of ${composited.length})` : 'none seen',
       'no target (the window: bench_sdl_mouse)');

  // The floor: the same box, a canvas at the picture's size scaled by CSS, a new picture put
  // every animation frame, and nothing else; from another site (localhost), so in a renderer of
  // its own. The two main threads are measured side by side, in the same windows, so that the
  // machine's other load falls on both alike.
  const gameRenderers = await rendererOf(pid, page);
  // In a window of its own (another browser context): a second tab in the game's window would
  // hide the game's page, and a hidden page draws no frames.
  const floorContext = await browser.createBrowserContext();
  const floorPage = await floorContext.newPage();
  await floorPage.setViewport({width: 1300, height: 995});
  await floorPage.goto(`${base.replace('127.0.0.1', 'localhost')}/floor.html?w=${box.w}&h=${box.h}`, {waitUntil: 'load', timeout: 15000});
  await sleep(1000);
  const floorRenderers = await rendererOf(pid, floorPage);
  if (floorRenderers[0] === gameRenderers[0]) throw new Error('the floor page runs in the game page\'s renderer');
  const visible = await page.evaluate(() => document.visibilityState) === 'visible' &&
      await floorPage.evaluate(() => document.visibilityState) === 'visible';
  if (!visible) throw new Error('the game and the floor are not both visible');
  // Five windows of 4 s: a share of a few percent is a few dozen ticks of /proc's 10 ms each.
  const mainShares = [];
  for (let i = 0; i < 5; ++i) {
    const r0 = renderers(pid), t0w = Date.now();
    await sleep(4000);
    const r1 = renderers(pid), secs = (Date.now() - t0w) / 1000;
    const share = (pids) => (100 * (sumOf(r1, pids) - sumOf(r0, pids))) / kTick / secs;
    mainShares.push([share(gameRenderers), share(floorRenderers)]);
  }
  await page.close();
  await sleep(1000);  // the game's renderer ends
  // The whole browser: the floor page alone, against the window above with the game alone.
  c0 = cpu(pid);
  w0 = Date.now();
  await sleep(kWindow * 1000);
  const floor = shares(c0, cpu(pid), (Date.now() - w0) / 1000);
  await floorContext.close();
  const median = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];
  const gm = median(mainShares.map((m) => m[0])), fm = median(mainShares.map((m) => m[1]));
  line("renderer's main thread in play / floor", `${gm.toFixed(1)} % / ${fm.toFixed(1)} % (${(gm / Math.max(fm, 0.1)).toFixed(2)}x)`,
       'target <= 2x the floor', gm <= 2 * Math.max(fm, 0.1));
  line('  the five windows, play / floor', mainShares.map((m) => `${m[0].toFixed(1)}/${m[1].toFixed(1)}`).join(' '));
  const whole = (x) => x.browser + x.gpu + x.renderer + x.other;
  const versus = (name, g, f, target) =>
    line(name, `${g.toFixed(1)} % / ${f.toFixed(1)} % (${(g / Math.max(f, 0.1)).toFixed(2)}x)`,
         target ? `target <= ${target}x the floor` : 'no target', target ? g <= target * Math.max(f, 0.1) : null);
  versus("renderer's main threads alone, play / floor", game.main, floor.main, null);
  versus('renderer processes in play / floor', game.renderer, floor.renderer, null);
  versus('GPU process in play / floor', game.gpu, floor.gpu, null);
  versus('browser process in play / floor', game.browser, floor.browser, null);
  versus('whole browser in play / floor', whole(game), whole(floor), 2);
  line('picture box measured', `${box.w.toFixed(0)} x ${box.h.toFixed(0)} CSS px`);

  // What a long session costs: quick rounds (the screens, game 1 ended by Esc after ten clicks,
  // PLAY MORE? and Y), the script's heap after forced collection and the recording kept, a round.
  {
    const page = await browser.newPage();
    await page.setViewport({width: 1000, height: 800});
    await page.goto(`${base}/index.html`, {waitUntil: 'load', timeout: 15000});
    const cdp = await page.createCDPSession();
    const still = async () => {
      let last = -1;
      for (let i = 0; i < 100; ++i) {
        const s = await page.evaluate(() => ({...window.zkState}));
        if (s.waiting && s.version === last) return;
        last = s.version;
        await sleep(120);
      }
      throw new Error('a round: no still screen');
    };
    const press = async (k) => { await page.keyboard.press(k); await sleep(150); };
    const heap = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      await cdp.send('HeapProfiler.collectGarbage');
      return (await cdp.send('Runtime.getHeapUsage')).usedSize;
    };
    const rows = [];
    const kRounds = 6;
    for (let r = 0; r <= kRounds; ++r) {
      await still();  // the title
      rows.push([await heap(), await page.evaluate(() => window.zkState.recordedBytes || 0)]);
      if (r === kRounds) break;
      await press('Space');
      await still();
      await press('Space');
      await waitIn(page, 'the name', () => window.zkState.lineEntry && window.zkState.waiting, 5000);
      await page.keyboard.type('Bo');
      for (const k of ['Enter', 'n', 'Enter', '1', 'Enter']) await press(k);
      await sleep(2500);
      await press('Space');
      await still();
      await press('Space');
      await waitIn(page, 'game 1', () => window.zkState.playing, 8000);
      for (let i = 0; i < 10; ++i) {
        await page.mouse.move(300 + i * 20, 300);
        await page.mouse.down();
        await page.mouse.up();
        await sleep(100);
      }
      await press('Escape');
      await waitIn(page, 'the end of game 1', () => !window.zkState.playing, 8000);
      for (const k of ['Space', 'Space', 'y']) {
        await still();
        await press(k);
      }
      await sleep(500);
    }
    const per = (i) => (rows[kRounds][i] - rows[1][i]) / (kRounds - 1) / 1024;
    line('a quick round: script heap / recording kept', `${per(0).toFixed(1)} KB / ${per(1).toFixed(1)} KB (rounds 2 to ${kRounds})`);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}

// --- The runner in wasm (node) against the native one, on the same play-throughs.
const plays = ['game1_scorer.txt', 'game2_scorer.txt', 'game3_scorer.txt', 'opening_tour.txt'];
const time = (cmd, args) => {
  let best = Infinity;
  for (let i = 0; i < 3; ++i) {
    const t = process.hrtime.bigint();
    execFileSync(cmd, args, {stdio: 'ignore', timeout: 120000});
    best = Math.min(best, Number(process.hrtime.bigint() - t) / 1e6);
  }
  return best;
};
const nodeJs = path.join(buildWeb, 'zun-korba-headless.js');
const nodeArgs = (script, out) => ['--no-experimental-fetch', nodeJs, script, out];
// Starting node and compiling the wasm is not the runner's speed: a script that only quits
// measures it, and it is taken off.
const empty = path.join(outDir, 'quit.txt');
fs.writeFileSync(empty, 'quit\n');
const natStart = time(headlessBin, [empty, outDir]), nodeStart = time(process.execPath, nodeArgs(empty, outDir));
line('runner start-up: node / native', `${nodeStart.toFixed(0)} / ${natStart.toFixed(1)} ms`);
// The play-throughs are short (tens of milliseconds natively), so start-up and the wasm's lazy
// compiling are most of node's time there: they are shown whole, and the ratio comes from the
// long script below.
for (const s of plays) {
  const out = fs.mkdtempSync(path.join(outDir, 'bench-'));
  // The runner built for node writes no PNG files: both runs leave the snapshots out.
  const script = path.join(out, s);
  fs.writeFileSync(script, fs.readFileSync(path.join(scriptsDir, s), 'latin1').split('\n')
    .filter((l) => !/^\s*snap\b/.test(l)).join('\n'), 'latin1');
  const a = time(headlessBin, [script, out]);
  const b = time(process.execPath, nodeArgs(script, out));
  line(`runner ${s}: node / native, with start-up`, `${b.toFixed(0)} / ${a.toFixed(0)} ms`);
}
// Six rounds, each game twice, with the mouse moved and the button pressed every two seconds: long
// enough that node runs compiled code, as a player's session would.
const round = (g) => ['wait', 'key Space', 'wait', 'key Space', 'wait', 'type Bo', 'key Enter', 'type n', 'key Enter',
  `type ${g}`, 'key Enter', 'run 1', 'key Space', 'wait', 'key Space',
  ...Array.from({length: 30}, () => 'mouse 5\nrun 0.5\npress left\nrun 0.5\nrelease left\nmouse -5\nrun 1'),
  'wait', 'key Space', 'wait', 'key Space', 'wait', 'key y'];
const long = path.join(outDir, 'six_rounds.txt');
fs.writeFileSync(long, ['time 10:00:00.00', ...[1, 2, 3, 1, 2, 3].flatMap(round), 'quit'].join('\n') + '\n');
{
  const out = fs.mkdtempSync(path.join(outDir, 'bench-'));
  const a = time(headlessBin, [long, out]) - natStart;
  const b = time(process.execPath, nodeArgs(long, out)) - nodeStart;
  line('runner, six rounds: node / native, net', `${b.toFixed(0)} / ${a.toFixed(0)} ms (${(b / a).toFixed(2)}x)`,
       'target within 2.5x', a > 0 && b > 0 && b / a <= 2.5);
}
console.log(results.join('\n'));
