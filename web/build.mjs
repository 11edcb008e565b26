// Builds the page into one self-contained HTML file: the style, the page's
// script, the search worker (with the WebAssembly module inside it) and the
// sample map inlined, under a Content-Security-Policy that lets nothing
// leave the page. One file opens from file:// as from any static host.
//
//   node build.mjs --module <folder of bubblefinder.mjs> --out <file>

import {build} from 'esbuild';
import {createHash} from 'node:crypto';
import {readFileSync, writeFileSync, mkdirSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const moduleDir = resolve(option('--module', join(here, '..', 'build', 'wasm', 'web', 'module')));
const out = resolve(option('--out', join(here, '..', 'build', 'wasm', 'web', 'bubble-finder.html')));

// What both bundles are: one script each, for the browsers the page names.
const bundle = {
  bundle: true,
  write: false,
  format: 'iife',
  minify: true,
  platform: 'browser',
  target: 'chrome100',
  logLevel: 'warning',
};

// The worker, as text for a Blob: the page makes it without a request.
const worker = await build({
  ...bundle,
  entryPoints: [join(here, 'src', 'search-worker.js')],
  alias: {'bubblefinder-module': join(moduleDir, 'bubblefinder.mjs')},
  // The glue's Node.js branch requires these; a browser never takes it.
  external: ['fs', 'path', 'crypto', 'module', 'url'],
});
const workerSource = worker.outputFiles[0].text;

const sample = readFileSync(join(here, '..', 'data', 'sample-1000.bsf')).toString('base64');
const page = await build({
  ...bundle,
  entryPoints: [join(here, 'src', 'main.js')],
  define: {
    __SEARCH_WORKER_SOURCE__: JSON.stringify(workerSource),
    __SAMPLE_MAP__: JSON.stringify(sample),
  },
});
// Nothing in the script may end its element early.
const script = `\n${page.outputFiles[0].text.replaceAll('</script', '<\\/script')}\n`;
const hash = createHash('sha256').update(script, 'utf8').digest('base64');

const template = readFileSync(join(here, 'src', 'index.html'), 'utf8');
const style = readFileSync(join(here, 'src', 'style.css'), 'utf8');
const parts = template.split(/<script>\n__SCRIPT__\n<\/script>/);
if (parts.length !== 2) throw new Error('index.html needs one <script>__SCRIPT__</script>');
const html = parts[0]
  .replace('__SCRIPT_HASH__', `'sha256-${hash}'`)
  .replace('__STYLE__', () => style)
  .replace('__DATA__', '') + `<script>${script}</script>` + parts[1];
mkdirSync(dirname(out), {recursive: true});
writeFileSync(out, html);
writeFileSync(out.replace(/\.html$/, '-page.inc'), cppPieces(html));
console.log(`${out}: ${(Buffer.byteLength(html) / 1024).toFixed(0)} KiB`);

// The page as raw string literals for bubble-finder --format html, each
// short enough for -Woverlength-strings and cut only between characters.
function cppPieces(text) {
  const delimiter = 'bfpage';
  if (text.includes(`)${delimiter}"`) || text.includes('\r')) throw new Error('the page cannot be a raw string literal');
  const bytes = Buffer.from(text, 'utf8');
  const pieces = [];
  for (let start = 0; start < bytes.length;) {
    let end = Math.min(bytes.length, start + 60000);
    while (end < bytes.length && (bytes[end] & 0xc0) === 0x80) --end;
    pieces.push(`R"${delimiter}(${bytes.subarray(start, end).toString('utf8')})${delimiter}",\n`);
    start = end;
  }
  return `// The browser page, written by web/build.mjs.\n${pieces.join('')}`;
}
