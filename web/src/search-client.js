// The page's side of the search worker: requests as promises, progress as a
// callback, and the Stop button.
//
// A search in the worker runs the library's search in one call that nothing
// can interrupt from outside: a page opened from file:// has no shared
// memory to pass a flag through. Stop therefore ends the worker and asks a
// fresh one for the same search cut short at the seed the first had reached.
// The library's search is deterministic, so the result is the one the space
// bar would have given at that seed; getting there again takes as long as
// the first time did.

/* global __SEARCH_WORKER_SOURCE__ */
const workerUrl = URL.createObjectURL(new Blob([__SEARCH_WORKER_SOURCE__], {type: 'text/javascript'}));

export class SearchClient {
  constructor() {
    this.nextId = 1;
    this.pending = new Map();
    this.loadRequest = null;
    this.spawn();
  }

  spawn() {
    this.worker = new Worker(workerUrl);
    this.worker.onmessage = (event) => this.receive(event.data);
    this.worker.onerror = (event) => {
      for (const {reject} of this.pending.values()) reject(new Error(event.message || 'the search worker failed'));
      this.pending.clear();
    };
  }

  receive(message) {
    const entry = this.pending.get(message.id);
    if (!entry) return;
    if (message.type === 'progress') {
      entry.lastSeed = message.seed;
      if (entry.onProgress) entry.onProgress(message);
      return;
    }
    this.pending.delete(message.id);
    if (message.type === 'failed') entry.reject(new Error(message.message));
    else entry.resolve(message);
  }

  request(message, transfer = [], onProgress = null) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject, onProgress, lastSeed: 0, message: {...message, id}});
      this.worker.postMessage({...message, id}, transfer);
    });
  }

  // Loads a map; the worker answers with its sector count and its warps.
  async load(request) {
    const reply = await this.request({type: 'load', ...request});
    this.loadRequest = request;
    return reply;
  }

  // The library's message for options it would refuse on this map, or ''.
  async check(options, sectors) {
    return (await this.request({type: 'check', options, sectors})).message;
  }

  search(options, onProgress) {
    this.searching = this.request({type: 'search', options, stopAtSeed: 0}, [], onProgress);
    return this.searching;
  }

  // Stops the running search as the space bar does; the promise the search
  // gave then settles with the result cut short.
  async stop(onProgress) {
    const running = [...this.pending.values()].find((e) => e.message.type === 'search');
    if (!running) return;
    this.pending.clear();
    this.worker.terminate();
    this.spawn();
    const stopAtSeed = Math.max(1, running.lastSeed);
    try {
      await this.request({type: 'load', ...this.loadRequest});
      const reply = await this.request({type: 'search', options: running.message.options, stopAtSeed}, [], onProgress);
      running.resolve(reply);
    } catch (error) {
      running.reject(error);
    }
  }
}
