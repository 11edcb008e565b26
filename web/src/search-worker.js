// The page's search worker: it holds the WebAssembly module and the map,
// checks options and searches, so that the page stays responsive while a
// search runs. Messages in: load, check, search; out: loaded, checked,
// progress, done, failed.
//
// A search stops at a seed given with it (stopAtSeed): the page stops a
// running search by ending this worker and asking a fresh one for the same
// search cut short at the seed the first had reached, which gives what the
// space bar gives (see search-client.js).

import {openBubbleFinder} from 'bubblefinder-module';

const finder = openBubbleFinder();
let map = null;

function loadMap(api, request) {
  switch (request.source) {
    case 'binarySectorFile': return api.mapFromBinarySectorFile(request.bytes);
    case 'plotData': return api.mapFromPlotData(request.bytes, request.sectors);
    case 'warps': return api.mapFromWarps(request.sectors, request.pairs);
    case 'links': return api.mapFromTwoWayLinks(request.sectors, request.pairs);
    case 'generated': return api.generateMap(request.kind, request.sectors, request.seed);
    default: throw new Error(`no map source ${request.source}`);
  }
}

async function handle(request) {
  const api = await finder;
  switch (request.type) {
    case 'load': {
      if (map) map.delete();
      map = null;
      map = loadMap(api, request);
      const warps = map.warps();
      postMessage({type: 'loaded', id: request.id, sectors: map.sectors(), warps}, [warps.buffer]);
      return;
    }
    case 'check':
      postMessage({type: 'checked', id: request.id,
        message: api.checkOptions(request.options, map ? map.sectors() : request.sectors)});
      return;
    case 'search': {
      let lastPost = 0;
      const started = performance.now();
      const result = api.search(map, request.options, {
        onProgress(seed, seeds, bubbles) {
          const now = performance.now();
          if (now - lastPost < 50 && seed !== seeds) return;
          lastPost = now;
          postMessage({type: 'progress', id: request.id, seed, seeds, bubbles});
        },
        shouldStop(seed) {
          return request.stopAtSeed > 0 && seed > request.stopAtSeed;
        },
      });
      result.millis = performance.now() - started;
      postMessage({type: 'done', id: request.id, result});
      return;
    }
    default:
      throw new Error(`no request ${request.type}`);
  }
}

self.onmessage = (event) => {
  handle(event.data).catch((error) => {
    postMessage({type: 'failed', id: event.data.id, message: error.message || String(error)});
  });
};
