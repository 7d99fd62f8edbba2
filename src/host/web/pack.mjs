// Finishes the page after emscripten has linked it: the favicon inline, the installed app's icons,
// manifest and service worker, and zun-korba.html, one file that plays from disk, with the wasm
// compressed inside it (unpacked by the browser's DecompressionStream).
//   node pack.mjs BUILD_WEB ICON_DIR [ZOPFLI] [--terser=MAIN_JS] [--single=DIR]
// With --single, the single file takes its index.js and index.wasm from DIR (a link of the page
// without what only the served page offers), else from BUILD_WEB.
// With ZOPFLI (the zopfli program) the wasm is compressed by it, about 5 % smaller than zlib's -9;
// with --terser (terser's main.js, from npm, pinned in tests/web) index.js is minified first,
// names and all (emscripten's own pass only takes out the spaces).
import {execFileSync} from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import zlib from 'node:zlib';

const args = process.argv.slice(2);
const terser = args.find((a) => a.startsWith('--terser='))?.slice('--terser='.length);
const singleDir = args.find((a) => a.startsWith('--single='))?.slice('--single='.length);
const [dir, iconDir, zopfli] = args.filter((a) => !a.startsWith('--'));
if (!iconDir) {
  console.error('usage: node pack.mjs BUILD_WEB ICON_DIR [ZOPFLI] [--terser=MAIN_JS] [--single=DIR]');
  process.exit(2);
}
const read = (name) => fs.readFileSync(path.join(dir, name));
const write = (name, data) => fs.writeFileSync(path.join(dir, name), data);
const fromSingle = (name) => fs.readFileSync(path.join(singleDir ?? dir, name));

// --- PNG (8-bit RGBA, one deflate stream).
const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
function png(size, rgba) {
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; ++y) rgba.copy(raw, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw, {level: 9})), chunk('IEND', Buffer.alloc(0))]);
}
const icon = (size) => {
  const rgba = fs.readFileSync(path.join(iconDir, `icon-${size}.rgba`));
  if (rgba.length !== size * size * 4) throw new Error(`icon-${size}.rgba: ${rgba.length} bytes`);
  return png(size, rgba);
};
const favicon = 'data:image/png;base64,' + icon(32).toString('base64');
write('icon-192.png', icon(192));
write('icon-512.png', icon(512));

// --- The script, minified. The page's own script names only Module (the shell's settings), so
// every other top-level name may be shortened; properties keep their names (the wasm's exports,
// the page's state that the tests read).
if (terser) {
  if (!fs.existsSync(terser)) {
    console.error(`pack.mjs: no ${terser}: install the web tools first (make web does: npm ci in tests/web)`);
    process.exit(1);
  }
  const {minify} = await import(pathToFileURL(terser).href);
  for (const d of singleDir ? [dir, singleDir] : [dir]) {
    const file = path.join(d, 'index.js');
    const min = await minify(fs.readFileSync(file, 'utf8'), {
      ecma: 2017, toplevel: true, compress: {passes: 2}, mangle: {reserved: ['Module']},
    });
    fs.writeFileSync(file, min.code);
  }
}

// --- The page for a web server: index.html with the favicon inline, and the game's script asked for
// only once the page has painted (at the second animation frame: its text needs none of it, and the
// wasm it fetches is most of the page's bytes); a hidden page, which paints nothing, asks at once.
// The shell's style sheet and inline scripts lose their comments and spare blanks (what is left of
// the page's bytes besides the game's own).
const linked = read('index.html').toString('utf8')
  .replace(/<style>([\s\S]*?)<\/style>/, (m, css) => '<style>' + css.replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/\s+/g, ' ').replace(/ ?([{};,>]) ?/g, '$1').trim() + '</style>')
  .replace(/<script>([\s\S]*?)<\/script>/g, (m, js) => '<script>' + js.split('\n')
    .filter((l) => !/^\s*\/\//.test(l)).map((l) => l.trim()).join('\n') + '</script>');
const page = linked.replace('@ZK_ICON@', favicon);
if (!page.includes(favicon)) throw new Error('index.html: no favicon placeholder');
const tag = /<script[^>]*src="index\.js"[^>]*><\/script>/;
if (!tag.test(page)) throw new Error('index.html: no script tag for index.js');
const afterPaint = `<script>
  (function() {
    var asked = false, ask = function() {
      if (asked) return;
      asked = true;
      var s = document.createElement('script');
      s.src = 'index.js';
      document.body.appendChild(s);
    };
    if (document.visibilityState === 'hidden') ask();
    else requestAnimationFrame(function() { requestAnimationFrame(ask); });
    setTimeout(ask, 1000);
  })();
</script>`;
write('index.html', page.replace(tag, () => afterPaint));

write('manifest.webmanifest', JSON.stringify({
  name: 'ZUN KORBA',
  short_name: 'ZUN KORBA',
  description: 'Three mouse games of aim and timing.',
  start_url: './index.html',
  scope: './',
  display: 'fullscreen',
  background_color: '#000000',
  theme_color: '#000000',
  icons: [
    {src: 'icon-192.png', sizes: '192x192', type: 'image/png'},
    {src: 'icon-512.png', sizes: '512x512', type: 'image/png'},
  ],
}, null, 1) + '\n');

// The service worker: the page's own files kept under a name that changes with them, answered
// from the cache first; nothing from another origin is touched.
const files = ['./', './index.html', './index.js', './index.wasm', './manifest.webmanifest', './icon-192.png',
  './icon-512.png'];
const version = crypto.createHash('sha256').update(page).update(read('index.js')).update(read('index.wasm'))
  .digest('hex').slice(0, 16);
write('sw.js', `// The page's service worker: its own files kept, so that it plays offline after the first visit.
const CACHE = 'zun-korba-${version}';
const FILES = ${JSON.stringify(files)};
self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (e) => {
  e.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE && k.startsWith('zun-korba-')).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});
self.addEventListener('fetch', (e) => {
  const r = e.request;
  if (r.method !== 'GET' || new URL(r.url).origin !== self.location.origin) return;
  e.respondWith(caches.open(CACHE).then((c) => c.match(r, {ignoreSearch: true}).then((hit) => hit ||
    fetch(r).then((res) => {
      if (res.ok) c.put(r, res.clone());
      return res;
    }))));
});
`);

// --- The single file: the script inline, the wasm gzipped and in base64 beside it. It plays from
// disk, so it names no manifest and registers no worker.
const wasm = zopfli ? execFileSync(zopfli, ['--gzip', '-c', path.join(singleDir ?? dir, 'index.wasm')], {maxBuffer: 64 << 20})
  : zlib.gzipSync(fromSingle('index.wasm'), {level: 9});
if (!zlib.gunzipSync(wasm).equals(fromSingle('index.wasm'))) throw new Error('the compressed wasm does not unpack to index.wasm');
const js = fromSingle('index.js').toString('utf8');
if (js.includes('</script')) throw new Error('index.js holds a closing script tag');
const loader = `<script>
  Module.instantiateWasm = function(imports, done) {
    var b = atob('${wasm.toString('base64')}'), u = new Uint8Array(b.length);
    for (var i = 0; i < b.length; ++i) u[i] = b.charCodeAt(i);
    if (typeof DecompressionStream !== 'function') {
      Module.onAbort('this browser cannot unpack the game (no DecompressionStream)');
      return {};
    }
    new Response(new Blob([u]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer()
      .then(function(buf) { return WebAssembly.instantiate(buf, imports); })
      .then(function(r) { done(r.instance, r.module); }, function(e) { Module.onAbort(String(e)); });
    return {};
  };
</script>
<script>${js}</script>`;
let single = page.replace(tag, () => loader);
single = single.replace(/<link rel="manifest"[^>]*>\n?/, '');
single = single.replace(/if \('serviceWorker' in navigator[^\n]*\n[^\n]*serviceWorker[^\n]*\n/, '');
if (single.includes('serviceWorker') || single.includes('manifest.webmanifest'))
  throw new Error('zun-korba.html: the worker or the manifest is still named');
write('zun-korba.html', single);
