// The map view: the sectors as a graph drawn by sigma.js, each bubble's
// sectors in its colour, entrances ringed, the sectors just outside grey,
// one-way warps as arrows. By default it shows the bubbles and the sectors
// around them, which stays small on the largest maps; the whole map on
// request. Positions come from ForceAtlas2 in a worker of its own, which
// moves the sectors while the view is drawn (a progressive layout).

import Graph from 'graphology';
import Sigma from 'sigma';
import FA2Layout from 'graphology-layout-forceatlas2/worker';
import forceAtlas2 from 'graphology-layout-forceatlas2';
import {createNodeBorderProgram} from '@sigma/node-border';

// Okabe and Ito's palette, told apart with every common colour blindness;
// the bubble's number is written on its sectors as well.
export const kBubbleColours = ['#E69F00', '#56B4E9', '#009E73', '#F0E442', '#0072B2', '#D55E00', '#CC79A7'];
const kOutside = '#8c8c8c';
const kPlain = '#d4d4d4';
const kLayoutMillis = {bubbles: 4000, all: 20000};

export function bubbleColour(index) {
  return kBubbleColours[index % kBubbleColours.length];
}

export class MapView {
  constructor(container, {onHover, onSectorClick, onStatus}) {
    this.container = container;
    this.onHover = onHover;
    this.onSectorClick = onSectorClick;
    this.onStatus = onStatus;
    this.graph = new Graph({type: 'directed', allowSelfLoops: false});
    this.renderer = null;
    this.layout = null;
    this.layoutTimer = null;
    this.selected = -1;
    this.highlighted = null;
    this.map = null;
    this.bubbles = [];
    this.memberOf = new Map();  // sector -> indices of the bubbles holding it
    this.entranceOf = new Set();
  }

  // map: {sectors, targets}, targets[s] the sectors s warps to.
  setMap(map) {
    this.map = map;
    this.bubbles = [];
    this.memberOf.clear();
    this.entranceOf.clear();
    this.selected = -1;
  }

  setBubbles(bubbles) {
    this.bubbles = bubbles;
    this.memberOf.clear();
    this.entranceOf.clear();
    bubbles.forEach((b, i) => {
      for (const s of b.sectors) {
        if (!this.memberOf.has(s)) this.memberOf.set(s, []);
        this.memberOf.get(s).push(i);
      }
      for (const s of b.entrances) this.entranceOf.add(s);
    });
    this.selected = -1;
  }

  warpsFrom(s) {
    return this.map.targets[s] || [];
  }

  warpsInto(s) {
    return this.map.sources ? this.map.sources[s] || [] : [];
  }

  // Whether the warp a -> b has no warp back.
  isOneWay(a, b) {
    return !this.warpsFrom(b).includes(a);
  }

  // Builds the graph of the scope ('bubbles' or 'all') and lays it out.
  show(scope) {
    this.stopLayout();
    const started = performance.now();
    const graph = new Graph({type: 'directed', allowSelfLoops: false});
    const nodes = new Set();
    if (scope === 'all') {
      for (let s = 1; s <= this.map.sectors; ++s) nodes.add(s);
    } else {
      for (const b of this.bubbles) {
        for (const s of b.sectors) {
          nodes.add(s);
          for (const t of this.warpsFrom(s)) nodes.add(t);
          for (const t of this.warpsInto(s)) nodes.add(t);
        }
      }
    }
    this.placeNodes(graph, nodes, scope);
    for (const a of nodes) {
      for (const b of this.warpsFrom(a)) {
        if (!nodes.has(b)) continue;
        const oneWay = this.isOneWay(a, b);
        if (!oneWay && a > b) continue;  // a two-way warp is one line
        graph.addDirectedEdgeWithKey(`${a}>${b}`, String(a), String(b), {
          type: oneWay ? 'arrow' : 'line', oneWay, size: oneWay ? 1.5 : 1, color: '#b5b5b5'});
      }
    }
    this.graph = graph;
    this.scope = scope;
    this.timings = {graph: performance.now() - started};
    this.mountRenderer();
    this.timings.renderer = performance.now() - started - this.timings.graph;
    const built = performance.now() - started;
    this.onStatus(`${graph.order.toLocaleString('en')} sectors and ${graph.size.toLocaleString('en')} warps shown` +
      (scope === 'all' ? ' (the whole map)' : ' (the bubbles and the sectors around them)') +
      `; drawn in ${Math.round(built)} ms, laying out…`);
    this.startLayout(scope, built);
    return built;
  }

  // Each bubble's sectors start around a point of a grid, the sectors
  // outside beside them; the rest of the map at random.
  placeNodes(graph, nodes, scope) {
    const cells = Math.max(1, Math.ceil(Math.sqrt(this.bubbles.length)));
    const placed = new Map();
    let random = 12345;
    const next = () => {
      random = (random * 1103515245 + 12345) % 2147483648;
      return random / 2147483648;
    };
    this.bubbles.forEach((b, i) => {
      const cx = (i % cells) * 30;
      const cy = Math.floor(i / cells) * 30;
      b.sectors.forEach((s, k) => {
        if (placed.has(s)) return;
        const angle = (2 * Math.PI * k) / b.sectors.length;
        placed.set(s, [cx + 6 * Math.cos(angle), cy + 6 * Math.sin(angle)]);
      });
    });
    const span = scope === 'all' ? Math.sqrt(nodes.size) * 12 : cells * 30;
    for (const s of nodes) {
      let at = placed.get(s);
      if (!at) {
        const near = [...this.warpsFrom(s), ...this.warpsInto(s)].find((t) => placed.has(t));
        at = near ? placed.get(near).map((v) => v + (next() - 0.5) * 8) : [next() * span, next() * span];
        placed.set(s, at);
      }
      graph.addNode(String(s), this.nodeAttributes(s, at));
    }
  }

  nodeAttributes(s, [x, y]) {
    const holders = this.memberOf.get(s);
    const entrance = this.entranceOf.has(s);
    const attributes = {x, y, label: null, size: 3, color: kPlain, type: 'circle'};
    if (holders) {
      attributes.color = bubbleColour(holders[0]);
      attributes.size = entrance ? 8 : 5;
      // The bubbles' numbers, the first three of a sector that many share.
      const numbers = holders.slice(0, 3).map((i) => i + 1).join(', ') + (holders.length > 3 ? ', …' : '');
      attributes.label = entrance ? `${s} (entrance of ${numbers})` : `${s} [${numbers}]`;
      if (entrance) {
        attributes.type = 'border';
        attributes.borderColor = '#000000';
      }
    } else if (this.isAroundBubble(s)) {
      attributes.color = kOutside;
      attributes.size = 3.5;
    }
    return attributes;
  }

  isAroundBubble(s) {
    return this.warpsFrom(s).some((t) => this.memberOf.has(t)) || this.warpsInto(s).some((t) => this.memberOf.has(t));
  }

  mountRenderer() {
    if (this.renderer) this.renderer.kill();
    const BorderProgram = createNodeBorderProgram({
      borders: [{size: {value: 0.3}, color: {attribute: 'borderColor'}}, {size: {fill: true}, color: {attribute: 'color'}}],
    });
    this.renderer = new Sigma(this.graph, this.container, {
      nodeProgramClasses: {border: BorderProgram},
      defaultEdgeType: 'line',
      renderEdgeLabels: false,
      labelRenderedSizeThreshold: 7,
      zIndex: true,
      webGLTarget: 'webgl2',
      nodeReducer: (node, data) => this.reduceNode(node, data),
      edgeReducer: (edge, data) => this.reduceEdge(edge, data),
    });
    this.renderer.on('enterNode', ({node}) => this.onHover(Number(node)));
    this.renderer.on('leaveNode', () => this.onHover(0));
    this.renderer.on('clickNode', ({node}) => this.onSectorClick(Number(node)));
  }

  reduceNode(node, data) {
    const s = Number(node);
    if (this.highlighted && this.highlighted.has(s)) {
      return {...data, zIndex: 2, forceLabel: true, highlighted: true};
    }
    if (this.highlighted) return {...data, zIndex: 0, color: data.color === kPlain ? '#ececec' : data.color, label: null};
    return {...data, zIndex: this.memberOf.has(s) ? 1 : 0};
  }

  reduceEdge(edge, data) {
    if (!this.highlighted) return data;
    const [a, b] = edge.split('>').map(Number);
    if (this.highlighted.has(a) && this.highlighted.has(b)) return {...data, color: '#333333', size: 2, zIndex: 1};
    return {...data, color: '#e6e6e6'};
  }

  startLayout(scope) {
    if (this.graph.order === 0) return;
    const settings = {...forceAtlas2.inferSettings(this.graph), barnesHutOptimize: this.graph.order > 2000, slowDown: 5};
    this.layout = new FA2Layout(this.graph, {settings});
    this.layout.start();
    const millis = kLayoutMillis[scope];
    this.layoutTimer = setTimeout(() => {
      this.stopLayout();
      this.onStatus(`${this.graph.order.toLocaleString('en')} sectors and ${this.graph.size.toLocaleString('en')} warps shown; layout settled`);
    }, millis);
  }

  stopLayout() {
    if (this.layoutTimer) clearTimeout(this.layoutTimer);
    this.layoutTimer = null;
    if (this.layout) this.layout.kill();
    this.layout = null;
  }

  // Brings the sectors into view and highlights them with their neighbours.
  focus(sectors) {
    if (!this.renderer) return false;
    const shown = sectors.filter((s) => this.graph.hasNode(String(s)));
    if (shown.length === 0) return false;
    const lit = new Set(shown);
    for (const s of shown) {
      for (const t of this.warpsFrom(s)) lit.add(t);
      for (const t of this.warpsInto(s)) lit.add(t);
    }
    this.highlighted = lit;
    this.flyTo(shown);
    return true;
  }

  flyTo(sectors) {
    const points = sectors.map((s) => this.renderer.getNodeDisplayData(String(s))).filter(Boolean);
    if (points.length === 0) return;
    const xs = points.map((p) => p.x);
    const ys = points.map((p) => p.y);
    const x = (Math.min(...xs) + Math.max(...xs)) / 2;
    const y = (Math.min(...ys) + Math.max(...ys)) / 2;
    const extent = Math.max(Math.max(...xs) - Math.min(...xs), Math.max(...ys) - Math.min(...ys));
    const ratio = Math.min(1, Math.max(0.02, extent * 1.6));
    this.target = {x, y, ratio};
    this.renderer.getCamera().animate(this.target, {duration: 400});
    this.renderer.refresh();
  }

  clearFocus() {
    this.highlighted = null;
    if (this.renderer) this.renderer.refresh();
  }

  // The view as one PNG: sigma's layers drawn onto one canvas right after a
  // frame, while WebGL's buffers still hold it.
  toPng() {
    this.renderer.refresh();
    const canvases = this.renderer.getCanvases();
    const {width, height} = canvases.edges || Object.values(canvases)[0];
    const out = document.createElement('canvas');
    out.width = width;
    out.height = height;
    const context = out.getContext('2d');
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, width, height);
    for (const layer of ['edges', 'nodes', 'edgeLabels', 'labels', 'hovers', 'hoverNodes', 'mouse']) {
      if (canvases[layer] && layer !== 'mouse') context.drawImage(canvases[layer], 0, 0);
    }
    return out.toDataURL('image/png');
  }
}
