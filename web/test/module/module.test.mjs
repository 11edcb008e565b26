// The WebAssembly module against the native tool: the same bubbles, in the
// same order, with the same entrances and the same completeness, on the
// sample map and on generated maps of every kind, from every source; the
// library's messages as errors; a search stopped at a seed.
//
// Environment: BUBBLEFINDER_MODULE_DIR (the built module), BUBBLEFINDER_NATIVE_BUILD
// (the native build with tool/bubble-finder and tool/bubble-finder-gen).

import {test, describe, before} from 'node:test';
import assert from 'node:assert/strict';
import {mkdtempSync, readFileSync, writeFileSync, rmSync} from 'node:fs';
import {execFileSync} from 'node:child_process';
import {tmpdir} from 'node:os';
import {join, resolve, dirname} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const sourceDir = resolve(here, '..', '..', '..');
const moduleDir = resolve(process.env.BUBBLEFINDER_MODULE_DIR || join(sourceDir, 'build', 'wasm', 'web', 'module'));
const nativeBuild = resolve(process.env.BUBBLEFINDER_NATIVE_BUILD || join(sourceDir, 'build', 'default'));
const tool = join(nativeBuild, 'tool', 'bubble-finder');
const generator = join(nativeBuild, 'tool', 'bubble-finder-gen');
const sample = join(sourceDir, 'data', 'sample-1000.bsf');
const work = mkdtempSync(join(tmpdir(), 'bubblefinder-module-'));
process.on('exit', () => rmSync(work, {recursive: true, force: true}));

let api;
before(async () => {
  const {openBubbleFinder} = await import(pathToFileURL(join(moduleDir, 'bubblefinder.mjs')).href);
  api = await openBubbleFinder();
});

// The native tool's JSON for the switches, searched on one thread as a host's
// call would; a search cut short exits with 3 and still writes its JSON.
function nativeJson(args) {
  try {
    return JSON.parse(execFileSync(tool, ['--format', 'json', '--threads', '1', '--quiet', ...args], {encoding: 'utf8', maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore']}));
  } catch (error) {
    if (error.status === 3) return JSON.parse(error.stdout);
    throw error;
  }
}

const kDefaults = {minSectors: 5, maxSectors: 50, maxEntrances: 1, entranceMultiplier: 2, maxBubbles: 1024,
  singleNeighbourMode: false, exploredOnly: false, oneWayEntryMode: false, preallocationMode: false};
const kLetters = {minSectors: 'm', maxSectors: 'x', maxEntrances: 'e', entranceMultiplier: 'z', maxBubbles: 'r',
  singleNeighbourMode: 't', exploredOnly: 'a', oneWayEntryMode: 'f', preallocationMode: 'g'};

function switchesOf(options) {
  return Object.entries(options).map(([k, v]) => (typeof v === 'boolean' ? `-${kLetters[k]}` : `-${kLetters[k]}${v}`));
}

function assertSameResult(mine, native) {
  assert.equal(mine.complete, native.complete, 'complete');
  if (!native.complete) {
    assert.equal(mine.stoppedBy, native.stoppedBy);
    assert.equal(mine.lastSeed, native.lastSeed);
  }
  assert.equal(mine.seeds, native.seeds, 'seeds');
  assert.equal(mine.bubbles.length, native.bubbles.length, 'number of bubbles');
  mine.bubbles.forEach((b, i) => {
    const n = native.bubbles[i];
    assert.deepEqual({interior: b.interior, sectors: [...b.sectors], entranceCount: b.entrances.length},
      {interior: n.interior, sectors: n.sectors, entranceCount: n.entranceCount}, `bubble ${i + 1}`);
    // The module gives the entrances the library kept; the tool works them
    // out from the map, which misses an entrance that no warp from outside
    // enters: each of the tool's is one of the module's.
    for (const e of n.entrances) assert.ok(b.entrances.includes(e), `bubble ${i + 1}: entrance ${e}`);
  });
  for (const key of Object.keys(kDefaults)) {
    assert.equal(mine.settings[key], native.settings[key], `setting ${key}`);
  }
}

function searchFile(path, options) {
  const map = api.mapFromBinarySectorFile(readFileSync(path));
  try {
    return api.search(map, {...kDefaults, ...options});
  } finally {
    map.delete();
  }
}

const kOptionSets = [
  {},
  {minSectors: 6, maxEntrances: 2},
  {minSectors: 3, maxEntrances: 3, maxSectors: 30},
  {singleNeighbourMode: true, maxEntrances: 2},
  {oneWayEntryMode: true, maxEntrances: 2, minSectors: 3},
  {exploredOnly: true, minSectors: 4},
  {preallocationMode: true, maxEntrances: 2, entranceMultiplier: 2.5},
  {minSectors: 2, maxBubbles: 5},
];

describe('the sample map', () => {
  for (const options of kOptionSets) {
    test(`finds the tool's bubbles with ${switchesOf(options).join(' ') || 'the defaults'}`, () => {
      assertSameResult(searchFile(sample, options), nativeJson([...switchesOf(options), `-c${sample}`]));
    });
  }
});

describe('generated maps', () => {
  const maps = [
    {kind: 'universe', sectors: 3000, seed: 7},
    {kind: 'universe', sectors: 20000, seed: 3},
    {kind: 'roads', sectors: 5000, seed: 11},
  ];
  for (const m of maps) {
    const file = join(work, `${m.kind}-${m.sectors}-${m.seed}.bsf`);
    for (const options of [kOptionSets[1], kOptionSets[2], kOptionSets[4]]) {
      test(`${m.kind}, ${m.sectors} sectors, seed ${m.seed}, ${switchesOf(options).join(' ')}`, () => {
        execFileSync(generator, ['--kind', m.kind, '--sectors', String(m.sectors), '--seed', String(m.seed), '--output', file]);
        assertSameResult(searchFile(file, options), nativeJson([...switchesOf(options), `-c${file}`]));
      });
    }
    test(`${m.kind}, ${m.sectors} sectors, seed ${m.seed}: the module's generator makes the tool's map`, () => {
      execFileSync(generator, ['--kind', m.kind, '--sectors', String(m.sectors), '--seed', String(m.seed), '--output', file]);
      const generated = api.generateMap(m.kind, m.sectors, m.seed);
      const loaded = api.mapFromBinarySectorFile(readFileSync(file));
      try {
        assert.deepEqual(generated.warps(), loaded.warps());
      } finally {
        generated.delete();
        loaded.delete();
      }
    });
  }
});

describe('maps from warps, links and plot data', () => {
  test("an edge list's warps give the tool's bubbles", () => {
    const edges = join(sourceDir, 'docs', 'pocket.edges');
    const pairs = [];
    for (const line of readFileSync(edges, 'utf8').split('\n')) {
      const words = line.replace(/#.*/, '').trim().split(/\s+/).filter(Boolean);
      if (words.length === 2) pairs.push(Number(words[0]), Number(words[1]));
    }
    const sectors = Math.max(...pairs);
    const map = api.mapFromWarps(sectors, new Uint16Array(pairs));
    const options = {minSectors: 3, maxSectors: 6};
    assertSameResult(api.search(map, {...kDefaults, ...options}), nativeJson([...switchesOf(options), '--edges', edges]));
    map.delete();
  });

  test("two-way links are the edge list's warps both ways", () => {
    const file = join(work, 'roads.bsf');
    execFileSync(generator, ['--kind', 'roads', '--sectors', '4000', '--seed', '5', '--output', file]);
    const full = api.mapFromBinarySectorFile(readFileSync(file));
    const warps = full.warps();
    const links = [];
    const lines = [];
    for (let i = 0; i < warps.length; i += 2) {
      lines.push(`${warps[i]} ${warps[i + 1]}`);
      if (warps[i] < warps[i + 1]) links.push(warps[i], warps[i + 1]);
    }
    const edges = join(work, 'roads.edges');
    writeFileSync(edges, `${lines.join('\n')}\n`);
    const map = api.mapFromTwoWayLinks(4000, new Uint16Array(links));
    const options = {minSectors: 3, maxEntrances: 2};
    assertSameResult(api.search(map, {...kDefaults, ...options}), nativeJson([...switchesOf(options), '-n4000', '--edges', edges]));
    map.delete();
    full.delete();
  });

  test("plot data gives the tool's bubbles", () => {
    const plot = join(work, 'ring.plot');
    // A ring 1..12 both ways, and a pocket 13..16 behind sector 5.
    const courses = [];
    for (let s = 1; s <= 12; ++s) {
      const t = (s % 12) + 1;
      courses.push(`FM ${s}\nTO ${t}\n${s} > ${t}\n`, `FM ${t}\nTO ${s}\n${t} > ${s}\n`);
    }
    courses.push('FM 5\nTO 5\n5 > 13 > 14 > 16 > 15 > 13 > 5\n', 'FM 13\nTO 16\n13 > 15 > 16 > 14 > 13\n');
    writeFileSync(plot, courses.join(''));
    const map = api.mapFromPlotData(readFileSync(plot), 16);
    const options = {minSectors: 3, maxSectors: 6};
    assertSameResult(api.search(map, {...kDefaults, ...options}), nativeJson([...switchesOf(options), '-n16', `-w${plot}`]));
    map.delete();
  });
});

describe("the library's messages", () => {
  const cases = [
    {name: 'a file that is no sector file', load: () => api.mapFromBinarySectorFile(new Uint8Array(100).fill(7)),
      message: 'ERROR: Specified binary file is not valid'},
    {name: 'a warp beyond the sectors', load: () => api.mapFromWarps(10, new Uint16Array([1, 11])),
      message: 'ERROR: Exceeds number of sectors (10)'},
    {name: 'a seventh warp of one sector', load: () => api.mapFromWarps(10, new Uint16Array([1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 1, 7, 1, 8])),
      message: 'ERROR: More than 6 warps for a given sector were found: sector 1 has 7'},
    {name: 'malformed plot data', load: () => api.mapFromPlotData(new TextEncoder().encode('FM 1\nTO 3\n1 > (2 > 3\n'), 10),
      message: 'ERROR: Malformed plot data'},
  ];
  for (const c of cases) {
    test(c.name, () => assert.throws(c.load, {message: c.message}));
  }

  const optionCases = [
    {options: {maxEntrances: 0}, message: 'ERROR: Invalid maximum number of entrances: 0'},
    {options: {maxEntrances: 51}, message: 'ERROR: Invalid maximum number of entrances: 51'},
    {options: {entranceMultiplier: 1.5}, message: 'ERROR: Invalid entrance multiplier: 1.5'},
    {options: {minSectors: 60}, message: 'ERROR: Invalid maximum number of entrances: 1'},
    {options: {minSectors: 1}, message: 'ERROR: Invalid minimum number of sectors: 1'},
    {options: {maxSectors: 2000}, message: 'ERROR: Invalid maximum number of sectors: 2000'},
    {options: {maxBubbles: 0}, message: 'ERROR: Invalid maximum number of bubbles: 0'},
  ];
  for (const c of optionCases) {
    test(`options ${JSON.stringify(c.options)}`, () => {
      const options = {...kDefaults, ...c.options};
      assert.equal(api.checkOptions(options, 1000), c.message);
      const map = api.mapFromBinarySectorFile(readFileSync(sample));
      assert.throws(() => api.search(map, options), {message: c.message});
      map.delete();
    });
  }
  test('good options pass the check', () => assert.equal(api.checkOptions(kDefaults, 1000), ''));
});

describe('progress and stop', () => {
  test('progress counts the seeds up to the last, and the bubbles found', () => {
    const seen = [];
    const map = api.mapFromBinarySectorFile(readFileSync(sample));
    const result = api.search(map, {...kDefaults, minSectors: 6, maxEntrances: 2}, {
      onProgress: (seed, seeds, bubbles) => seen.push([seed, seeds, bubbles]),
      progressMilliseconds: 0,
    });
    map.delete();
    assert.ok(seen.length >= 2, `told ${seen.length} times`);
    for (let i = 1; i < seen.length; ++i) {
      assert.ok(seen[i][0] >= seen[i - 1][0] && seen[i][2] >= seen[i - 1][2]);
    }
    assert.deepEqual(seen.at(-1).slice(0, 2), [1000, 1000]);
    assert.ok(seen.at(-1)[2] >= result.bubbles.length);
  });

  test('a stop at a seed cuts the search short there, as the space bar does', () => {
    const map = api.generateMap('universe', 20000, 3);
    const options = {...kDefaults, minSectors: 3, maxEntrances: 3, maxSectors: 30, maxBubbles: 100000};
    const whole = api.search(map, options);
    // The library looks for a stop about once a millisecond, so the search
    // stops at the first look from seed 2,000 on.
    const cut = api.search(map, options, {shouldStop: (seed) => seed > 2000, progressMilliseconds: 0});
    map.delete();
    assert.equal(cut.complete, false);
    assert.equal(cut.stoppedBy, 'key');
    assert.ok(cut.lastSeed >= 2000 && cut.lastSeed < 20000, `stopped at ${cut.lastSeed}`);
    assert.ok(cut.bubbles.length < whole.bubbles.length);
    for (const b of cut.bubbles) assert.ok(b.sectors[0] <= cut.lastSeed);
  });
});
