// The texts the page reads and writes: edge lists in, and the result out in
// the command-line tool's JSON and CSV, byte for byte as the tool writes them
// (tool/formats/json_format.cc, tool/formats/csv_format.cc).

export const kMaxSector = 65535;
export const kMaxWarps = 6;

// An edge list: the tool's own ("from to" per line, one warp each, "#"
// comments) or networkx's write_edgelist output ("u v {'weight': 1}" or
// "u v" per line, one edge each, "#" comments). Node labels that are not
// all sector numbers 1..65,535 are numbered as sectors in order of first
// sight. Returns {pairs, networkx, renumbered, labels, problems, sectors}:
// pairs the [from, to] sector numbers, networkx whether any line carried a
// data dictionary, labels the node label of each sector when renumbered.
export function parseEdgeList(text) {
  const problems = [];
  const rawPairs = [];
  let networkx = false;
  const lines = text.replace(/^\uFEFF/, '').split('\n');
  lines.forEach((raw, index) => {
    let line = raw.endsWith('\r') ? raw.slice(0, -1) : raw;
    const hash = line.indexOf('#');
    if (hash >= 0) line = line.slice(0, hash);
    const brace = line.indexOf('{');
    if (brace >= 0) {
      if (!line.trimEnd().endsWith('}')) {
        problems.push({line: index + 1, problem: 'a data dictionary without its closing }'});
        return;
      }
      networkx = true;
      line = line.slice(0, brace);
    }
    const words = line.trim().split(/[ \t]+/).filter((w) => w.length > 0);
    if (words.length === 0) return;
    if (words.length !== 2) {
      problems.push({line: index + 1, problem: `expected two sectors "from to", found ${words.length} words`});
      return;
    }
    rawPairs.push(words);
  });
  const numeric = (w) => /^[0-9]+$/.test(w) && Number(w) >= 1 && Number(w) <= kMaxSector;
  const allSectors = rawPairs.every(([a, b]) => numeric(a) && numeric(b));
  let labels = null;
  const pairs = [];
  if (allSectors) {
    for (const [a, b] of rawPairs) pairs.push([Number(a), Number(b)]);
  } else {
    const number = new Map();
    labels = [''];
    const sectorOf = (label) => {
      let s = number.get(label);
      if (s === undefined) {
        s = labels.length;
        number.set(label, s);
        labels.push(label);
      }
      return s;
    };
    for (const [a, b] of rawPairs) pairs.push([sectorOf(a), sectorOf(b)]);
    if (labels.length - 1 > kMaxSector) {
      problems.push({line: 0, problem: `${labels.length - 1} nodes, more than the ${kMaxSector} sectors a map can hold`});
    }
  }
  let sectors = 0;
  for (const [a, b] of pairs) sectors = Math.max(sectors, a, b);
  return {pairs, networkx, renumbered: labels !== null, labels, problems, sectors};
}

// The warps of an edge list's pairs, both ways when `twoWay`, each repeated
// warp once; a sector with a seventh target is a problem.
export function warpsOf(pairs, twoWay, sectors) {
  const targets = Array.from({length: sectors + 1}, () => []);
  const problems = [];
  const add = (from, to) => {
    const list = targets[from];
    if (list.includes(to)) return;
    if (list.length === kMaxWarps) {
      if (problems.length < 10) problems.push(`sector ${from} has more than ${kMaxWarps} warps (a seventh to ${to})`);
      return;
    }
    list.push(to);
  };
  for (const [a, b] of pairs) {
    add(a, b);
    if (twoWay) add(b, a);
  }
  return {targets, problems};
}

// The float as the shortest decimal that reads back as it, written the way
// the tool's JSON writes a double: 2.0, 2.5, 1000.0.
export function floatText(value) {
  const f = Math.fround(value);
  let digits = String(f);
  for (let p = 1; p <= 9; ++p) {
    const candidate = Number(f.toPrecision(p));
    if (Math.fround(candidate) === f) {
      digits = String(candidate);
      break;
    }
  }
  return /[.e]/.test(digits) ? digits : `${digits}.0`;
}

function settingsText(s) {
  return `{"minSectors":${s.minSectors},"maxSectors":${s.maxSectors},"totalSectors":${s.totalSectors},` +
    `"maxEntrances":${s.maxEntrances},"entranceMultiplier":${floatText(s.entranceMultiplier)},` +
    `"maxBubbles":${s.maxBubbles},"singleNeighbourMode":${!!s.singleNeighbourMode},` +
    `"exploredOnly":${!!s.exploredOnly},"oneWayEntryMode":${!!s.oneWayEntryMode},` +
    `"preallocationMode":${!!s.preallocationMode}}`;
}

const list = (numbers) => `[${numbers.join(',')}]`;

// The result as `bubble-finder --format json` writes it. `result` holds
// settings, complete, stoppedBy ("key" or "maxBubbles"), lastSeed, seeds
// and bubbles ({interior, sectors, entrances}); `switches` the switches the
// same run takes on the command line.
export function formatJson(result, switches) {
  let out = '{\n';
  out += `  "switches": [${switches.map((s) => JSON.stringify(s)).join(',')}],\n`;
  out += `  "settings": ${settingsText(result.settings)},\n`;
  out += `  "complete": ${result.complete},\n`;
  if (!result.complete) {
    out += `  "stoppedBy": "${result.stoppedBy}",\n`;
    out += `  "lastSeed": ${result.lastSeed},\n`;
  }
  out += `  "seeds": ${result.seeds},\n  "total": ${result.bubbles.length},\n  "bubbles": [`;
  result.bubbles.forEach((b, i) => {
    out += (i === 0 ? '\n    ' : ',\n    ') +
      `{"number":${i + 1},"interior":${b.interior},"entranceCount":${b.sectors.length - b.interior},` +
      `"seed":${b.sectors.length ? b.sectors[0] : 'null'},"entrances":${list(b.entrances)},"sectors":${list(b.sectors)}}`;
  });
  return out + (result.bubbles.length === 0 ? ']\n}\n' : '\n  ]\n}\n');
}

// The result as `bubble-finder --format csv` writes it.
export function formatCsv(result) {
  let out = 'number,interior,entrance_sectors,seed,sectors\r\n';
  result.bubbles.forEach((b, i) => {
    out += `${i + 1},${b.interior},${b.entrances.join(' ')},${b.sectors.length ? b.sectors[0] : ''},${b.sectors.join(' ')}\r\n`;
  });
  return out;
}
