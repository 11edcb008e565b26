// The search switches as the page's form fields: each with its meaning in a
// user's words, its default and its limits, and the switch it stands for on
// the command line.

export const kSwitches = [
  {id: 'minSectors', letter: 'm', kind: 'integer', label: 'Fewest interior sectors',
    meaning: 'A bubble must hold at least this many sectors besides its entrances.',
    defaultValue: 5, min: 2, max: 65535},
  {id: 'maxSectors', letter: 'x', kind: 'integer', label: 'Most interior sectors',
    meaning: 'A bubble may hold at most this many sectors besides its entrances; larger ones are not grown.',
    defaultValue: 50, min: 1, max: 65535},
  {id: 'maxEntrances', letter: 'e', kind: 'integer', label: 'Most entrances',
    meaning: 'The rest of the map gets in only through the entrances: 1 finds pockets entered through their seed alone.',
    defaultValue: 1, min: 1, max: 50},
  {id: 'entranceMultiplier', letter: 'z', kind: 'number', label: 'Entrance multiplier',
    meaning: 'A bubble with E entrances is kept only when E × this is less than its interior plus one: a larger value asks more interior of every entrance.',
    defaultValue: 2, min: 2, max: 1000, step: 'any'},
  {id: 'maxBubbles', letter: 'r', kind: 'integer', label: 'Most bubbles collected',
    meaning: 'The search stops early when it has found this many bubbles (before duplicates are removed).',
    defaultValue: 1024, min: 1, max: 4294967295},
  {id: 'singleNeighbourMode', letter: 't', kind: 'flag', label: 'Single-neighbour seeding',
    meaning: 'Each seed tries one neighbour inside at a time: faster, finds fewer.', defaultValue: false},
  {id: 'exploredOnly', letter: 'a', kind: 'flag', label: 'Go by the explored flag alone',
    meaning: 'Without it a sector without outgoing warps counts as unknown and stops a bubble growing through it.',
    defaultValue: false},
  {id: 'oneWayEntryMode', letter: 'f', kind: 'flag', label: 'One-way entry (pockets to drop into)',
    meaning: 'A sector with a one-way warp into the bubble stays outside, and only bubbles such a warp enters are kept.',
    defaultValue: false},
  {id: 'preallocationMode', letter: 'g', kind: 'flag', label: 'Allocate bubbles at full size',
    meaning: 'Each bubble\'s lists are allocated at full size at once; the same results.', defaultValue: false},
];

// The defaults, as the options object the worker takes.
export function defaultOptions() {
  const options = {};
  for (const s of kSwitches) options[s.id] = s.defaultValue;
  return options;
}

// The command-line switches of the options that differ from the defaults,
// then the number of sectors: what the tool takes for the same search.
export function switchesOf(options, totalSectors) {
  const switches = [];
  for (const s of kSwitches) {
    const value = options[s.id];
    if (value === s.defaultValue) continue;
    if (s.kind === 'flag') {
      if (value) switches.push(`-${s.letter}`);
    } else {
      switches.push(`-${s.letter}${value}`);
    }
  }
  switches.push(`-n${totalSectors}`);
  return switches;
}
