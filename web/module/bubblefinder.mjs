// The Bubble Finder module for JavaScript, in node and in browsers: maps,
// a check of the options, and the search. Every failure is thrown as an
// Error whose message is the library's ("ERROR: ..." or "Out of Memory").
//
//   const bf = await openBubbleFinder();
//   const map = bf.mapFromBinarySectorFile(bytes);
//   const result = bf.search(map, {minSectors: 6, maxEntrances: 2}, {
//     onProgress(seedsDone, seeds, bubblesFound) {},
//     shouldStop(nextSeed) { return false; },  // true stops there, as the space bar does
//     progressMilliseconds: 50,                // how often the two are asked
//   });
//   map.delete();
//
// A result: {settings, complete, stoppedBy ('key' or 'maxBubbles', when not
// complete), lastSeed (the last seed searched, when not complete), seeds,
// bubbles: [{interior, sectors (seed first), entrances}]}.

import createBubbleFinderModule from './bubblefinder-module.js';

function unwrap(answer) {
  if (answer && answer.error !== undefined) throw new Error(answer.error);
  return answer;
}

export async function openBubbleFinder() {
  const module = await createBubbleFinderModule();
  const mapOf = (map) => {
    if (map === null) throw new Error(module.lastMessage());
    return map;
  };
  return {
    // A binary sector file's bytes; its header gives the number of sectors.
    mapFromBinarySectorFile: (bytes) => mapOf(module.mapFromBinarySectorFile(bytes)),
    // Plot data's bytes, on a map of `sectors` sectors.
    mapFromPlotData: (bytes, sectors) => mapOf(module.mapFromPlotData(bytes, sectors)),
    // Warps from, to as a flat Uint16Array, on a map of `sectors` sectors.
    mapFromWarps: (sectors, pairs) => mapOf(module.mapFromWarps(sectors, pairs)),
    // Links that go both ways, as a flat Uint16Array.
    mapFromTwoWayLinks: (sectors, pairs) => mapOf(module.mapFromTwoWayLinks(sectors, pairs)),
    // The map generator's map: kind 'universe' or 'roads', 100 to 65,535 sectors.
    generateMap: (kind, sectors, seed) => mapOf(module.generateMap(kind, sectors, seed)),
    // The library's message for options it would refuse on a map of
    // `sectors` sectors, or ''.
    checkOptions: (options, sectors) => module.checkOptions(options, sectors),
    search: (map, options, callbacks) => unwrap(module.search(map, options, callbacks)),
  };
}
