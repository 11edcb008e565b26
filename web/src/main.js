// The page: opening a map, the switches, the search, the bubble list, the
// map view and the exports, each wired to its part of the page here.

import {parseEdgeList, warpsOf, formatJson, formatCsv} from './formats.js';
import {kSwitches, defaultOptions, switchesOf} from './switches.js';
import {SearchClient} from './search-client.js';
import {MapView} from './map-view.js';
import {BubbleList} from './bubble-list.js';

/* global __SAMPLE_MAP__ */
const $ = (id) => document.getElementById(id);
const grouped = (n) => n.toLocaleString('en');

const state = {
  map: null,         // {sectors, targets, sources, name}
  result: null,      // the last search's result
  options: defaultOptions(),
  optionsMessage: '',
  searching: false,
  droppedAt: 0,      // when the map was opened, for the time to the first bubbles
  fromTool: false,   // the page holds a result written by bubble-finder --format html
};
// What the tests and the benchmark read.
window.bubbleFinderPage = {state, timings: {}};

const client = new SearchClient();
const list = new BubbleList($('list'), {onSelect: selectBubble});
const view = new MapView($('graph'), {
  onHover: showHover,
  onSectorClick: (s) => {
    const holders = view.memberOf.get(s);
    if (holders) selectBubble(holders[0]);
  },
  onStatus: (text) => { $('view-status').textContent = text; },
});

// --- Opening a map -----------------------------------------------------------

function mapStatus(text, isError = false) {
  $('map-status').textContent = text;
  $('map-status').className = isError ? 'error' : '';
}

const kMagic = [0x12, 0x34, 0xde, 0xad, 0xfa, 0xce, 0x43, 0x21];

function isBinarySectorFile(bytes) {
  return bytes.length >= 8 && kMagic.every((b, i) => bytes[i] === b);
}

function looksLikeText(bytes) {
  const head = bytes.subarray(0, 4096);
  return !head.includes(0);
}

// The largest number in plot data: the map needs at least that many sectors.
function largestPlotSector(text) {
  let largest = 0;
  for (const m of text.matchAll(/\d+/g)) largest = Math.max(largest, Number(m[0]) % 65536);
  return Math.max(largest, 1);
}

async function openBytes(name, bytes) {
  state.droppedAt = performance.now();
  if (isBinarySectorFile(bytes)) {
    return loadMap(name, {source: 'binarySectorFile', bytes}, 'a binary sector file');
  }
  if (!looksLikeText(bytes)) {
    throw new Error(`${name} is not a map: not a binary sector file (it does not begin with the bytes 12 34 DE AD FA CE 43 21), nor plot data or an edge list, which are text`);
  }
  const text = new TextDecoder().decode(bytes);
  if (/^FM\s/m.test(text)) {
    return loadMap(name, {source: 'plotData', bytes, sectors: largestPlotSector(text)}, 'plot data');
  }
  const parsed = parseEdgeList(text);
  if (parsed.problems.length > 0) {
    const shown = parsed.problems.slice(0, 5).map((p) => (p.line ? `${name}:${p.line}: ${p.problem}` : `${name}: ${p.problem}`));
    const more = parsed.problems.length > 5 ? ` (and ${parsed.problems.length - 5} more bad lines)` : '';
    throw new Error(`${name} is not a map the page can read: ${shown.join('; ')}${more}`);
  }
  if (parsed.pairs.length === 0) {
    throw new Error(`${name} is not a map: no warps read; an edge list holds one warp "from to" per line`);
  }
  if (parsed.networkx && !$('two-way').checked) $('two-way').checked = true;
  const twoWay = $('two-way').checked;
  const {problems} = warpsOf(parsed.pairs, twoWay, parsed.sectors);
  if (problems.length > 0) throw new Error(`${name} is not a map the library can hold: ${problems.join('; ')}`);
  const pairs = new Uint16Array(parsed.pairs.flat());
  const kind = `${parsed.networkx ? "networkx's edge list" : 'an edge list'}${twoWay ? ', each line a link both ways' : ', each line one warp'}` +
    (parsed.renumbered ? `; its ${grouped(parsed.sectors)} nodes numbered as sectors 1 to ${grouped(parsed.sectors)} in order of first sight` : '');
  return loadMap(name, {source: twoWay ? 'links' : 'warps', sectors: parsed.sectors, pairs}, kind, parsed.labels);
}

async function loadMap(name, request, kind, labels = null) {
  mapStatus(`Opening ${name}…`);
  const reply = await client.load(request);
  const targets = Array.from({length: reply.sectors + 1}, () => []);
  const sources = Array.from({length: reply.sectors + 1}, () => []);
  let warps = 0;
  for (let i = 0; i + 1 < reply.warps.length; i += 2) {
    targets[reply.warps[i]].push(reply.warps[i + 1]);
    sources[reply.warps[i + 1]].push(reply.warps[i]);
    ++warps;
  }
  state.map = {name, sectors: reply.sectors, targets, sources, labels};
  state.result = null;
  state.fromTool = false;
  view.setMap(state.map);
  list.show([]);
  $('completeness').textContent = '';
  mapStatus(`${name}: ${kind}, ${grouped(reply.sectors)} sectors and ${grouped(warps)} warps.`);
  window.bubbleFinderPage.timings.loaded = performance.now() - state.droppedAt;
  await checkOptions();
  updateButtons();
}

async function openFile(file) {
  try {
    await openBytes(file.name, new Uint8Array(await file.arrayBuffer()));
  } catch (error) {
    mapStatus(error.message, true);
  }
}

function base64Bytes(text) {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
}

$('file').addEventListener('change', () => {
  if ($('file').files.length > 0) openFile($('file').files[0]);
});
const drop = $('drop');
drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (e) => {
  e.preventDefault();
  drop.classList.remove('over');
  if (e.dataTransfer.files.length > 0) openFile(e.dataTransfer.files[0]);
});
drop.addEventListener('keydown', (e) => {
  if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); $('file').click(); }
});
$('sample').addEventListener('click', () => {
  openBytes('sample-1000.bsf', base64Bytes(__SAMPLE_MAP__)).catch((error) => mapStatus(error.message, true));
});
$('gen-go').addEventListener('click', () => {
  const kind = $('gen-kind').value;
  const sectors = Number($('gen-sectors').value);
  const seed = Number($('gen-seed').value);
  if (!Number.isInteger(sectors) || sectors < 100 || sectors > 65535) {
    mapStatus('A generated map has 100 to 65,535 sectors.', true);
    return;
  }
  if (!Number.isInteger(seed) || seed < 0) {
    mapStatus('The seed of a generated map is a whole number from 0 on.', true);
    return;
  }
  state.droppedAt = performance.now();
  loadMap(`generated ${kind} map`, {source: 'generated', kind, sectors, seed}, `seed ${seed}`)
    .catch((error) => mapStatus(error.message, true));
});

// --- The switches ------------------------------------------------------------

function buildSwitchFields() {
  const box = $('switch-fields');
  for (const s of kSwitches) {
    const field = document.createElement('div');
    field.className = s.kind === 'flag' ? 'field flag' : 'field';
    const hintId = `hint-${s.id}`;
    const inputId = `switch-${s.id}`;
    const limits = s.kind === 'flag' ? 'off by default' :
      `default ${s.defaultValue}, ${s.min} to ${s.max.toLocaleString('en')}`;
    if (s.kind === 'flag') {
      field.innerHTML = `<label><input id="${inputId}" type="checkbox" aria-describedby="${hintId}"> ${s.label} (-${s.letter})</label>`;
    } else {
      field.innerHTML = `<label for="${inputId}">${s.label} (-${s.letter})</label>` +
        `<input id="${inputId}" type="number" inputmode="decimal" min="${s.min}" max="${s.max}" step="${s.step || 1}" value="${s.defaultValue}" aria-describedby="${hintId} switch-message">`;
    }
    const hint = document.createElement('p');
    hint.className = 'hint';
    hint.id = hintId;
    hint.textContent = `${s.meaning} (${limits})`;
    field.appendChild(hint);
    box.appendChild(field);
    $(inputId).addEventListener('input', () => readOptions());
  }
}

function readOptions() {
  for (const s of kSwitches) {
    const input = $(`switch-${s.id}`);
    state.options[s.id] = s.kind === 'flag' ? input.checked : input.value;
  }
  checkOptions();
}

// The options as the library takes them: numbers from the fields' text.
function numericOptions() {
  const options = {};
  for (const s of kSwitches) {
    const value = state.options[s.id];
    options[s.id] = s.kind === 'flag' ? !!value : Number(value === '' ? NaN : value);
  }
  return options;
}

let checkSerial = 0;
async function checkOptions() {
  const serial = ++checkSerial;
  const sectors = state.map ? state.map.sectors : 1000;
  let message = '';
  try {
    message = await client.check(numericOptions(), sectors);
  } catch (error) {
    message = error.message;
  }
  if (serial !== checkSerial) return;
  state.optionsMessage = message;
  $('switch-message').textContent = message;
  for (const s of kSwitches) $(`switch-${s.id}`).setAttribute('aria-invalid', 'false');
  const wrong = message ? fieldOfMessage(message) : null;
  if (wrong) $(`switch-${wrong}`).setAttribute('aria-invalid', 'true');
  $('switch-line').textContent = switchesOf(numericOptions(), sectors).join(' ');
  updateButtons();
}

// Which field a message of the library is about.
function fieldOfMessage(message) {
  if (message.includes('minimum number of sectors')) return 'minSectors';
  if (message.includes('maximum number of sectors')) return 'maxSectors';
  if (message.includes('maximum number of entrances')) return 'maxEntrances';
  if (message.includes('entrance multiplier')) return 'entranceMultiplier';
  if (message.includes('maximum number of bubbles')) return 'maxBubbles';
  return null;
}

// --- The search --------------------------------------------------------------

function updateButtons() {
  $('run').disabled = !state.map || state.searching || state.optionsMessage !== '' || state.fromTool;
  $('stop').disabled = !state.searching;
  const hasResult = !!state.result;
  $('export-json').disabled = !hasResult;
  $('export-csv').disabled = !hasResult;
  $('export-png').disabled = !hasResult;
}

function showProgress({seed, seeds, bubbles}) {
  $('progress').max = seeds;
  $('progress').value = seed;
  $('progress-text').textContent = `${grouped(seed)} of ${grouped(seeds)} seeds, ${grouped(bubbles)} bubbles found`;
}

async function runSearch() {
  if ($('run').disabled) return;
  state.searching = true;
  state.result = null;
  updateButtons();
  $('progress-text').textContent = 'Searching…';
  const options = numericOptions();
  const started = performance.now();
  state.searchStartedAt = started;
  try {
    const reply = await client.search(options, showProgress);
    const result = reply.result;
    result.switches = switchesOf(options, state.map.sectors);
    window.bubbleFinderPage.timings.search = performance.now() - started;
    showResult(result);
  } catch (error) {
    $('progress-text').textContent = '';
    $('completeness').textContent = error.message;
    $('completeness').className = 'error';
  } finally {
    state.searching = false;
    updateButtons();
  }
}

function stopSearch() {
  if (!state.searching) return;
  $('progress-text').textContent += ' — stopping at this seed…';
  client.stop(showProgress);
}

$('run').addEventListener('click', runSearch);
$('stop').addEventListener('click', stopSearch);
document.addEventListener('keydown', (e) => {
  if (e.key !== ' ' || !state.searching) return;
  const tag = document.activeElement && document.activeElement.tagName;
  if (tag === 'INPUT' || tag === 'SELECT' || tag === 'TEXTAREA') return;
  e.preventDefault();
  stopSearch();
});

// How complete the result is, in the words of the tool.
function completenessText(result) {
  const count = `${grouped(result.bubbles.length)} ${result.bubbles.length === 1 ? 'bubble' : 'bubbles'}`;
  if (result.complete) return `${count}; the search was complete, all ${grouped(result.seeds)} seeds.`;
  const cause = result.stoppedBy === 'key' ? 'it was stopped (the space bar)'
    : `the list of found bubbles was full at ${grouped(result.settings.maxBubbles)} (raise the most bubbles collected to keep more)`;
  return `${count}; the search stopped at seed ${grouped(result.lastSeed)} of ${grouped(result.seeds)}: ${cause}; the result is not complete.`;
}

function showResult(result) {
  state.result = result;
  $('progress').max = result.seeds;
  $('progress').value = result.complete ? result.seeds : result.lastSeed;
  $('progress-text').textContent = `${grouped(result.complete ? result.seeds : result.lastSeed)} of ${grouped(result.seeds)} seeds, ${grouped(result.bubbles.length)} bubbles`;
  $('completeness').textContent = completenessText(result);
  $('completeness').className = '';
  $('completeness').dataset.complete = String(result.complete);
  const timings = window.bubbleFinderPage.timings;
  let mark = performance.now();
  view.setBubbles(result.bubbles);
  list.show(result.bubbles, $('filter').value ? Number($('filter').value) : 0);
  timings.list = performance.now() - mark;
  mark = performance.now();
  const scope = document.querySelector('input[name="scope"]:checked').value;
  view.show(scope);
  timings.view = performance.now() - mark;
  timings.viewGraph = view.timings.graph;
  timings.viewDrawing = view.timings.renderer;
  window.bubbleFinderPage.timings.firstBubbles = performance.now() - state.droppedAt;
  // The first frame that shows them, from the start of the search.
  requestAnimationFrame(() => {
    timings.shown = performance.now() - state.searchStartedAt;
  });
  updateButtons();
}

// --- The list and the view ---------------------------------------------------

function selectBubble(index) {
  const bubble = state.result && state.result.bubbles[index];
  if (!bubble) return;
  list.select(index);
  view.focus(bubble.sectors);
  $('hover').textContent = `Bubble ${index + 1}: ${bubble.sectors.length} sectors, ${bubble.interior} inside, entered at ${bubble.entrances.join(', ')}`;
  window.bubbleFinderPage.selected = index;
}

$('filter').addEventListener('input', () => {
  if (state.result) list.show(state.result.bubbles, $('filter').value ? Number($('filter').value) : 0);
});

for (const radio of document.querySelectorAll('input[name="scope"]')) {
  radio.addEventListener('change', () => {
    if (state.map && (state.result || radio.value === 'all')) view.show(radio.value);
  });
}

function sectorText(s) {
  const map = state.map;
  const out = map.targets[s] || [];
  const into = map.sources[s] || [];
  const oneWay = out.filter((t) => !(map.targets[t] || []).includes(s));
  const holders = view.memberOf.get(s) || [];
  const name = map.labels ? ` (node ${map.labels[s]})` : '';
  return `Sector ${s}${name}: warps to ${out.join(', ') || 'none'}` +
    (oneWay.length ? ` (one-way to ${oneWay.join(', ')})` : '') +
    `; warps from ${into.join(', ') || 'none'}` +
    (holders.length ? `; in bubble ${holders.map((i) => i + 1).join(', ')}` : '; in no bubble') +
    (view.entranceOf.has(s) ? '; an entrance' : '');
}

function showHover(s) {
  $('hover').textContent = s ? sectorText(s) : '';
}

function findSector() {
  const s = Number($('find-sector').value);
  if (!state.map || !Number.isInteger(s) || s < 1 || s > state.map.sectors) {
    $('view-status').textContent = state.map ? `No sector ${$('find-sector').value}: the map has sectors 1 to ${grouped(state.map.sectors)}.` : 'Open a map first.';
    return;
  }
  if (!view.graph.hasNode(String(s))) {
    $('view-status').textContent = `Sector ${s} is not shown: it is in no bubble and not beside one; show the whole map to see it.`;
    $('hover').textContent = sectorText(s);
    return;
  }
  view.focus([s]);
  $('hover').textContent = sectorText(s);
  window.bubbleFinderPage.found = s;
}
$('find-go').addEventListener('click', findSector);
$('find-sector').addEventListener('keydown', (e) => { if (e.key === 'Enter') findSector(); });

// --- Export ------------------------------------------------------------------

function save(name, type, content) {
  const url = typeof content === 'string' && content.startsWith('data:') ? content : URL.createObjectURL(new Blob([content], {type}));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
}

$('export-json').addEventListener('click', () => save('bubbles.json', 'application/json', formatJson(state.result, state.result.switches)));
$('export-csv').addEventListener('click', () => save('bubbles.csv', 'text/csv', formatCsv(state.result)));
$('export-png').addEventListener('click', () => save('bubbles.png', 'image/png', view.toPng()));

// --- A result written by the tool -------------------------------------------

// bubble-finder --format html puts its result and the part of the map
// around its bubbles into the page.
function showToolResult(data) {
  const targets = Array.from({length: data.map.sectors + 1}, () => []);
  const sources = Array.from({length: data.map.sectors + 1}, () => []);
  const warps = data.map.warps;
  for (let i = 0; i + 1 < warps.length; i += 2) {
    targets[warps[i]].push(warps[i + 1]);
    sources[warps[i + 1]].push(warps[i]);
  }
  state.map = {name: 'the result of bubble-finder', sectors: data.map.sectors, targets, sources, labels: null};
  state.fromTool = true;
  view.setMap(state.map);
  mapStatus(`The result of bubble-finder ${data.result.switches.join(' ')}: ${grouped(data.map.sectors)} sectors, of which the page holds the bubbles and the sectors around them. Open a map to search again.`);
  const json = data.result;
  for (const s of kSwitches) {
    const input = $(`switch-${s.id}`);
    if (s.kind === 'flag') input.checked = !!json.settings[s.id];
    else input.value = String(json.settings[s.id]);
  }
  readOptions();
  showResult({settings: json.settings, complete: json.complete, stoppedBy: json.stoppedBy,
    lastSeed: json.lastSeed, seeds: json.seeds, switches: json.switches, bubbles: json.bubbles});
}

buildSwitchFields();
readOptions();
const inlined = $('bubble-finder-data').textContent.trim();
if (inlined && !inlined.startsWith('__')) {
  try {
    showToolResult(JSON.parse(inlined));
  } catch (error) {
    mapStatus(`The result in this page cannot be read: ${error.message}`, true);
  }
}
updateButtons();
window.bubbleFinderPage.view = view;
window.bubbleFinderPage.ready = true;
