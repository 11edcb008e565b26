// The page in Debian's Chromium, headless, opened from file://: the sample's
// bubbles are the native tool's, a long search stops as the space bar stops
// it, a bubble clicked in the list is selected and flown to, a sector is
// hovered and found, the JSON export is the tool's, and a page written by bubble-finder
// --format html shows its result. Every test fails on a console error or a
// request that leaves the page. Screenshots go to $BUBBLEFINDER_ARTEFACTS.
//
// Environment: BUBBLEFINDER_PAGE (the built page), BUBBLEFINDER_NATIVE_BUILD
// (the native build with tool/bubble-finder), BUBBLEFINDER_ARTEFACTS.

import {test, describe, before, after, beforeEach, afterEach} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdirSync, readFileSync} from 'node:fs';
import {join, resolve, dirname} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {chromium} from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const sourceDir = resolve(here, '..', '..', '..');
const pagePath = resolve(process.env.BUBBLEFINDER_PAGE || join(sourceDir, 'build', 'wasm', 'web', 'bubble-finder.html'));
const nativeBuild = resolve(process.env.BUBBLEFINDER_NATIVE_BUILD || join(sourceDir, 'build', 'default'));
const artefacts = resolve(process.env.BUBBLEFINDER_ARTEFACTS || join(sourceDir, 'build', 'wasm', 'web', 'artefacts'));
const tool = join(nativeBuild, 'tool', 'bubble-finder');
const sample = join(sourceDir, 'data', 'sample-1000.bsf');
mkdirSync(artefacts, {recursive: true});

// Chromium refuses to run as root without --no-sandbox; the rest keeps it
// from reaching out on its own (updates, sync, first-run pages).
const launchArgs = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])];

let browser;
let context;
let page;
let problems;

before(async () => {
  browser = await chromium.launch({executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args: launchArgs});
});
after(async () => {
  await browser.close();
});

// Only the page itself and what it makes (blob: workers, data: images) may load.
const isInside = (url) => /^(file|blob|data|about):/.test(url);

beforeEach(async () => {
  problems = [];
  context = await browser.newContext({viewport: {width: 1400, height: 950}, acceptDownloads: true});
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (isInside(url)) return route.continue();
    problems.push(`request outside the page: ${url}`);
    return route.abort();
  });
  page = await context.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('request', (request) => {
    if (!isInside(request.url())) problems.push(`request outside the page: ${request.url()}`);
  });
});
afterEach(async () => {
  await context.close();
  assert.deepEqual(problems, []);
});

function nativeJson(args) {
  try {
    return JSON.parse(execFileSync(tool, ['--format', 'json', '--threads', '1', '--quiet', ...args],
      {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']}));
  } catch (error) {
    if (error.status === 3) return JSON.parse(error.stdout);
    throw error;
  }
}

async function openPage(url = pathToFileURL(pagePath).href) {
  await page.goto(url);
  await page.waitForFunction(() => window.bubbleFinderPage && window.bubbleFinderPage.ready);
}

async function setSwitch(id, value) {
  await page.fill(`#switch-${id}`, String(value));
}

async function openSampleAndSearch(switches) {
  await page.click('#sample');
  await page.waitForFunction(() => window.bubbleFinderPage.state.map && !document.querySelector('#run').disabled);
  for (const [id, value] of Object.entries(switches)) await setSwitch(id, value);
  await page.waitForFunction(() => !document.querySelector('#run').disabled);
  await page.click('#run');
  await page.waitForFunction(() => window.bubbleFinderPage.state.result && !window.bubbleFinderPage.state.searching);
}

// The bubble list as shown: seed, size, entrances, interior, entered at.
async function listRows() {
  return page.$$eval('#list tbody tr', (rows) => rows.map((row) => [...row.cells].slice(1).map((c) => c.textContent)));
}

function rowsOf(json) {
  return json.bubbles.map((b) => [String(b.seed), String(b.sectors.length), String(b.entranceCount),
    String(b.interior), b.entrances.join(', ')]);
}

describe('the page', () => {
  test("shows the sample's bubbles as the tool finds them, sorts them and exports its JSON", async () => {
    await openPage();
    await page.screenshot({path: join(artefacts, '1-opened.png')});
    await openSampleAndSearch({minSectors: 6, maxEntrances: 2});
    const native = nativeJson(['-m6', '-e2', `-c${sample}`]);
    assert.deepEqual(await listRows(), rowsOf(native));
    assert.match(await page.textContent('#completeness'), /^11 bubbles; the search was complete, all 1,000 seeds/);
    await page.waitForTimeout(1500);
    await page.screenshot({path: join(artefacts, '2-sample-result.png')});

    await page.click('#list th button[data-key="interior"]');
    await page.click('#list th button[data-key="interior"]');
    const interiors = (await listRows()).map((r) => Number(r[3]));
    assert.deepEqual(interiors, [...interiors].sort((a, b) => b - a));
    assert.equal(await page.getAttribute('#list th:nth-child(5)', 'aria-sort'), 'descending');

    await page.fill('#filter', '888');
    assert.deepEqual((await listRows()).map((r) => r[0]), ['215']);
    await page.fill('#filter', '');

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#export-json')]);
    const exported = JSON.parse(readFileSync(await download.path(), 'utf8'));
    const {switches: _mine, ...mine} = exported;
    const {switches: _theirs, ...theirs} = native;
    assert.deepEqual(mine, theirs);
    const [csv] = await Promise.all([page.waitForEvent('download'), page.click('#export-csv')]);
    const csvText = readFileSync(await csv.path(), 'utf8');
    assert.equal(csvText, execFileSync(tool, ['--format', 'csv', '--quiet', '-m6', '-e2', `-c${sample}`], {encoding: 'utf8'}));
    const [png] = await Promise.all([page.waitForEvent('download'), page.click('#export-png')]);
    assert.deepEqual([...readFileSync(await png.path()).subarray(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
  });

  test('a bubble clicked in the list is selected and the view flies to it; a sector is found', async () => {
    await openPage();
    await openSampleAndSearch({minSectors: 6, maxEntrances: 2});
    await page.waitForTimeout(500);
    const before = await page.evaluate(() => ({...window.bubbleFinderPage.view.renderer.getCamera().getState()}));
    await page.click('#list tbody tr:nth-child(5)');
    await page.waitForTimeout(700);
    assert.equal(await page.getAttribute('#list tbody tr:nth-child(5)', 'aria-selected'), 'true');
    assert.equal(await page.evaluate(() => window.bubbleFinderPage.selected), 4);
    const view = await page.evaluate(() => {
      const v = window.bubbleFinderPage.view;
      return {camera: {...v.renderer.getCamera().getState()}, lit: [...v.highlighted]};
    });
    assert.ok(view.camera.ratio < before.ratio, 'the view zooms in on the bubble');
    for (const s of [558, 688, 725, 962]) assert.ok(view.lit.includes(s), `sector ${s} highlighted`);
    assert.match(await page.textContent('#hover'), /^Bubble 5: 22 sectors, 20 inside, entered at 558, 962/);
    await page.locator('#graph').screenshot({path: join(artefacts, '3-bubble-selected.png')});

    // Hovering a sector tells its number, its warps and its bubbles.
    const at = await page.evaluate(() => {
      const v = window.bubbleFinderPage.view;
      v.stopLayout();
      v.renderer.refresh();
      const {x, y} = v.graph.getNodeAttributes('558');
      return v.renderer.graphToViewport({x, y});
    });
    const box = await page.locator('#graph').boundingBox();
    await page.mouse.move(box.x + at.x, box.y + at.y);
    await page.waitForFunction(() => document.querySelector('#hover').textContent.startsWith('Sector 558'));
    assert.match(await page.textContent('#hover'), /^Sector 558: warps to [\d, ]+(\(one-way to [\d, ]+\))?; warps from [\d, ]+; in bubble 5; an entrance$/);

    await page.fill('#find-sector', '888');
    await page.press('#find-sector', 'Enter');
    assert.equal(await page.evaluate(() => window.bubbleFinderPage.found), 888);
    assert.match(await page.textContent('#hover'), /^Sector 888: warps to .*; in bubble 2; an entrance$/);
    await page.fill('#find-sector', '5000');
    await page.click('#find-go');
    assert.match(await page.textContent('#view-status'), /^No sector 5000: the map has sectors 1 to 1,000/);
  });

  test('a long search stops as the space bar stops it, cut short at its last seed', async () => {
    await openPage();
    await page.selectOption('#gen-kind', 'roads');
    await page.fill('#gen-sectors', '65535');
    await page.click('#gen-go');
    await page.waitForFunction(() => window.bubbleFinderPage.state.map && window.bubbleFinderPage.state.map.sectors === 65535);
    await setSwitch('minSectors', 2);
    await setSwitch('maxSectors', 1000);
    await setSwitch('maxEntrances', 50);
    await setSwitch('maxBubbles', 1000000);
    await page.waitForFunction(() => !document.querySelector('#run').disabled);
    await page.click('#run');
    await page.waitForFunction(() => Number(document.querySelector('#progress').value) > 0);
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.bubbleFinderPage.state.result && !window.bubbleFinderPage.state.searching, null, {timeout: 60000});
    const result = await page.evaluate(() => {
      const r = window.bubbleFinderPage.state.result;
      return {complete: r.complete, stoppedBy: r.stoppedBy, lastSeed: r.lastSeed, seeds: r.bubbles.map((b) => b.sectors[0])};
    });
    assert.equal(result.complete, false);
    assert.equal(result.stoppedBy, 'key');
    assert.ok(result.lastSeed >= 1 && result.lastSeed < 65535);
    assert.ok(result.seeds.every((s) => s <= result.lastSeed));
    assert.match(await page.textContent('#completeness'),
      new RegExp(`the search stopped at seed ${result.lastSeed.toLocaleString('en')} of 65,535: it was stopped \\(the space bar\\); the result is not complete`));
    await page.screenshot({path: join(artefacts, '4-stopped.png')});
  });

  test("a switch the library would refuse shows the library's message before any search", async () => {
    await openPage();
    await page.click('#sample');
    await page.waitForFunction(() => !document.querySelector('#run').disabled);
    const cases = [
      ['maxEntrances', '0', 'ERROR: Invalid maximum number of entrances: 0'],
      ['entranceMultiplier', '1.5', 'ERROR: Invalid entrance multiplier: 1.5'],
      ['maxSectors', '2000', 'ERROR: Invalid maximum number of sectors: 2000'],
      ['minSectors', '60', 'ERROR: Invalid maximum number of entrances: 1'],
    ];
    for (const [id, value, message] of cases) {
      const old = await page.inputValue(`#switch-${id}`);
      await setSwitch(id, value);
      await page.waitForFunction((m) => document.querySelector('#switch-message').textContent === m, message);
      assert.equal(await page.isDisabled('#run'), true);
      await setSwitch(id, old);
      await page.waitForFunction(() => document.querySelector('#switch-message').textContent === '');
    }
  });

  test('files that are not maps are refused with a clear message; edge lists open', async () => {
    await openPage();
    const files = [
      {name: 'photo.png', buffer: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 0, 0, 0]), message: /^photo\.png is not a map: not a binary sector file/},
      {name: 'notes.txt', buffer: Buffer.from('hello world, this is text\n'), message: /^notes\.txt is not a map the page can read: notes\.txt:1: expected two sectors/},
      {name: 'pocket.edges', buffer: readFileSync(join(sourceDir, 'docs', 'pocket.edges')), message: /^pocket\.edges: an edge list, each line one warp, 16 sectors and \d+ warps\.$/},
      {name: 'roads.edgelist', buffer: Buffer.from("0 1 {'weight': 1}\n1 2 {}\n2 0 {}\n"), message: /^roads\.edgelist: networkx's edge list, each line a link both ways; its 3 nodes numbered as sectors 1 to 3 in order of first sight, 3 sectors and 6 warps\.$/},
    ];
    for (const file of files) {
      await page.setInputFiles('#file', {name: file.name, mimeType: 'application/octet-stream', buffer: file.buffer});
      await page.waitForFunction(() => !/^Opening/.test(document.querySelector('#map-status').textContent) &&
        document.querySelector('#map-status').textContent !== 'No map open yet.');
      assert.match(await page.textContent('#map-status'), file.message);
      await page.evaluate(() => { document.querySelector('#map-status').textContent = 'No map open yet.'; });
    }
  });

  test('the controls are reached with the keyboard, and every field has a label', async () => {
    await openPage();
    const unlabelled = await page.$$eval('input, select', (fields) => fields
      .filter((f) => f.type !== 'file' && !f.labels.length && !f.closest('label'))
      .map((f) => f.id || f.name));
    assert.deepEqual(unlabelled, []);
    await page.focus('#sample');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.querySelector('#run').disabled);
    await page.focus('#run');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.bubbleFinderPage.state.result);
    await page.focus('#list tbody tr:first-child');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => window.bubbleFinderPage.selected), 1);
  });

  test('the page lets nothing leave it: its policy blocks a request', async () => {
    await openPage();
    const outcome = await page.evaluate(async () => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
      let fetched;
      try {
        await fetch('https://example.com/');
        fetched = 'fetched';
      } catch {
        fetched = 'blocked';
      }
      await new Promise((r) => setTimeout(r, 100));
      return {fetched, violations};
    });
    assert.deepEqual(outcome, {fetched: 'blocked', violations: ['connect-src']});
    // The refusal is the one console error this test expects.
    problems = problems.filter((p) => !/Content Security Policy|Failed to fetch/.test(p));
  });
});

describe('bubble-finder --format html', () => {
  test('writes one file that opens from file:// and shows the result on its map', async () => {
    const file = join(artefacts, 'sample-result.html');
    execFileSync(tool, ['--format', 'html', '--quiet', '--output', file, '-m6', '-e2', `-c${sample}`]);
    await openPage(pathToFileURL(file).href);
    await page.waitForFunction(() => window.bubbleFinderPage.state.result);
    const native = nativeJson(['-m6', '-e2', `-c${sample}`]);
    assert.deepEqual(await listRows(), rowsOf(native));
    assert.match(await page.textContent('#map-status'), /^The result of bubble-finder -m6 -e2 -c.*sample-1000\.bsf: 1,000 sectors/);
    assert.equal(await page.isDisabled('#run'), true);
    await page.click('#list tbody tr:nth-child(2)');
    await page.waitForTimeout(1500);
    await page.screenshot({path: join(artefacts, '5-tool-html.png')});
  });
});
