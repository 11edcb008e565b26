// The search in WebAssembly against the native one on one thread, on the
// generated map of 65,535 sectors (seed 1); and in the page, the time from
// dropping that map to its first bubbles shown, and the whole map's view.
// Prints figures; checks nothing but that both find the same bubbles.
//
//   node web/bench/search.mjs [--runs N] [--switches "-e3"] [--no-page]
//
// Needs the native build (build/default) and the wasm build (build/wasm).

import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve, dirname} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const sourceDir = resolve(here, '..', '..');
const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const runs = Number(option('--runs', '7'));
const switches = option('--switches', '-e3').split(/\s+/).filter(Boolean);
const nativeBuild = resolve(process.env.BUBBLEFINDER_NATIVE_BUILD || join(sourceDir, 'build', 'default'));
const moduleDir = resolve(process.env.BUBBLEFINDER_MODULE_DIR || join(sourceDir, 'build', 'wasm', 'web', 'module'));
const pagePath = resolve(process.env.BUBBLEFINDER_PAGE || join(sourceDir, 'build', 'wasm', 'web', 'bubble-finder.html'));
const work = mkdtempSync(join(tmpdir(), 'bubblefinder-bench-'));
const map = join(work, 'universe-65535.bsf');
const kAll = 4000000;  // room for every bubble, as the benchmarks give it

execFileSync(join(nativeBuild, 'tool', 'bubble-finder-gen'), ['--sectors', '65535', '--seed', '1', '--output', map]);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (seconds) => `${(seconds * 1000).toFixed(1)} ms`;

// Native, one thread: the tool's summary times each phase of the run.
const native = {loading: [], search: [], filter: [], wall: []};
let nativeBubbles = 0;
for (let i = 0; i < runs; ++i) {
  const started = performance.now();
  const summary = execFileSync(join(nativeBuild, 'tool', 'bubble-finder'),
    ['--format', 'summary', '--threads', '1', '--quiet', ...switches, `-r${kAll}`, `-c${map}`], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
  native.wall.push((performance.now() - started) / 1000);
  const [, loading, search, filter] = summary.match(/loading ([\d.]+) s, search ([\d.]+) s, filter ([\d.]+) s/);
  native.loading.push(Number(loading));
  native.search.push(Number(search));
  native.filter.push(Number(filter));
  nativeBubbles = Number(summary.match(/bubbles:\s+([\d,]+)/)[1].replaceAll(',', ''));
}

// WebAssembly in node: one findBubbles call on the file's bytes. Progress
// told at every look at the clock marks the search's start (the first) and
// its end (the last before the call's own last report).
const {openBubbleFinder} = await import(pathToFileURL(join(moduleDir, 'bubblefinder.mjs')).href);
const bf = await openBubbleFinder();
const options = {maxBubbles: kAll};
for (const s of switches) {
  const value = s.slice(2);
  const field = {m: 'minSectors', x: 'maxSectors', e: 'maxEntrances', z: 'entranceMultiplier', r: 'maxBubbles'}[s[1]];
  if (field) options[field] = Number(value);
  else options[{t: 'singleNeighbourMode', a: 'exploredOnly', f: 'oneWayEntryMode', g: 'preallocationMode'}[s[1]]] = true;
}
const wasm = {loading: [], search: [], rest: [], call: []};
let wasmBubbles = 0;
const loaded = bf.mapFromBinarySectorFile(readFileSync(map));
for (let i = 0; i < runs; ++i) {
  const marks = [];
  const started = performance.now();
  const result = bf.search(loaded, options, {onProgress: () => marks.push(performance.now()), progressMilliseconds: 0});
  const ended = performance.now();
  const searchEnd = marks.length > 1 ? marks[marks.length - 2] : ended;
  wasm.loading.push((marks[0] - started) / 1000);
  wasm.search.push((searchEnd - marks[0]) / 1000);
  wasm.rest.push((ended - searchEnd) / 1000);
  wasm.call.push((ended - started) / 1000);
  wasmBubbles = result.bubbles.length;
}
loaded.delete();

console.log(`Map: universe of 65,535 sectors, seed 1; switches ${switches.join(' ')} -r${kAll}; median of ${runs} runs`);
console.log(`bubbles: native ${nativeBubbles}, WebAssembly ${wasmBubbles}${nativeBubbles === wasmBubbles ? '' : '  (DIFFERENT)'}`);
console.log('phase            native (1 thread)   WebAssembly (node)   ratio');
const row = (name, n, w) => console.log(`${name.padEnd(16)} ${ms(n).padStart(17)}   ${ms(w).padStart(18)}   ${(w / n).toFixed(2)}`);
row('loading', median(native.loading), median(wasm.loading));
row('search', median(native.search), median(wasm.search));
row('filter, result', median(native.filter), median(wasm.rest));
row('whole call', median(native.loading) + median(native.search) + median(native.filter), median(wasm.call));
console.log(`(native process wall time, with its start and the JSON-free summary: ${ms(median(native.wall))})`);

if (!args.includes('--no-page')) {
  const {chromium} = await import('playwright-core');
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
  const page = await browser.newPage({viewport: {width: 1400, height: 950}});
  const times = {open: [], search: [], list: [], graph: [], drawing: [], first: [], clickToDrawn: [], whole: []};
  for (let i = 0; i < Math.min(runs, 3); ++i) {
    await page.goto(pathToFileURL(pagePath).href);
    await page.waitForFunction(() => window.bubbleFinderPage && window.bubbleFinderPage.ready);
    for (const [field, value] of Object.entries(options)) {
      if (typeof value === 'boolean') await page.check(`#switch-${field}`);
      else await page.fill(`#switch-${field}`, String(value));
    }
    // Dropping the file: the page reads it as it reads a dropped one.
    await page.setInputFiles('#file', map);
    await page.waitForFunction(() => !document.querySelector('#run').disabled, null, {timeout: 60000});
    const opened = await page.evaluate(() => window.bubbleFinderPage.timings.loaded);
    const clicked = await page.evaluate(() => performance.now());
    await page.click('#run');
    await page.waitForFunction(() => window.bubbleFinderPage.timings.shown, null, {timeout: 120000});
    const t = await page.evaluate(() => window.bubbleFinderPage.timings);
    // The first frame with the bubbles drawn.
    const drawn = await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(performance.now())))));
    times.open.push(opened);
    times.search.push(t.search);
    times.list.push(t.list);
    times.graph.push(t.viewGraph);
    times.drawing.push(t.viewDrawing);
    // The map open, then the search to its bubbles drawn: the time between
    // the two is the user's (and this script's) own.
    times.first.push(opened + t.shown);
    times.clickToDrawn.push(drawn - clicked);
    // The whole map, on request.
    const wholeStarted = await page.evaluate(() => performance.now());
    await page.check('input[name="scope"][value="all"]');
    const wholeDrawn = await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(performance.now())))));
    times.whole.push(wholeDrawn - wholeStarted);
  }
  const frames = await page.evaluate(() => new Promise((resolve) => {
    // Frames a second while the whole map's layout runs.
    let count = 0;
    const start = performance.now();
    const tick = () => {
      ++count;
      if (performance.now() - start < 2000) requestAnimationFrame(tick);
      else resolve(count / ((performance.now() - start) / 1000));
    };
    requestAnimationFrame(tick);
  }));
  const status = await page.textContent('#view-status');
  await browser.close();
  const msOf = (v) => `${Math.round(median(v))} ms`;
  console.log(`page (headless Chromium, software WebGL), median of ${times.open.length}:`);
  console.log(`  dropped to map open:            ${msOf(times.open)}`);
  console.log(`  search in the worker:           ${msOf(times.search)}`);
  console.log(`  the list, the view's graph, its first drawing: ${msOf(times.list)}, ${msOf(times.graph)}, ${msOf(times.drawing)}`);
  console.log(`  dropped to first bubbles drawn: ${msOf(times.first)} (the map open, then the search to the first frame with its bubbles)`);
  console.log(`  (seen from outside the page, click to drawn, with the layout already moving: ${msOf(times.clickToDrawn)})`);
  console.log(`  whole map, built and drawn:     ${msOf(times.whole)}; then ${frames.toFixed(0)} frames a second while its layout runs`);
  console.log(`  view: ${status}`);
}
rmSync(work, {recursive: true, force: true});
