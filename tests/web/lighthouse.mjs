// Lighthouse (pinned in package-lock.json) on the served page, as a visitor's first load:
//   node lighthouse.mjs BUILD_WEB [OUT_DIR]
// Desktop: 100 in every category; mobile (Lighthouse's emulated phone, throttled): performance
// at least 95 and 100 in the others. Each line says its target and ok or MISSED; the reports are
// kept in OUT_DIR.
import fs from 'node:fs';
import path from 'node:path';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import {launch, serve} from './lib.mjs';

const [buildWeb, outArg] = process.argv.slice(2);
if (!buildWeb) {
  console.error('usage: node lighthouse.mjs BUILD_WEB [OUT_DIR]');
  process.exit(2);
}
const outDir = path.resolve(outArg || path.join(buildWeb, 'test-out', 'lighthouse'));
fs.mkdirSync(outDir, {recursive: true});
const server = await serve(path.resolve(buildWeb));
const url = `http://127.0.0.1:${server.address().port}/index.html`;
const browser = await launch();
const port = Number(new URL(browser.wsEndpoint()).port);
const categories = ['performance', 'accessibility', 'best-practices', 'seo'];
let missed = 0;
try {
  for (const [form, config, perfTarget] of [['desktop', desktopConfig, 100], ['mobile', undefined, 95]]) {
    const result = await lighthouse(url, {port, output: 'html', logLevel: 'error', onlyCategories: categories}, config);
    fs.writeFileSync(path.join(outDir, `${form}.html`), result.report);
    const lhr = result.lhr;
    for (const c of categories) {
      const score = Math.round((lhr.categories[c].score ?? 0) * 100);
      const target = c === 'performance' ? perfTarget : 100;
      const ok = score >= target;
      if (!ok) missed++;
      console.log(`lighthouse ${form} ${c}: ${score} (target >= ${target}) ${ok ? 'ok' : 'MISSED'}`);
    }
    const a = lhr.audits;
    console.log(`  ${form}: first contentful paint ${a['first-contentful-paint'].displayValue}, largest ` +
                `${a['largest-contentful-paint'].displayValue}, layout shift ${a['cumulative-layout-shift'].displayValue}, ` +
                `blocking ${a['total-blocking-time'].displayValue}`);
    const lcp = a['largest-contentful-paint-element'];
    const item = lcp && lcp.details && lcp.details.items && lcp.details.items[0];
    const node = item && (item.node || (item.items && item.items[0] && item.items[0].node));
    if (node) console.log(`  ${form}: the largest paint is ${node.snippet}`);
    fs.writeFileSync(path.join(outDir, `${form}.json`), JSON.stringify(lhr));
    for (const c of categories)
      for (const ref of lhr.categories[c].auditRefs)
        if (ref.weight > 0 && a[ref.id].score !== null && a[ref.id].score < 1)
          console.log(`  ${form} ${c}: ${ref.id} ${a[ref.id].score} ${a[ref.id].displayValue || ''}`);
  }
} finally {
  await browser.close();
  server.close();
}
console.log(`reports in ${outDir}`);
process.exit(missed ? 1 : 0);
