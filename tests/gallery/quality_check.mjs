// Checks pages of a Modern gallery as the web's own audit tools see them:
// Lighthouse (mobile preset, simulated throttling) for its performance,
// accessibility and best-practices scores, axe-core injected into the page
// for accessibility violations (also with the overlay open), and
// html-validate for the markup. The folder is served by a small static
// server on 127.0.0.1 started here; the browser is the system Chromium.
//
// Usage: node quality_check.mjs MODULES_DIR SITE_DIR PAGE...
//   MODULES_DIR: where package.json of tests/gallery/npm was installed
//   PAGE: a page's path relative to SITE_DIR
// Prints one "SCORE page category value" line per score, "CHECKED ..." per
// check passed and "FAIL ..." per problem. Exit status 0 when nothing
// failed, 1 otherwise, 77 when Chromium cannot start.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {createRequire} from 'node:module';
import {pathToFileURL} from 'node:url';

const [modules, site, ...pages] = process.argv.slice(2);
if (!modules || !site || pages.length === 0) {
  console.error('usage: quality_check.mjs MODULES_DIR SITE_DIR PAGE...');
  process.exit(2);
}
const require = createRequire(path.join(path.resolve(modules), 'package.json'));
const lighthouse = (await import(pathToFileURL(require.resolve('lighthouse')).href)).default;
const puppeteer = require('puppeteer-core');
const {HtmlValidate} = require('html-validate');
const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const MINIMUM = {performance: 0.95, accessibility: 1.0, 'best-practices': 0.95};
let failures = 0;
const fail = (text) => { console.log(`FAIL ${text}`); failures++; };

// A static server of the folder: files only, nothing outside it.
const TYPES = {'.html': 'text/html; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8', '.jpg': 'image/jpeg', '.webp': 'image/webp',
  '.avif': 'image/avif', '.png': 'image/png'};
const root = path.resolve(site);
const server = http.createServer((req, res) => {
  const url = new URL(req.url, 'http://localhost');
  const file = path.resolve(root, '.' + decodeURIComponent(url.pathname));
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404, {'Content-Type': 'text/plain'});
    res.end('not found');
    return;
  }
  res.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
    'Cache-Control': 'max-age=31536000'});
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const base = `http://127.0.0.1:${server.address().port}/`;

let browser;
try {
  browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage']});
} catch (e) {
  console.log(`SKIP Chromium does not start here: ${e.message}`);
  server.close();
  process.exit(77);
}

const validator = new HtmlValidate({extends: ['html-validate:standard']});

async function axeViolations(page) {
  await page.evaluate(axeSource);
  const result = await page.evaluate(async () =>
    JSON.stringify((await window.axe.run(document)).violations.map((v) =>
      `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')})`)));
  return JSON.parse(result);
}

try {
  for (const name of pages) {
    const url = base + name.split('/').map(encodeURIComponent).join('/');
    // Lighthouse in a tab of its own, one run per page. The simulated
    // throttling scales the main-thread time it observes, so on a machine
    // busy with other work the blocking time can come out several times
    // what the page needs: a performance score short of the mark gets one
    // more run, and the better one counts (both are printed).
    let run;
    for (let attempt = 1; attempt <= 2; ++attempt) {
      const tab = await browser.newPage();
      const r = await lighthouse(url, {logLevel: 'error', output: 'json',
        onlyCategories: Object.keys(MINIMUM)}, undefined, tab);
      await tab.close();
      const performance = r.lhr.categories.performance.score;
      if (!run || performance > run.lhr.categories.performance.score) run = r;
      if (performance >= MINIMUM.performance) break;
      console.log(`RETRY ${name}: performance ${performance}, total blocking time ` +
        `${r.lhr.audits['total-blocking-time'].displayValue}, benchmark index ${r.lhr.environment.benchmarkIndex}`);
    }
    for (const [id, minimum] of Object.entries(MINIMUM)) {
      const category = run.lhr.categories[id];
      const score = category.score;
      // The weighted audits that did not pass in full: what the score lost on.
      const lost = category.auditRefs.filter((r) => r.weight > 0 && run.lhr.audits[r.id].score !== null &&
        run.lhr.audits[r.id].score < 1).map((r) => `${r.id}=${run.lhr.audits[r.id].score}`);
      console.log(`SCORE ${name} ${id} ${score}${lost.length ? ` (lost on ${lost.join(', ')})` : ''}`);
      if (score === null || score < minimum) fail(`${name}: ${id} ${score} < ${minimum}`);
    }
    for (const metric of ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
      'cumulative-layout-shift', 'speed-index']) {
      console.log(`METRIC ${name} ${metric} ${run.lhr.audits[metric].displayValue}`);
    }

    // axe-core on the page as loaded, and (on a grid page) with the overlay open.
    const page = await browser.newPage();
    await page.setViewport({width: 412, height: 823, deviceScaleFactor: 2});
    await page.goto(url, {waitUntil: 'load'});
    let violations = await axeViolations(page);
    if (await page.$('a.tile')) {
      await page.click('a.tile');
      await page.waitForSelector('dialog.viewer[open]', {timeout: 5000});
      violations = violations.concat((await axeViolations(page)).map((v) => `with the overlay open: ${v}`));
    }
    for (const v of violations) fail(`${name}: axe: ${v}`);
    if (violations.length === 0) console.log(`CHECKED ${name}: axe-core finds no violation`);
    await page.close();

    // The markup.
    const report = await validator.validateFile(path.join(root, name));
    const messages = report.results.flatMap((r) => r.messages.map((m) =>
      `${m.line}:${m.column} ${m.ruleId}: ${m.message}`));
    for (const m of messages) fail(`${name}: html-validate: ${m}`);
    if (report.valid && messages.length === 0) console.log(`CHECKED ${name}: html-validate finds no error`);
  }
} catch (e) {
  fail(`the check stopped: ${e.stack || e}`);
} finally {
  await browser.close();
  server.close();
}
process.exit(failures ? 1 : 0);
