// Writes the list of functions ASYNCIFY instruments in the page: those that can be on the stack
// when the game waits. asyncify_roots.txt names (with * as a wildcard) the functions that reach
// the wait through a pointer (a virtual call, a std::function, a table of functions), which no
// call graph can follow; every function that calls one of them directly, or through the
// exception-handling wrapper with a fixed target, is added, and their callers, and so on.
//   node asyncify_list.mjs WASM_DIS NAMED.wasm ROOTS.txt OUT.txt
// NAMED.wasm is the page linked with its function names kept. A root that matches nothing fails
// the build (a function renamed or gone), so the list cannot silently go stale; a function the
// roots miss traps in the page (the instrumented build asserts that no uninstrumented function
// is on the stack at a wait), which the browser test plays through every game.
//   node asyncify_list.mjs --verify WASM_DIS CHECK.wasm LIST.txt
// checks that the check build (linked with the list, its names kept) instruments exactly the
// listed functions: wasm-opt only warns about a listed name it does not find.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';

const verify = process.argv[2] === '--verify';
const [wasmDis, named, rootsFile, out] = process.argv.slice(verify ? 3 : 2);
if (!(verify ? rootsFile : out)) {
  console.error('usage: node asyncify_list.mjs WASM_DIS NAMED.wasm ROOTS.txt OUT.txt\n' +
                '       node asyncify_list.mjs --verify WASM_DIS CHECK.wasm LIST.txt');
  process.exit(2);
}

const glob = (p) => new RegExp('^' + p.replace(/[.+?^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*') + '$');

// wasm-dis writes names with the characters that are not allowed in a name as \XX.
const unescape = (n) => n.replace(/\\([0-9a-f]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16)));
const text = execFileSync(wasmDis, [named], {encoding: 'utf8', maxBuffer: 1 << 30});
const lines = text.split('\n');

const defined = [];  // names of the functions with a body
const imported = [];  // and of the imports (a root may name one: its callers are listed)
const calls = new Map();  // caller -> callees, direct or through an invoke_* wrapper with a constant target
const invokes = [];  // [caller, table index] for the wrappers, resolved once the table is read
let table = [];
let current = null;
for (let i = 0; i < lines.length; ++i) {
  const line = lines[i];
  let m;
  if ((m = /^ \(import "[^"]*" "[^"]*" \(func \$(\S+)/.exec(line))) {
    imported.push(unescape(m[1]));
  } else if ((m = /^ \(func \$(\S+)/.exec(line))) {
    current = unescape(m[1]);
    defined.push(current);
    calls.set(current, new Set());
  } else if ((m = /^ \(elem \(i32\.const (\d+)\)(.*)\)$/.exec(line))) {
    table = Array(Number(m[1])).fill(null).concat(m[2].trim().split(/\s+/).map((n) => unescape(n.slice(1))));
  } else if (current && (m = /^\s+\(call \$(\S+)$/.exec(line) || /^\s+\(call \$(\S+)\)$/.exec(line))) {
    const callee = unescape(m[1]);
    if (/^(legalimport\$)?invoke_/.test(callee)) {
      const c = /^\s+\(i32\.const (\d+)\)$/.exec(lines[i + 1] || '');
      if (c) invokes.push([current, Number(c[1])]);
    } else {
      calls.get(current).add(callee);
    }
  }
}
if (!defined.length || !table.length) throw new Error(`${named}: no functions or no table read`);

if (verify) {
  // Instrumented functions keep their place in the unwind data: they read the global that
  // asyncify_start_unwind sets second (the first is the state, which the asserts read too).
  const start = lines.findIndex((l) => l.startsWith(' (func $asyncify_start_unwind'));
  const sets = [];
  for (let i = start + 1; i > 0 && i < lines.length && !lines[i].startsWith(' (func '); ++i) {
    const m = /\(global\.set \$(\S+)/.exec(lines[i]);
    if (m) sets.push(m[1]);
  }
  if (start < 0 || sets.length < 2) throw new Error(`${named}: no asyncify_start_unwind to read`);
  const data = `(global.get $${sets[1]})`;
  const instrumented = new Set();
  let fn = null;
  for (const line of lines) {
    const m = /^ \(func \$(\S+)/.exec(line);
    if (m) fn = unescape(m[1]);
    else if (fn && line.includes(data)) instrumented.add(fn);
  }
  const want = fs.readFileSync(rootsFile, 'utf8').split('\n').filter(Boolean).map(glob);
  const missing = want.filter((re) => !defined.some((n) => re.test(n) && instrumented.has(n)));
  const extra = [...instrumented].filter((n) => !n.startsWith('asyncify_') && !want.some((re) => re.test(n)));
  if (missing.length || extra.length) {
    console.error(`asyncify_list: ${named} does not instrument what the list says;` +
                  `\n  listed, not instrumented: ${missing.map(String).join(' ')}\n  instrumented, not listed: ${extra.join(' ')}`);
    process.exit(1);
  }
  console.log(`asyncify_list: ${named} instruments the ${want.length} listed functions and no other`);
  process.exit(0);
}
for (const [caller, index] of invokes) {
  if (!table[index]) throw new Error(`${named}: an invoke names table entry ${index}, which is empty`);
  calls.get(caller).add(table[index]);
}

// The roots: one pattern a line, # starts a comment, "? " marks one that may match nothing.
const patterns = fs.readFileSync(rootsFile, 'utf8').split('\n').map((l) => l.replace(/#.*/, '').trim()).filter(Boolean);
const list = new Set();
const unmatched = [];
for (const line of patterns) {
  const optional = line.startsWith('? ');
  const p = optional ? line.slice(2).trim() : line;
  const re = glob(p);
  const hits = defined.concat(imported).filter((n) => re.test(n));
  if (!hits.length && !optional) unmatched.push(p);
  for (const n of hits) list.add(n);
}
if (unmatched.length) {
  console.error(`asyncify_list: these roots match no function in ${named} (renamed or gone?):\n  ` + unmatched.join('\n  '));
  process.exit(1);
}

// Every caller of a listed function is listed too.
const callers = new Map();
for (const [caller, callees] of calls)
  for (const c of callees) {
    if (!callers.has(c)) callers.set(c, new Set());
    callers.get(c).add(caller);
  }
const todo = [...list];
while (todo.length) {
  for (const f of callers.get(todo.pop()) || []) {
    if (!list.has(f)) {
      list.add(f);
      todo.push(f);
    }
  }
}

// For emcc's list setting (-sASYNCIFY_ONLY=@file), a name a line. emcc reads '.' as its escape for
// a space, and wasm-opt (108) reads '*' as a wildcard and fails on one inside a name, so a name
// with either (a second copy such as "~Machine().1", a "char const*" argument) cannot be listed.
for (const n of imported) list.delete(n);
const names = [...list].sort();
const unlisted = names.filter((n) => /[.*]/.test(n));
if (unlisted.length) {
  console.error('asyncify_list: these functions must be instrumented, but emcc cannot list a name with' +
                ` '.' or '*':\n  ${unlisted.join('\n  ')}`);
  process.exit(1);
}
fs.writeFileSync(out, names.join('\n') + '\n');
console.log(`asyncify_list: ${names.length} of ${defined.length} functions instrumented`);
