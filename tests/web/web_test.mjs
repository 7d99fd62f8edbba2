// The web page in headless Chromium, played as a player would, against the headless runner:
//   node web_test.mjs BUILD_WEB HEADLESS_BIN OUT_DIR
// Every screen before play is held against the runner's dump of it at the centres of the logical
// pixels (the canvas is scaled to a size that is not a whole multiple, so the sharp scaling is in
// play); game 1's first passes against the runner's; the pointer lock, its loss, the swallowed
// click that takes it back, Esc ending game 1; the demo's bounce tones in what reaches the
// speakers; a whole play-through to the closing notice; touch in an emulated touch device. It
// runs once from a local server (index.html) and once from file:// (zun-korba.html).
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {
  differences, dumpRgb, fail, pngRgb, grab, launch, pageSetup, recordedTones, runRunner, serve, sharpness, sleep, waitIn,
} from './lib.mjs';

const [buildWeb, headlessBin, outDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!outDir) {
  console.error('usage: node web_test.mjs BUILD_WEB HEADLESS_BIN OUT_DIR');
  process.exit(2);
}
const started = Date.now();
const shots = path.join(outDir, 'screenshots');
fs.mkdirSync(shots, {recursive: true});
let failures = 0, passes = 0;

function check(ok, what, detail = '') {
  console.log(`${ok ? 'ok' : 'FAIL'} - ${what}${detail ? ': ' + detail : ''}`);
  if (ok) ++passes;
  else ++failures;
}

// --- The runner's screens for the same keys.
// Game 1, every 10 ms of game time for its first 6 s: the page's grabs, each a round trip and
// hundreds of comparisons, take 3 s or more on a busy machine, and past the dumps none could match.
const kG1Dumps = 600;
const runnerDir = path.join(outDir, 'runner');
const script = [
  'time 10:00:00.00',
  'wait', 'dump title.bin', 'key Space',
  'wait', 'dump intro.bin', 'key Space',
  'wait', 'type Bo', 'key Enter',
  'wait', 'dump panel.bin', 'type y', 'key Enter', 'type 1', 'key Enter',
  'run 3', 'dump instructions.bin', 'key Space',
  'wait', 'dump points.bin', 'key Space',
  ...Array.from({length: kG1Dumps}, (_, i) => `run 0.01\ndump g1_${i}.bin`),
  'key Esc', 'run 6', 'key Space',
  'wait', 'key Space',
  'wait', 'key n',
  'wait', 'snap notice.png', 'key Space',
].join('\n') + '\n';
const log = runRunner(headlessBin, script, runnerDir);
check(log[log.length - 1] === 'end 0', 'the runner plays the script through', log[log.length - 1]);
const want = (name) => dumpRgb(path.join(runnerDir, name));
const bounceTones = log.filter((l) => l.startsWith('tone ') && l.endsWith(' 400 1'));
const g1 = Array.from({length: kG1Dumps}, (_, i) => want(`g1_${i}.bin`));

// Mismatches that all fall inside one 8 x 8 text cell are the line-entry cursor, which the page
// blinks over the picture and a dump does not hold.
function onlyCursor(bad) {
  if (!bad.length) return true;
  const xs = bad.map((p) => p[0]), ys = bad.map((p) => p[1]);
  const cx = Math.floor(Math.min(...xs) / 8), cy = Math.floor(Math.min(...ys) / 8);
  return Math.floor(Math.max(...xs) / 8) === cx && Math.floor(Math.max(...ys) / 8) === cy;
}

async function settled(page, what) {
  let last = -1;
  const end = Date.now() + 10000;
  for (;;) {
    const s = await page.evaluate(() => window.zkState && {...window.zkState});
    if (s && s.waiting && s.pictures > 0 && s.version === last) return s;
    if (Date.now() > end) fail(`${what}: the page did not settle on a waiting screen (${JSON.stringify(s)})`);
    last = s ? s.version : -1;
    await sleep(150);
  }
}

async function holdScreen(page, label, name, dump, opts = {}) {
  const got = await grab(page);
  const text = dump.w !== undefined;  // the text screen, from a snapshot
  const bad = differences(got.rgb, text ? dump.rgb : dump, text ? {y1: dump.h, width: dump.w, ...opts} : opts);
  const ok = opts.cursor ? onlyCursor(bad) : bad.length === 0;
  check(ok && got.w === (text ? dump.w : 320) && got.h === (text ? dump.h : 200), `${label}: ${name} as the runner has it`,
        ok ? '' : `${bad.length} pixels differ, first at ${JSON.stringify(bad.slice(0, 3))}`);
  await page.screenshot({path: path.join(shots, `${label}-${name}.png`)});
}

const state = (page) => page.evaluate(() => ({...window.zkState}));

// The hint line whole and in sight, clear of the picture, and the picture 4:3.
async function layoutWhole(page) {
  return page.evaluate(() => {
    const h = document.getElementById('hint'), hr = h.getBoundingClientRect();
    const c = document.getElementById('screen').getBoundingClientRect();
    const inView = (r) => r.top >= -0.5 && r.left >= -0.5 && r.bottom <= innerHeight + 0.5 && r.right <= innerWidth + 0.5;
    const apart = hr.bottom <= c.top + 0.5 || hr.top >= c.bottom - 0.5 || hr.right <= c.left + 0.5 || hr.left >= c.right - 0.5;
    const whole = h.scrollHeight <= h.clientHeight + 1 && h.scrollWidth <= h.clientWidth + 1 && hr.height >= 14;
    const square = Math.abs(c.width * 3 - c.height * 4) <= 4 && c.width > 0;
    return {ok: inView(hr) && inView(c) && apart && whole && square,
            detail: `hint ${hr.width.toFixed(0)} x ${hr.height.toFixed(0)} at ${hr.left.toFixed(0)},${hr.top.toFixed(0)}; ` +
                    `picture ${c.width.toFixed(0)} x ${c.height.toFixed(0)} at ${c.left.toFixed(0)},${c.top.toFixed(0)}`};
  });
}

// Every request the page makes, and those that fail: only the page's own origin is asked.
function watchRequests(page) {
  const seen = {urls: [], failed: []};
  page.on('request', (r) => seen.urls.push(r.url()));
  page.on('requestfailed', (r) => seen.failed.push(r.url()));
  page.on('response', (r) => { if (r.status() >= 400) seen.failed.push(`${r.status()} ${r.url()}`); });
  return seen;
}

async function playThrough(browser, label, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({width: 1300, height: 995, deviceScaleFactor: 1});
  await page.evaluateOnNewDocument(pageSetup([10, 0, 0, 0]));
  const requests = watchRequests(page);
  await page.goto(url, {waitUntil: 'load', timeout: 15000});

  await settled(page, 'title');
  // A small window, a tiny one, full screen and back: the hint stays whole and visible.
  const sizes = [];
  for (const [w, h] of [[700, 500], [320, 480], [320, 240]]) {
    await page.setViewport({width: w, height: h});
    await sleep(100);
    const l = await layoutWhole(page);
    sizes.push(`${w} x ${h}: ${l.ok ? 'ok' : l.detail}`);
    check(l.ok, `${label}: at ${w} x ${h} the hint is whole and visible, the picture 4:3`, l.detail);
  }
  await page.setViewport({width: 1300, height: 995, deviceScaleFactor: 1});
  await page.keyboard.press('F11');
  const full = await waitIn(page, 'full screen', () => !!document.fullscreenElement, 3000).catch(() => false);
  await page.evaluate(() => document.exitFullscreen());
  await waitIn(page, 'full screen to end', () => !document.fullscreenElement, 3000);
  await sleep(100);
  const afterFull = await layoutWhole(page);
  check(full && afterFull.ok, `${label}: F11 goes full screen, and after it the hint is whole and visible`,
        `${full ? 'full screen' : 'no full screen'}; ${afterFull.detail}`);
  // The page's mute key is the host's (Ctrl+F8), and what it did is told in the live region.
  const told = [];
  for (const muted of [true, false]) {
    await page.click('#mute');
    told.push(await waitIn(page, muted ? 'muted' : 'unmuted', (m) => {
      const t = document.getElementById('say').textContent;
      return t.startsWith('volume 100') && t.includes('muted') === m && t;
    }, 3000, muted).catch(() => 'nothing'));
  }
  check(told[0].includes('muted') && told[1] === 'volume 100', `${label}: the mute key mutes and unmutes, and says so`,
        JSON.stringify(told));
  // Muted by the kit's own key, the page's key says what pressing it does, and does it.
  const muteKey = () => page.evaluate(() => [document.getElementById('mute').textContent, window.zkState.muted]);
  await page.keyboard.down('Control');
  await page.keyboard.press('F8');
  await page.keyboard.up('Control');
  await waitIn(page, 'muted by Ctrl+F8', () => window.zkState.muted, 3000).catch(() => {});
  const afterKey = await muteKey();
  await page.click('#mute');
  await waitIn(page, 'unmuted by the key', () => !window.zkState.muted, 3000).catch(() => {});
  const afterPress = await muteKey();
  check(afterKey[0] === 'Unmute' && afterKey[1] === true && afterPress[0] === 'Mute' && afterPress[1] === false,
        `${label}: after Ctrl+F8 the mute key is named for what it does, and pressing it unmutes`,
        `after Ctrl+F8 "${afterKey[0]}" (muted ${afterKey[1]}), after a press "${afterPress[0]}" (muted ${afterPress[1]})`);
  // The kit's line over the picture, then gone.
  const band = await grab(page, [0, 16]);
  check(band.rgb.some((v, i) => i % 3 === 0 && v === 255 && band.rgb[i + 1] === 255 && band.rgb[i + 2] === 255),
        `${label}: the kit's notice shows over the picture`);
  await sleep(1700);
  const c = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {w: r.width, h: r.height};
  });
  check(Math.abs(c.w * 3 - c.h * 4) <= 4 && c.w % 320 !== 0, `${label}: the picture is 4:3 and not a whole multiple`,
        `${c.w} x ${c.h}`);
  const named = await page.evaluate(() => {
    const e = document.getElementById('screen');
    return e.getAttribute('role') === 'img' && e.getAttribute('aria-label');
  });
  check(/ZUN KORBA: ./.test(named || ''), `${label}: the picture has an accessible name`, named);
  await holdScreen(page, label, 'title', want('title.bin'));
  await page.keyboard.press('Space');
  await waitIn(page, 'the introduction', () => window.zkState.version > 0 && !window.zkState.waiting, 5000).catch(() => {});
  await settled(page, 'introduction');
  await holdScreen(page, label, 'introduction', want('intro.bin'));
  await page.keyboard.press('Space');
  await waitIn(page, 'line entry', () => window.zkState.lineEntry && window.zkState.waiting);
  await page.keyboard.type('Bo');
  await page.keyboard.press('Enter');
  await sleep(300);
  await settled(page, 'control panel');
  await holdScreen(page, label, 'control-panel', want('panel.bin'), {cursor: true});

  // Sound on, game 1: the instructions and the bouncing demo, with its tones recorded.
  await page.keyboard.type('y');
  await page.keyboard.press('Enter');
  await page.keyboard.type('1');
  await page.evaluate(() => { window.__zkAudio.length = 0; window.__zkRecord = true; });
  await page.keyboard.press('Enter');
  await sleep(3000);
  await page.evaluate(() => { window.__zkRecord = false; });
  // The balls bounce in the two outer columns; the rest is still.
  await holdScreen(page, label, 'instructions', want('instructions.bin'), {skip: (x) => x < 34 || x >= 280});
  const audio = await recordedTones(page);
  const expected = bounceTones.filter((l) => Number(l.split(' ')[1]) < 3).length;
  const tones = audio.tones.filter((t) => t.length > 0.02);
  const good = tones.filter((t) => Math.abs(t.hz - 400) < 12 && Math.abs(t.length - 1 / 18.2065) < 0.006);
  check((await state(page)).speaker === 'audio-worklet', `${label}: the speaker is an AudioWorklet`);
  check(audio.seconds > 2 && tones.length >= expected - 1 && tones.length <= expected + 1 && good.length === tones.length,
        `${label}: the demo's bounce tones reach the speakers (400 Hz, ${(1000 / 18.2065).toFixed(1)} ms)`,
        `${audio.seconds.toFixed(2)} s recorded, runner ${expected} tones, heard ` +
          JSON.stringify(tones.map((t) => [t.hz.toFixed(1), (t.length * 1000).toFixed(1)])));
  if (tones.length >= 2) {
    const gap = tones[1].at - tones[0].at;
    check(Math.abs(gap - 0.777) < 0.03, `${label}: bounce tones come at the game's pace`, `${gap.toFixed(3)} s apart`);
  }
  // The samples are pulled no further ahead than the latency at which tones are laid, so no
  // tone queued after a pull loses its start.
  const sound = await state(page);
  check(sound.audioLead > 0 && sound.audioLead < sound.audioLatency,
        `${label}: the sound is pulled ahead by less than its latency`,
        `latency ${(sound.audioLatency * 1000).toFixed(1)} ms, furthest lead ${(sound.audioLead * 1000).toFixed(1)} ms`);

  await page.keyboard.press('Space');
  await settled(page, 'points screen');
  await holdScreen(page, label, 'points', want('points.bin'));

  // Game 1: no input, so the passes are the runner's (same time of day, same random numbers).
  await page.keyboard.press('Space');
  await waitIn(page, 'game 1', () => window.zkState.playing, 5000);
  let matched = 0, banded = 0;
  const grabs = 8;
  for (let i = 0; i < grabs; ++i) {
    await sleep(200);
    const got = await grab(page, [0, 184]);  // above the status line, whose time is the wall clock's
    const exact = g1.some((d) => differences(got.rgb, d, {y1: 184}).length === 0);
    const ball = g1.some((d) => differences(got.rgb, d, {y1: 34}).length === 0);
    matched += exact;
    banded += ball;
    if (i === 3) await page.screenshot({path: path.join(shots, `${label}-game1.png`)});
  }
  check(banded === grabs && matched >= grabs / 2, `${label}: game 1's sprites where the runner puts them`,
        `${matched}/${grabs} whole pictures and ${banded}/${grabs} ball rows match a pass of the runner's`);

  // The pointer lock: in play the pointer is captured and motion reaches the funnel.
  let s = await state(page);
  check(s.locked, `${label}: the pointer is locked in play`);
  let vx = 650;
  await page.mouse.move(vx, 500);
  await page.mouse.move((vx += 40), 500);
  await sleep(150);
  const m1 = (await state(page)).motion;
  check(m1 !== s.motion, `${label}: motion under the lock reaches the game`, `${s.motion} -> ${m1}`);
  // The browser ends the lock (its Esc, a lost focus): motion stops, a click takes it back and
  // is swallowed.
  await page.evaluate(() => document.exitPointerLock());
  await waitIn(page, 'the lock to end', () => !window.zkState.locked, 3000);
  await page.mouse.move((vx += 40), 500);
  await sleep(150);
  s = await state(page);
  check(s.motion === m1, `${label}: motion without the lock does not reach the funnel`);
  await page.mouse.click(vx, 500);
  await waitIn(page, 'the lock back', () => window.zkState.locked, 3000);
  await sleep(150);
  const afterRecapture = await state(page);
  check(afterRecapture.presses === s.presses, `${label}: the click that takes the lock back is swallowed`);
  await page.mouse.click(vx, 500);
  await sleep(200);
  check((await state(page)).presses === afterRecapture.presses + 1, `${label}: a click under the lock reaches the game`);

  // Esc: a real browser takes the first one to end the lock (emulated), the next ends game 1.
  await page.evaluate(() => document.exitPointerLock());
  await waitIn(page, 'the lock to end', () => !window.zkState.locked, 3000);
  await page.keyboard.press('Escape');
  await waitIn(page, 'game 1 to end', () => !window.zkState.playing, 5000);
  check(true, `${label}: Esc ends game 1 and the pointer is free`);

  // The end screen, the points, the question, the closing notice, the end.
  await settled(page, 'end screen');
  await page.screenshot({path: path.join(shots, `${label}-end.png`)});
  await page.keyboard.press('Space');
  await sleep(300);
  await settled(page, 'points after');
  await page.keyboard.press('Space');
  await sleep(300);
  await settled(page, 'play again');
  await page.keyboard.type('n');
  await sleep(300);
  await settled(page, 'closing notice');
  await holdScreen(page, label, 'closing-notice', pngRgb(path.join(runnerDir, 'notice.png')));
  await page.keyboard.press('Space');
  await waitIn(page, 'the program to end', () => window.zkState.ended, 5000);
  s = await state(page);
  check(s.status === 0 && errors.length === 0, `${label}: the play-through ends cleanly`,
        `status ${s.status}, page errors ${JSON.stringify(errors)}`);
  // The page offers the session's recording, and the native runner replays it to the same end.
  const recording = s.recordingUrl &&
      await page.evaluate(async (url) => (await fetch(url)).text(), s.recordingUrl);
  const link = await page.evaluate(() => !!document.getElementById('recording'));
  const replayDir = path.join(outDir, `${label}-replay`);
  let replay = 'no recording';
  if (recording) {
    fs.mkdirSync(replayDir, {recursive: true});
    fs.writeFileSync(path.join(replayDir, 'session.txt'), recording);
    try {
      replay = execFileSync(headlessBin, ['--check', path.join(replayDir, 'session.txt'), replayDir],
                            {encoding: 'utf8', timeout: 60000, maxBuffer: 64 << 20}).split('\n').filter(Boolean)
                   .filter((l) => l.startsWith('check')).join(' ');
    } catch (e) { replay = `status ${e.status}: ${e.stderr}`; }
  }
  check(link && replay === 'check same', `${label}: the recording offered at the end replays to the same end`,
        `${link ? 'a link' : 'no link'}, ${replay}`);
  const origin = new URL(url).origin;
  const foreign = requests.urls.filter((u) => !u.startsWith('data:') && !u.startsWith('blob:') &&
      (url.startsWith('file:') ? !u.startsWith('file:') : new URL(u).origin !== origin));
  check(foreign.length === 0 && requests.failed.length === 0 && requests.urls.length > 0,
        `${label}: the page asks only its own origin, and nothing fails`,
        `${requests.urls.length} requests; elsewhere ${JSON.stringify(foreign)}; failed ${JSON.stringify(requests.failed)}`);
  // The keys are the browser's again: Tab reaches the download link, Enter fetches the recording.
  const downloads = path.join(outDir, `${label}-downloads`);
  fs.rmSync(downloads, {recursive: true, force: true});
  fs.mkdirSync(downloads, {recursive: true});
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads, eventsEnabled: true});
  let reached = false;
  for (let i = 0; i < 4 && !reached; ++i) {
    await page.keyboard.press('Tab');
    reached = await page.evaluate(() => document.activeElement && document.activeElement.id === 'recording');
  }
  const ring = reached && await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle !== 'none');
  if (reached) await page.keyboard.press('Enter');
  const file = path.join(downloads, 'zun-korba-session.txt');
  for (let i = 0; i < 40 && !(fs.existsSync(file) && fs.statSync(file).size > 0); ++i) await sleep(50);
  const fetched = fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '';
  check(reached && ring && fetched === recording, `${label}: after the end, Tab reaches the download link and Enter fetches it`,
        `${reached ? 'reached' : 'not reached'}, focus ring ${ring}, ${fetched.length} bytes`);
  await page.close();
}

// A phone held upright (touch, device pixel ratio 3): the picture on top, the room below it a
// touchpad, the keys at the bottom. A tap in the room passes a screen that waits for a key; line
// entry takes a name composed through an input method once, and a soft keyboard's backspace; the on-screen keys answer the sound
// question, end game 1 and play again; in play a drag there moves the funnel, a tap clicks, a
// touch held is the left button, a second finger the right one.
async function phonePortrait(browser, label, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true});
  await page.evaluateOnNewDocument(pageSetup([10, 0, 0, 0]));
  // Everything the live region says, in order.
  await page.evaluateOnNewDocument(() => {
    window.__said = [];
    document.addEventListener('DOMContentLoaded', () => {
      const say = document.getElementById('say');
      new MutationObserver(() => window.__said.push(say.textContent)).observe(say, {childList: true, characterData: true, subtree: true});
    });
  });
  await page.goto(url, {waitUntil: 'load', timeout: 15000});
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  const room = {x: 195, y: 560};  // below the picture, above the keys
  const tap = async (at = room) => {
    await touch('touchStart', [{x: at.x, y: at.y, id: 1}]);
    await touch('touchEnd', []);
    await sleep(400);  // taps this far apart are not a double tap
  };
  const key = async (name) => {
    const b = await page.$(`#bar button[data-key="${name}"]`);
    const box = b && await b.boundingBox();
    if (!box) fail(`no on-screen key ${name}`);
    await tap({x: box.x + box.width / 2, y: box.y + box.height / 2});
  };
  await settled(page, 'title');
  const layout = await page.evaluate(() => {
    const c = document.getElementById('screen').getBoundingClientRect();
    const bar = document.getElementById('bar').getBoundingClientRect();
    const keys = [...document.querySelectorAll('#bar button')].filter((b) => b.offsetParent).map((b) => b.textContent);
    return {c: [c.left, c.top, c.width, c.height], bar: [bar.top, bar.bottom], keys, touch: document.documentElement.classList.contains('touch')};
  });
  const l = await layoutWhole(page);
  check(l.ok && layout.touch && layout.c[2] >= 389 && layout.c[1] < 1 && layout.bar[0] > layout.c[1] + layout.c[3] + 200 &&
        layout.keys.includes('Esc') && layout.keys.includes('Y') && layout.keys.includes('N'),
        `${label}: the picture across the top, the keys at the bottom, the hint whole`, `${l.detail}; keys ${layout.keys.join(' ')}`);
  await page.screenshot({path: path.join(shots, `${label}-title.png`)});
  await tap();
  await settled(page, 'introduction');
  await holdScreen(page, label, 'introduction', want('intro.bin'));
  await tap();
  await waitIn(page, 'line entry', () => window.zkState.lineEntry && window.zkState.waiting);
  await tap();
  const field = await waitIn(page, 'the soft keyboard field',
                             () => document.activeElement && document.activeElement.id === 'soft-keys' && 'yes', 3000).catch(() => 'no');
  check(field === 'yes', `${label}: a tap in line entry brings up the soft keyboard`);
  // "Box" composed as an input method composes it (the updates are not typing, the end is), then
  // a soft keyboard's backspace (a keydown it does not name, then an input event that deletes).
  for (const t of ['B', 'Bo', 'Box']) await cdp.send('Input.imeSetComposition', {text: t, selectionStart: t.length, selectionEnd: t.length});
  await cdp.send('Input.insertText', {text: 'Box'});
  await sleep(100);
  await page.evaluate(() => {
    const f = document.getElementById('soft-keys');
    f.dispatchEvent(new KeyboardEvent('keydown', {key: 'Unidentified', keyCode: 229, bubbles: true}));
    f.dispatchEvent(new InputEvent('input', {inputType: 'deleteContentBackward', bubbles: true}));
  });
  await sleep(200);
  await key('Enter');
  await settled(page, 'control panel');
  await holdScreen(page, `${label}-composed`, 'control-panel', want('panel.bin'), {cursor: true});
  // Sound: the on-screen Y and Enter; the game's number from the soft keyboard.
  await key('y');
  await key('Enter');
  await page.focus('#soft-keys');
  await page.keyboard.type('1');
  await key('Enter');
  await sleep(500);
  await tap();  // ends the demo
  await settled(page, 'points screen');
  await tap();
  await waitIn(page, 'game 1', () => window.zkState.playing, 5000);
  let s = await state(page);
  check(!s.locked, `${label}: no pointer lock on a touch screen`);
  await touch('touchStart', [{x: 100, y: 600, id: 1}]);
  for (let x = 110; x <= 200; x += 10) await touch('touchMove', [{x, y: 600, id: 1}]);
  await touch('touchEnd', []);
  await sleep(150);
  let t = await state(page);
  check(t.motion - s.motion === 100 && t.presses === s.presses, `${label}: a drag in the room below the picture moves the funnel`,
        `motion ${t.motion - s.motion}, presses ${t.presses - s.presses}`);
  s = t;
  await touch('touchStart', [{x: 200, y: 650, id: 1}]);
  await touch('touchEnd', []);
  await sleep(200);
  t = await state(page);
  check(t.presses === s.presses + 1, `${label}: a quick tap there is a click`, `presses ${t.presses - s.presses}`);
  s = t;
  await touch('touchStart', [{x: 200, y: 650, id: 1}]);
  await sleep(400);
  t = await state(page);
  check(t.presses === s.presses + 1, `${label}: a touch held is the left button`);
  await touch('touchStart', [{x: 200, y: 650, id: 1}, {x: 300, y: 650, id: 2}]);
  await sleep(150);
  await touch('touchEnd', [{x: 200, y: 650, id: 1}]);
  await touch('touchEnd', []);
  await sleep(150);
  check((await state(page)).presses === t.presses + 1, `${label}: a second finger is the right button`);
  // The on-screen P pauses: game time stands still until P again (or any key) goes on.
  const before = (await state(page)).gameTime;
  await key('Pause');
  await sleep(200);
  const held = (await state(page)).gameTime;
  await sleep(600);
  const still = (await state(page)).gameTime;
  await key('Pause');
  await sleep(600);
  const after = (await state(page)).gameTime;
  check(still - held < 0.05 && after - still > 0.2 && held > before, `${label}: the on-screen P pauses the game and goes on`,
        `game time ${before.toFixed(2)}, paused ${held.toFixed(2)} -> ${still.toFixed(2)}, then ${after.toFixed(2)}`);
  const inPlay = await page.evaluate(() => [...document.querySelectorAll('#bar button')].filter((b) => b.offsetParent).map((b) => b.textContent));
  await page.screenshot({path: path.join(shots, `${label}-game1.png`)});
  await key('Esc');
  const ended = await waitIn(page, 'game 1 to end', () => !window.zkState.playing, 5000).catch(() => false);
  check(ended && inPlay.includes('Esc') && !inPlay.includes('Y'), `${label}: in play the Esc key is shown, and it ends game 1`,
        `keys in play ${inPlay.join(' ')}`);
  await settled(page, 'end screen');
  await tap();
  await settled(page, 'points after');
  await tap();
  await settled(page, 'play again');
  const asks = await page.evaluate(() => ({hint: document.getElementById('tip').textContent,
                                           say: document.getElementById('say').textContent,
                                           name: document.getElementById('screen').getAttribute('aria-label')}));
  check(/Press Y to play again/.test(asks.hint) && /^PLAY MORE\?/.test(asks.say) && /PLAY MORE\?/.test(asks.name) &&
        !/tap to go on/i.test(asks.hint + asks.say + asks.name),
        `${label}: at PLAY MORE? the hint, the live region and the picture's name say Y plays again`, JSON.stringify(asks));
  // What the live region said on the way: each line asked for, the pause, the score with the time
  // left, the table and the question.
  const said = await page.evaluate(() => window.__said);
  const wanted = [/First Name:/, /Sound \(Y\/N\):/, /Game # \(1-3\):/, /A game is being played/, /^Paused/,
    /Your score: -?\d+ \(at the end: .*TIME = \d+.*SCORE =\s?-?\d+/, /^High scores: GAME 1 .*Points/, /^PLAY MORE\?/];
  const missing = wanted.filter((w) => !said.some((t) => w.test(t)));
  check(missing.length === 0, `${label}: the live region says what each screen asks and what the player scored`,
        missing.length ? `never said ${missing.join(', ')}; said ${JSON.stringify(said)}` : '');
  await key('y');
  await sleep(300);
  await settled(page, 'title again');
  await holdScreen(page, `${label}-again`, 'title', want('title.bin'));
  await page.close();
}

// The phone turned (844 x 390): the picture as high as the screen, the keys and the hint beside
// it; two quick taps are two taps, not full screen.
async function phoneLandscape(browser, label, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 844, height: 390, deviceScaleFactor: 3, hasTouch: true, isMobile: true, isLandscape: true});
  await page.evaluateOnNewDocument(() => {
    window.__zkFullscreen = 0;
    Element.prototype.requestFullscreen = function() { ++window.__zkFullscreen; return Promise.resolve(); };
  });
  await page.goto(url, {waitUntil: 'load', timeout: 15000});
  await settled(page, 'title');
  const l = await layoutWhole(page);
  const g = await page.evaluate(() => {
    const c = document.getElementById('screen').getBoundingClientRect();
    const bar = document.getElementById('bar').getBoundingClientRect();
    return {h: c.height, right: c.right, barLeft: bar.left, keys: document.querySelectorAll('#bar button').length};
  });
  check(l.ok && g.h >= 389 && g.barLeft >= g.right - 0.5, `${label}: the picture as high as the screen, the keys beside it`,
        `${l.detail}; keys from x ${g.barLeft.toFixed(0)}`);
  await page.screenshot({path: path.join(shots, `${label}-title.png`)});
  const cdp = await page.createCDPSession();
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
  // Two quick taps pass two screens (the title, the introduction), and ask for no full screen.
  for (let i = 0; i < 2; ++i) {
    await touch('touchStart', [{x: 200, y: 200, id: 1}]);
    await touch('touchEnd', []);
    await sleep(120);
  }
  const passed = await waitIn(page, 'the control panel', () => window.zkState.lineEntry, 5000).catch(() => false);
  await sleep(300);
  const asked = await page.evaluate(() => window.__zkFullscreen);
  check(passed && asked === 0, `${label}: two quick taps pass two screens and ask for no full screen`,
        `${passed ? 'at the control panel' : 'not at the control panel'}, ${asked} full screen requests`);
  await page.close();
}

// Short screens, each way round (a phone turned, or with its soft keyboard up): every key whole on
// the screen, at least 44 CSS px, over neither the picture nor the hint, and the picture shown; at
// a phone turned with its keyboard up, a tap on Enter answers the line.
async function shortScreens(browser, label, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 2, hasTouch: true, isMobile: true});
  await page.goto(url, {waitUntil: 'load', timeout: 15000});
  await settled(page, 'title');
  const cdp = await page.createCDPSession();
  const tapAt = async (x, y) => {
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [{x, y, id: 1}]});
    await cdp.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
    await sleep(300);
  };
  await tapAt(195, 560);
  await settled(page, 'introduction');
  await tapAt(195, 560);
  await waitIn(page, 'line entry', () => window.zkState.lineEntry && window.zkState.waiting, 5000);
  const sizes = [[667, 188], [844, 195], [568, 320], [480, 320], [375, 360], [375, 300], [320, 160], [160, 320],
    [320, 480], [390, 844], [844, 390]];
  const bad = [];
  for (const [w, h] of sizes) {
    await page.setViewport({width: w, height: h, deviceScaleFactor: 2, hasTouch: true, isMobile: true});
    await sleep(120);
    const r = await page.evaluate(() => {
      const box = (e) => e.getBoundingClientRect();
      const c = box(document.getElementById('screen')), hint = box(document.getElementById('hint'));
      const apart = (a, b) => a.right <= b.left + 0.5 || a.left >= b.right - 0.5 || a.bottom <= b.top + 0.5 || a.top >= b.bottom - 0.5;
      const keys = [...document.querySelectorAll('#bar button')].filter((b) => b.offsetParent);
      const wrong = keys.map((k) => [k.textContent, box(k)]).filter(([, k]) =>
        k.left < -0.5 || k.top < -0.5 || k.right > innerWidth + 0.5 || k.bottom > innerHeight + 0.5 ||
        k.width < 44 - 0.5 || k.height < 44 - 0.5 || !apart(k, c) || !apart(k, hint))
        .map(([n, k]) => `${n} ${k.width.toFixed(0)} x ${k.height.toFixed(0)} at ${k.left.toFixed(0)},${k.top.toFixed(0)}`);
      return {wrong, keys: keys.length, picture: [c.width, c.height]};
    });
    if (r.wrong.length || r.keys < 9 || r.picture[0] < 40) bad.push(`${w} x ${h}: ${r.keys} keys, picture ${r.picture.map((v) => v.toFixed(0)).join(' x ')}; ${r.wrong.join(', ')}`);
    await page.screenshot({path: path.join(shots, `${label}-${w}x${h}.png`)});
  }
  check(bad.length === 0, `${label}: every key whole, 44 px or more, clear of the picture and the hint, at ${sizes.length} sizes`,
        bad.join('; '));
  // Turned with the keyboard up: the on-screen N types a name and Enter ends it (the sound
  // question comes next).
  await page.setViewport({width: 667, height: 188, deviceScaleFactor: 2, hasTouch: true, isMobile: true});
  await sleep(150);
  for (const name of ['n', 'Enter']) {
    const b = await (await page.$(`#bar button[data-key="${name}"]`)).boundingBox();
    await tapAt(b.x + b.width / 2, b.y + b.height / 2);
  }
  const next = await waitIn(page, 'the sound question', () => /Sound \(Y\/N\)/.test(document.getElementById('say').textContent) &&
    document.getElementById('say').textContent, 3000).catch(() => 'not asked');
  check(/Sound/.test(next), `${label}: turned with the keyboard up, taps on N and Enter answer the line`, next);
  await page.close();
}

// Sharp at every size: the title in the page's screenshot at three sizes and two device pixel
// ratios, every source pixel a block of whole device pixels with its exact colour.
async function sharpSizes(browser, label, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 1300, height: 995});
  await page.evaluateOnNewDocument(pageSetup([10, 0, 0, 0]));
  await page.goto(url, {waitUntil: 'load', timeout: 15000});
  await settled(page, 'title');
  const title = want('title.bin');
  for (const [w, h] of [[1300, 995], [700, 500], [1024, 700]])
    for (const dpr of [1, 3]) {
      await page.setViewport({width: w, height: h, deviceScaleFactor: dpr});
      await sleep(150);
      const r = await page.evaluate(() => {
        const b = document.getElementById('screen').getBoundingClientRect();
        return {x: b.left * devicePixelRatio, y: b.top * devicePixelRatio, w: b.width * devicePixelRatio, h: b.height * devicePixelRatio};
      });
      const shot = pngRgb(Buffer.from(await page.screenshot({type: 'png'})));
      const v = sharpness(shot, r, title);
      check(v.ok, `${label}: at ${w} x ${h}, ratio ${dpr}, the title is sharp`,
            `${r.w.toFixed(1)} x ${r.h.toFixed(1)} device pixels, ${v.wrong}/${v.inside} inner pixels off, ` +
            `blocks ${v.widths.join('-')} x ${v.heights.join('-')}`);
    }
  // At a device pixel ratio of 2 the picture starts and ends on whole device pixels, so its first
  // column is the picture's.
  for (const [w, h] of [[1366, 768], [1920, 1080]]) {
    await page.setViewport({width: w, height: h, deviceScaleFactor: 2});
    await sleep(150);
    const r = await page.evaluate(() => {
      const b = document.getElementById('screen').getBoundingClientRect();
      return {x: b.left * devicePixelRatio, y: b.top * devicePixelRatio, w: b.width * devicePixelRatio, h: b.height * devicePixelRatio};
    });
    const whole = [r.x, r.y, r.w, r.h].every((v) => Math.abs(v - Math.round(v)) < 0.01);
    const shot = pngRgb(Buffer.from(await page.screenshot({type: 'png'})));
    const v = sharpness(shot, r, title);
    check(whole && v.ok, `${label}: at ${w} x ${h}, ratio 2, the picture is on whole device pixels and sharp`,
          `at ${r.x}, ${r.y}, ${r.w} x ${r.h} device pixels; ${v.wrong}/${v.inside} inner pixels off`);
  }
  await page.close();
}

// Served over http, a service worker keeps the page's files: a second visit plays offline.
async function offline(browser, label, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1300, height: 995});
  await page.goto(url, {waitUntil: 'load', timeout: 15000});
  const ready = await page.evaluate(() => Promise.race([
    navigator.serviceWorker.ready.then(() => true), new Promise((r) => setTimeout(() => r(false), 5000))]));
  await waitIn(page, 'the worker in control', () => !!navigator.serviceWorker.controller, 5000).catch(() => {});
  await page.setOfflineMode(true);
  await page.reload({waitUntil: 'load', timeout: 15000});
  const s = await settled(page, 'title offline').catch(() => null);
  check(ready && s && s.pictures > 0, `${label}: after the first visit the page plays offline`);
  const manifest = await page.evaluate(async () => {
    const m = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
    return m.name && m.icons.length && m.display;
  });
  check(!!manifest, `${label}: the page names a manifest that an installed app takes`, String(manifest));
  await page.setOfflineMode(false);
  await context.close();
}

// Sound as a real browser starts it (suspended, and resumed only while a gesture is handled:
// headless Chromium plays at once whatever its autoplay flag says, so the rule is emulated), and a
// browser with no audio at all: the game plays the same either way.
async function soundRules(label, url) {
  const browser = await launch();
  try {
    let page = await browser.newPage();
    await page.setViewport({width: 1300, height: 995});
    await page.evaluateOnNewDocument(() => {
      const Real = window.AudioContext;
      window.AudioContext = class extends Real {
        constructor(o) {
          super(o);
          super.suspend();
        }
        resume() {
          if (navigator.userActivation && navigator.userActivation.isActive) return super.resume();
          return Promise.reject(new DOMException('a user gesture is needed', 'NotAllowedError'));
        }
      };
    });
    await page.goto(url, {waitUntil: 'load', timeout: 15000});
    let s = await settled(page, 'title');
    check(s.audio === 1, `${label}: sound waits for a gesture`, `audio state ${s.audio}`);
    await page.keyboard.press('Space');
    const on = await waitIn(page, 'sound to start', () => window.zkState.audio === 2, 3000).catch(() => false);
    check(on, `${label}: the first key starts the sound`);
    await page.close();

    page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.setViewport({width: 1300, height: 995});
    await page.evaluateOnNewDocument(() => {
      delete window.AudioContext;
      delete window.webkitAudioContext;
    });
    await page.evaluateOnNewDocument(pageSetup([10, 0, 0, 0]));
    await page.goto(url, {waitUntil: 'load', timeout: 15000});
    await settled(page, 'title');
    await page.keyboard.press('Space');
    await sleep(300);
    s = await settled(page, 'introduction');
    await holdScreen(page, `${label}-silent`, 'introduction', want('intro.bin'));
    check(s.audio === 0 && errors.length === 0, `${label}: without an audio API the game plays silently`,
          `audio state ${s.audio}, page errors ${JSON.stringify(errors)}`);
    await page.close();
  } finally {
    await browser.close();
  }
}

// The pointer lock as a real browser grants it: only while a key or click is being handled
// (emulated; headless Chromium grants it at any time). The game asks when it starts, outside any
// gesture, and gets it at the player's first click, which is a click in the game too.
async function lockRules(browser, label, url) {
  const page = await browser.newPage();
  await page.setViewport({width: 1300, height: 995});
  await page.evaluateOnNewDocument(() => {
    let gesture = false;
    for (const ev of ['keydown', 'mousedown', 'touchend'])
      window.addEventListener(ev, () => { gesture = true; setTimeout(() => { gesture = false; }, 0); }, true);
    const real = Element.prototype.requestPointerLock;
    Element.prototype.requestPointerLock = function(...a) {
      if (gesture) return real.apply(this, a);
      document.dispatchEvent(new Event('pointerlockerror'));
      return Promise.reject(new DOMException('a user gesture is needed', 'NotAllowedError'));
    };
  });
  await page.goto(url, {waitUntil: 'load', timeout: 15000});
  await settled(page, 'title');
  await page.keyboard.press('Space');
  await sleep(300);
  await settled(page, 'introduction');
  await page.keyboard.press('Space');
  await waitIn(page, 'line entry', () => window.zkState.lineEntry && window.zkState.waiting);
  await page.keyboard.type('Bo');
  await page.keyboard.press('Enter');
  await page.keyboard.type('n');
  await page.keyboard.press('Enter');
  await page.keyboard.type('1');
  await page.keyboard.press('Enter');
  await sleep(500);
  await page.keyboard.press('Space');
  await sleep(300);
  await settled(page, 'points screen');
  await page.keyboard.press('Space');
  await waitIn(page, 'game 1', () => window.zkState.playing, 5000);
  await sleep(300);
  const s = await state(page);
  check(!s.locked, `${label}: no lock without a gesture`);
  await page.mouse.click(650, 500);
  const locked = await waitIn(page, 'the lock', () => window.zkState.locked, 3000).catch(() => false);
  await sleep(150);
  check(locked && (await state(page)).presses === s.presses + 1,
        `${label}: the first click in play takes the lock and reaches the game`);

  // A hidden page's timers fire about once a second (emulated): the game goes on in steps, and
  // afterwards the pacer keeps real time instead of racing to catch up.
  const clock = () => page.evaluate(() => [window.zkState.gameTime, performance.now() / 1000]);
  await page.evaluate(() => {
    const real = window.setTimeout;
    window.__realSetTimeout = real;
    window.setTimeout = (f, ms, ...a) => real(f, Math.max(ms || 0, 1000), ...a);
  });
  const [g0, w0] = await clock();
  await sleep(2500);
  const [g1, w1] = await clock();
  await page.evaluate(() => { window.setTimeout = window.__realSetTimeout; });
  await sleep(1200);  // the last throttled timer still runs out
  const [g1b, w1b] = await clock();
  await sleep(1500);
  const [g2, w2] = await clock();
  const after = (g2 - g1b) / (w2 - w1b);
  check(g1 > g0 && Math.abs(after - 1) < 0.05 && (await state(page)).playing,
        `${label}: after a throttled stretch the game keeps real time`,
        `game seconds per wall second: throttled ${((g1 - g0) / (w1 - w0)).toFixed(2)}, after ${after.toFixed(3)}`);

  // A gamepad (the Gamepad API's standard mapping, emulated): A is the left button, the stick
  // moves the pointer, through the kit's table.
  await page.evaluate(() => {
    const pad = {index: 0, id: 'test pad', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                 buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
    window.__zkPad = pad;
    navigator.getGamepads = () => [pad];
    window.dispatchEvent(new Event('gamepadconnected'));
  });
  let p0 = await state(page);
  await page.evaluate(() => { window.__zkPad.buttons[0].pressed = true; });
  await sleep(200);
  await page.evaluate(() => { window.__zkPad.buttons[0].pressed = false; });
  await sleep(200);
  let p1 = await state(page);
  await page.evaluate(() => { window.__zkPad.axes[0] = 1; });
  await sleep(500);
  await page.evaluate(() => { window.__zkPad.axes[0] = 0; });
  await sleep(200);
  const p2 = await state(page);
  check(p1.presses === p0.presses + 1 && p2.motion > p1.motion && p2.presses === p1.presses,
        `${label}: a gamepad's A is the left button and its stick moves the pointer`,
        `presses ${p1.presses - p0.presses}, motion ${p2.motion - p1.motion}`);

  // Really hidden, behind another tab: no animation frames at all. The game goes on, on timers,
  // and shown again it plays at real time.
  const cover = await browser.newPage();
  await sleep(300);
  const hidden = await page.evaluate(() => document.visibilityState);
  const [h0, hw0] = await clock();
  await sleep(2500);
  const [h1, hw1] = await clock();
  await cover.close();
  await page.bringToFront();
  await sleep(1200);
  const [h2, hw2] = await clock();
  await sleep(1500);
  const [h3, hw3] = await clock();
  const shown = (h3 - h2) / (hw3 - hw2);
  check(hidden === 'hidden' && h1 - h0 > 0.5 && Math.abs(shown - 1) < 0.05 && (await state(page)).playing,
        `${label}: a hidden page's game goes on without animation frames, and keeps real time shown again`,
        `${hidden}: game seconds per wall second hidden ${((h1 - h0) / (hw1 - hw0)).toFixed(2)}, shown again ${shown.toFixed(3)}`);
  await page.close();
}

// The check build (check/index.html: the page's list of the functions ASYNCIFY instruments, and
// asserts that trap when a function missing from it is on the stack at a wait) through all three
// games: each played with motion, clicks, both buttons and a pause, then ended, and the program to
// its end.
async function everyGame(browser, label, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({width: 1300, height: 995, deviceScaleFactor: 1});
  await page.evaluateOnNewDocument(pageSetup([10, 0, 0, 0]));
  await page.goto(url, {waitUntil: 'load', timeout: 15000});
  const played = [];
  for (const game of [1, 2, 3]) {
    await settled(page, `title before game ${game}`);
    await page.keyboard.press('Space');
    await sleep(300);
    await settled(page, 'introduction');
    await page.keyboard.press('Space');
    await waitIn(page, 'line entry', () => window.zkState.lineEntry && window.zkState.waiting);
    await page.keyboard.type('Box');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Enter');
    await sleep(300);
    await settled(page, 'control panel');
    await page.keyboard.type(game === 2 ? 'n' : 'y');
    await page.keyboard.press('Enter');
    await page.keyboard.type(String(game));
    await page.keyboard.press('Enter');
    await sleep(1200);
    await page.keyboard.press('Space');
    await sleep(300);
    await settled(page, 'points screen');
    await page.keyboard.press('Space');
    await waitIn(page, `game ${game}`, () => window.zkState.playing, 5000);
    const before = await state(page);
    let x = 650;
    for (let i = 0; i < 6; ++i) {
      await page.mouse.move((x += i % 2 ? -60 : 50), 500);
      if (i % 2 === 0) {
        await page.mouse.down();
        await sleep(250);
        await page.mouse.up();
      }
      if (i === 3) {
        await page.mouse.down({button: 'right'});
        await sleep(150);
        await page.mouse.up({button: 'right'});
      }
      await sleep(150);
    }
    // Paused, the kit waits in a loop of its own.
    await page.keyboard.press('Pause');
    await sleep(400);
    await page.keyboard.press('Pause');
    await sleep(150);
    const after = await state(page);
    await page.evaluate(() => document.exitPointerLock());
    await sleep(150);
    await page.keyboard.press(game === 2 ? 'x' : 'Escape');
    await waitIn(page, `game ${game} to end`, () => !window.zkState.playing, 10000);
    played.push(`game ${game}: ${after.presses - before.presses} presses, ${after.sleeps - before.sleeps} waits`);
    await settled(page, 'end screen');
    await page.keyboard.press('Space');
    await sleep(300);
    await settled(page, 'points after');
    await page.keyboard.press('Space');
    await sleep(300);
    await settled(page, 'play again');
    await page.keyboard.type(game === 3 ? 'n' : 'y');
    await sleep(300);
  }
  await settled(page, 'closing notice');
  await page.keyboard.press('Space');
  await waitIn(page, 'the program to end', () => window.zkState.ended, 5000);
  const s = await state(page);
  check(s.status === 0 && errors.length === 0,
        `${label}: games 1, 2 and 3 played through the check build, no function missing from ASYNCIFY's list`,
        `${played.join('; ')}; status ${s.status}, page errors ${JSON.stringify(errors)}`);
  await page.close();
}

// --- A gamepad alone (the Gamepad API stubbed, standard mapping) from the title to the closing
// notice through games 1, 2 and 3: Start goes on and leaves the name empty, X answers the sound
// question, the d-pad's left, up and right type the game's number, A throws and Back ends the
// game, X plays more. Each game's points screen is the runner's for the same keys.
const padDir = path.join(outDir, 'runner-pad');
const padScript = ['time 10:00:00.00'];
for (const game of [1, 2, 3]) {
  padScript.push('wait', 'key Space', 'wait', 'key Space', 'wait', 'key Enter', 'wait', 'key Y', 'key Enter',
                 'wait', `type ${game}`, 'key Enter', 'run 2', 'key Space', 'wait', `dump pad_points${game}.bin`,
                 'key Space', 'run 1', 'key Esc', 'wait', 'key Space', 'wait', 'key Space', 'wait',
                 game < 3 ? 'key Y' : 'key Enter');
}
padScript.push('wait', 'key Space');
const padLog = runRunner(headlessBin, padScript.join('\n') + '\n', padDir);
check(padLog[padLog.length - 1] === 'end 0', 'the runner plays the gamepad\'s keys through', padLog[padLog.length - 1]);

async function padOnly(browser, label, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({width: 1300, height: 995, deviceScaleFactor: 1});
  await page.evaluateOnNewDocument(pageSetup([10, 0, 0, 0]));
  await page.goto(url, {waitUntil: 'load', timeout: 15000});
  await settled(page, 'title');
  await page.evaluate(() => {
    const pad = {index: 0, id: 'test pad', connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
                 buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))};
    window.__zkPad = pad;
    navigator.getGamepads = () => [pad];
    window.dispatchEvent(new Event('gamepadconnected'));
  });
  const B = {a: 0, x: 2, back: 8, start: 9, up: 12, left: 14, right: 15};
  const hold = (b, on) => page.evaluate((b, on) => { window.__zkPad.buttons[b].pressed = on; }, b, on);
  const press = async (b) => {
    await hold(b, true);
    await sleep(120);
    await hold(b, false);
    await sleep(120);
  };
  const tip = await page.evaluate(() => document.getElementById('tip').textContent);
  check(tip.includes('d-pad types the game number'), `${label}: the hint tells a pad player the buttons`, tip);
  const digit = {1: B.left, 2: B.up, 3: B.right};
  const seen = [];
  for (const game of [1, 2, 3]) {
    await settled(page, `title before game ${game}`);
    await press(B.start);
    await sleep(200);
    await settled(page, 'introduction');
    await press(B.start);
    await waitIn(page, 'the name', () => window.zkState.lineEntry && window.zkState.waiting);
    await press(B.start);
    await sleep(200);
    await press(B.x);
    await press(B.start);
    await sleep(200);
    await press(digit[game]);
    await press(B.start);
    await sleep(1500);
    await press(B.start);  // the instructions and the bouncing ball
    await sleep(300);
    await settled(page, `points before game ${game}`);
    await holdScreen(page, label, `points-before-game${game}`, want_pad(`pad_points${game}.bin`));
    await press(B.start);
    await waitIn(page, `game ${game}`, () => window.zkState.playing, 5000);
    const before = await state(page);
    await hold(B.right, true);
    await sleep(500);
    await hold(B.right, false);
    await press(B.a);
    const after = await state(page);
    await press(B.back);
    await waitIn(page, `game ${game} to end`, () => !window.zkState.playing, 10000);
    seen.push(`game ${game}: motion ${after.motion - before.motion}, presses ${after.presses - before.presses}`);
    await settled(page, 'end screen');
    await press(B.start);
    await sleep(300);
    await settled(page, 'points after');
    await press(B.start);
    await sleep(300);
    await settled(page, 'play again');
    await press(game < 3 ? B.x : B.start);
    await sleep(300);
  }
  await settled(page, 'closing notice');
  await press(B.start);
  await waitIn(page, 'the program to end', () => window.zkState.ended, 5000);
  const s = await state(page);
  check(s.status === 0 && errors.length === 0 && seen.every((l) => !l.includes('motion 0')),
        `${label}: a gamepad alone played games 1, 2 and 3 and the program to its end`,
        `${seen.join('; ')}; status ${s.status}, page errors ${JSON.stringify(errors)}`);
  await page.close();
}
const want_pad = (name) => dumpRgb(path.join(padDir, name));

// --- A recording replayed in the page, in the window and headless: the same log (every tone,
// mode change and the check of the end), the same dumps byte for byte and the same snapshots
// pixel for pixel. The recording is the server play-through's, with a dump every 4 lines and a
// snapshot every 10 put into it from line 5.
function withFiles(recording) {
  const out = [];
  recording.split('\n').forEach((l, i) => {
    const n = i + 1;
    if (n >= 5 && n % 4 === 0) out.push(`dump d${String(n).padStart(5, '0')}.bin`);
    if (n >= 5 && n % 10 === 0) out.push(`snap s${String(n).padStart(5, '0')}.png`);
    out.push(l);
  });
  return out.join('\n');
}

// The window's replay under Xvfb (zun-korba next to the runner), started now and awaited later;
// null where there is no Xvfb or no window program.
async function windowReplay(file, dir) {
  const bin = path.join(path.dirname(headlessBin), 'zun-korba');
  if (!fs.existsSync(bin) || !fs.existsSync('/usr/bin/Xvfb')) return null;
  const {spawn} = await import('node:child_process');
  const xvfb = spawn('/usr/bin/Xvfb', ['-displayfd', '3', '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  const display = await new Promise((resolve) => {
    let got = '';
    const t = setTimeout(() => resolve(null), 10000);
    xvfb.stdio[3].on('data', (d) => {
      got += d;
      if (got.includes('\n')) clearTimeout(t), resolve(got.trim());
    });
  });
  if (!display) {
    xvfb.kill();
    return null;
  }
  fs.mkdirSync(dir, {recursive: true});
  const home = `${dir}-home`;  // the window's settings, apart from the files it writes
  fs.mkdirSync(home, {recursive: true});
  const game = spawn(bin, ['--window', '640x480', '--replay', file, '--replay-out', dir], {
    env: {...process.env, DISPLAY: `:${display}`, SDL_AUDIODRIVER: 'dummy', HOME: home,
          XDG_CONFIG_HOME: path.join(home, '.config')},
  });
  let out = '', err = '';
  game.stdout.on('data', (d) => (out += d));
  game.stderr.on('data', (d) => (err += d));
  return new Promise((resolve) => {
    const t = setTimeout(() => game.kill('SIGKILL'), 90000);
    game.on('exit', (code) => {
      clearTimeout(t);
      xvfb.kill();
      resolve({status: code, log: out.split('\n').filter(Boolean), err});
    });
  });
}

const sameBytes = (a, b) => a && b && a.length === b.length && Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0;

async function replayEverywhere(browser, label, url) {
  const sessionFile = path.join(outDir, 'server-replay', 'session.txt');
  if (!fs.existsSync(sessionFile)) return check(false, `${label}: a recording to replay`, 'the play-through made none');
  const dir = path.join(outDir, label);
  fs.rmSync(dir, {recursive: true, force: true});
  fs.mkdirSync(path.join(dir, 'headless'), {recursive: true});
  const text = withFiles(fs.readFileSync(sessionFile, 'utf8'));
  const file = path.join(dir, 'replay.txt');
  fs.writeFileSync(file, text);
  const asked = text.split('\n').filter((l) => /^(dump|snap) /.test(l)).length;
  let headless;
  try {
    headless = execFileSync(headlessBin, ['--check', file, path.join(dir, 'headless')],
                            {encoding: 'utf8', timeout: 60000, maxBuffer: 64 << 20}).split('\n').filter(Boolean);
  } catch (e) { headless = [`status ${e.status}: ${e.stderr}`]; }
  // The files the runner wrote (a line after the session's end is reached by no replay).
  const names = fs.readdirSync(path.join(dir, 'headless')).sort();
  check(headless.includes('check same') && headless[headless.length - 1] === 'end 0' && names.length >= 4,
        `${label}: the runner replays the recording to its end`,
        `${headless.slice(-2).join(' / ')}; ${names.length} of ${asked} files asked for written`);
  const window = windowReplay(file, path.join(dir, 'window'));

  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.setViewport({width: 1300, height: 995, deviceScaleFactor: 1});
  await page.goto(url, {waitUntil: 'load', timeout: 15000});
  await settled(page, 'title');
  // The page's control, outside play: named, reachable by Tab; a file that is no recording is
  // refused with its reason and the program goes on.
  let reached = false;
  for (let i = 0; i < 12 && !reached; ++i) {
    await page.keyboard.press('Tab');
    reached = await page.evaluate(() => document.activeElement && document.activeElement.id === 'replay');
  }
  const named = await page.evaluate(() => {
    const b = document.getElementById('replay'), r = b.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && /replay/i.test(b.getAttribute('aria-label') || b.textContent);
  });
  const bad = path.join(dir, 'not-a-recording.txt');
  fs.writeFileSync(bad, 'time 10:00:00.00\nwait\nfly away\n');
  await (await page.$('#replay-file')).uploadFile(bad);
  await waitIn(page, 'the refusal', () => !!window.zkState.replayRefused, 5000);
  const refused = await state(page);
  check(reached && named && /line 3/.test(refused.replayRefused) && !refused.ended && !refused.replaying,
        `${label}: the replay control is in sight and reached by Tab outside play; a bad file is refused, the game goes on`,
        `${reached ? 'reached' : 'not reached'}, named ${named}, ${JSON.stringify(refused.replayRefused)}`);
  await page.evaluate(() => document.getElementById('screen').focus());

  // The recording handed over through the test's hook, played at real speed while the devices
  // are busy: keys, clicks and motion at the page reach nothing; a pause holds it and it goes on.
  const took = await page.evaluate((t) => window.zkReplay(t), text);
  await waitIn(page, 'the replay to start', () => window.zkState.replaying, 5000);
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press('Space');
    await page.keyboard.type('n9');
    await page.mouse.click(650, 500);
    await sleep(400);
  }
  await page.keyboard.press('Pause');
  await sleep(300);
  const paused = await state(page);
  await sleep(500);
  const held = (await state(page)).gameTime === paused.gameTime;
  await page.keyboard.press('Pause');
  await waitIn(page, 'the replay to end', () => window.zkState.ended && window.zkState.replayDone, 120000);
  const got = await page.evaluate(() => {
    const r = window.zkReplayOut(), files = {};
    const b64 = (u8) => { let s = ''; for (let i = 0; i < u8.length; i += 0x8000) s += String.fromCharCode(...u8.subarray(i, i + 0x8000)); return btoa(s); };
    r.files.forEach((bytes, name) => { files[name] = b64(bytes); });
    return {log: r.log, files, links: document.querySelectorAll('#tip a').length, status: window.zkState.status};
  });
  const pageFiles = Object.fromEntries(Object.entries(got.files).map(([n, b]) => [n, Buffer.from(b, 'base64')]));
  fs.mkdirSync(path.join(dir, 'page'), {recursive: true});
  fs.writeFileSync(path.join(dir, 'page.log'), got.log.join('\n') + '\n');
  const logSame = got.log.join('\n') === headless.join('\n');
  const firstDiff = got.log.findIndex((l, i) => l !== headless[i]);
  check(took === 1 && logSame && got.status === 0 && errors.length === 0 && paused.replaying && !paused.ended && held,
        `${label}: the page's replay logs what the runner's does, line for line (${headless.length} lines)`,
        (logSame ? '' : `first difference at line ${firstDiff + 1}: ${JSON.stringify(got.log[firstDiff])} against ` +
                        `${JSON.stringify(headless[firstDiff])}; `) +
        `status ${got.status}, errors ${JSON.stringify(errors)}, the pause ${held ? 'held' : 'did not hold'} it`);
  const differing = names.filter((n) => {
    const want = fs.readFileSync(path.join(dir, 'headless', n)), have = pageFiles[n];
    if (!have) return true;
    fs.writeFileSync(path.join(dir, 'page', n), have);
    if (n.endsWith('.bin')) return !sameBytes(have, want);
    const a = pngRgb(have), b = pngRgb(want);
    return a.w !== b.w || a.h !== b.h || !sameBytes(a.rgb, b.rgb);
  });
  const sameNames = Object.keys(pageFiles).sort().join(' ') === names.join(' ');
  check(differing.length === 0 && sameNames && got.links >= names.length + 1,
        `${label}: the page's dumps are the runner's byte for byte and its snapshots pixel for pixel, offered to keep`,
        `${names.length} files, ${Object.keys(pageFiles).length} in the page, ${got.links} links; differ: ${differing.slice(0, 5)}`);
  await page.close();

  const win = await window;
  if (!win) {
    console.log(`skip - ${label}: the window's replay (no Xvfb or no zun-korba)`);
    return;
  }
  const winDiffer = names.filter((n) => !sameBytes(fs.readFileSync(path.join(dir, 'headless', n)),
                                                   fs.existsSync(path.join(dir, 'window', n)) &&
                                                       fs.readFileSync(path.join(dir, 'window', n))));
  const winNames = fs.existsSync(path.join(dir, 'window')) ? fs.readdirSync(path.join(dir, 'window')).length : 0;
  check(win.status === 0 && win.log.join('\n') === got.log.join('\n') && winDiffer.length === 0 &&
            winNames === names.length,
        `${label}: the window's replay gives the page's log and the runner's files`,
        `status ${win.status}, ${win.log.length} lines, ${winNames} files, differing ${winDiffer.slice(0, 5)}; ` +
            win.err.slice(-200));
}

// The replay's waits through the check build (a function on the stack missing from ASYNCIFY's
// list traps there): a short recording, to its end.
async function replayChecked(browser, label, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url, {waitUntil: 'load', timeout: 15000});
  await settled(page, 'title');
  const text = ['time 10:00:00.00', 'wait', 'key Space', 'wait', 'type Al', 'key Enter', 'wait', 'dump panel.bin',
                'type y', 'key Enter', 'type 1', 'key Enter', 'run 2', 'key Space', 'wait', 'key Space', 'run 1',
                'mouse 30', 'press left', 'release left', 'run 0.5', 'mouse -20', 'run 0.5', 'key Esc', 'run 1'].join('\n') + '\n';
  await page.evaluate((t) => window.zkReplay(t), text);
  await waitIn(page, 'the short replay to end', () => window.zkState.ended && window.zkState.replayDone, 30000);
  const r = await page.evaluate(() => ({log: window.zkReplayOut().log, files: window.zkReplayOut().files.size,
                                        status: window.zkState.status}));
  check(r.status === 0 && errors.length === 0 && r.files === 1 && r.log[r.log.length - 1] === 'end 0',
        `${label}: a recording replayed through the check build, no function missing from ASYNCIFY's list`,
        `status ${r.status}, ${r.log.length} lines, ${r.files} files, page errors ${JSON.stringify(errors)}`);
  await page.close();
}

// The one-file page is linked without replaying: it shows no control for it, and the hook's
// recording is not taken.
async function noReplay(browser, label, url) {
  const page = await browser.newPage();
  await page.goto(url, {waitUntil: 'load', timeout: 15000});
  await settled(page, 'title');
  const r = await page.evaluate(() => ({
    marked: document.documentElement.classList.contains('no-replay'),
    shown: getComputedStyle(document.getElementById('replay')).display !== 'none',
    took: window.zkReplay('time 10:00:00.00\nwait\n'),
  }));
  check(r.marked && !r.shown && !r.took, `${label}: the one-file page offers no replay and takes none`,
        JSON.stringify(r));
  await page.close();
}

const server = await serve(buildWeb);
const browser = await launch();
const timer = setTimeout(() => {
  console.error('FAIL - the browser test ran over its 200 s bound');
  process.exit(1);
}, 200000);
try {
  const base = `http://127.0.0.1:${server.address().port}`;
  await playThrough(browser, 'server', `${base}/index.html`);
  await playThrough(browser, 'file', 'file://' + path.join(buildWeb, 'zun-korba.html'));
  await noReplay(browser, 'file', 'file://' + path.join(buildWeb, 'zun-korba.html'));
  await phonePortrait(browser, 'portrait', `${base}/index.html`);
  await phoneLandscape(browser, 'landscape', `${base}/index.html`);
  await shortScreens(browser, 'short', `${base}/index.html`);
  await sharpSizes(browser, 'sharp', `${base}/index.html`);
  await offline(browser, 'offline', `${base}/index.html`);
  await lockRules(browser, 'lock', `${base}/index.html`);
  await padOnly(browser, 'pad', `${base}/index.html`);
  await soundRules('sound', `${base}/index.html`);
  await everyGame(browser, 'check', `${base}/check/index.html`);
  await replayChecked(browser, 'replay-check', `${base}/check/index.html`);
  await replayEverywhere(browser, 'replay', `${base}/index.html`);
} catch (e) {
  check(false, 'the browser test ran to its end', e.message);
} finally {
  clearTimeout(timer);
  await browser.close();
  server.close();
}
console.log(`${((Date.now() - started) / 1000).toFixed(1)} s; screenshots in ${shots}`);
console.log(`web: ${passes} passed, ${failures} failed`);
process.exit(failures ? 1 : 0);
