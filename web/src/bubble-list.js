// The bubble list: a table of the result, sortable by seed, size, entrances
// and interior, filtered by a sector, each row a button that shows its
// bubble on the map.

import {bubbleColour} from './map-view.js';

const kKeys = {
  number: (b) => b.index,
  seed: (b) => b.sectors[0],
  size: (b) => b.sectors.length,
  entrances: (b) => b.sectors.length - b.interior,
  interior: (b) => b.interior,
};

export class BubbleList {
  constructor(table, {onSelect}) {
    this.table = table;
    this.body = table.querySelector('tbody');
    this.onSelect = onSelect;
    this.bubbles = [];
    this.sector = 0;
    this.key = 'number';
    this.ascending = true;
    this.selected = -1;
    for (const button of table.querySelectorAll('th button')) {
      button.addEventListener('click', () => this.sortBy(button.dataset.key));
    }
    this.body.addEventListener('click', (e) => this.choose(e.target.closest('tr')));
    this.body.addEventListener('keydown', (e) => {
      const row = e.target.closest('tr');
      if (!row) return;
      if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        e.stopPropagation();
        this.choose(row);
      } else if (e.key === 'ArrowDown' && row.nextElementSibling) {
        e.preventDefault();
        row.nextElementSibling.focus();
      } else if (e.key === 'ArrowUp' && row.previousElementSibling) {
        e.preventDefault();
        row.previousElementSibling.focus();
      }
    });
  }

  choose(row) {
    if (row && row.dataset.index !== undefined) this.onSelect(Number(row.dataset.index));
  }

  sortBy(key) {
    this.ascending = this.key === key ? !this.ascending : true;
    this.key = key;
    for (const th of this.table.querySelectorAll('th')) {
      const button = th.querySelector('button');
      if (!button) continue;
      th.setAttribute('aria-sort', button.dataset.key === key ? (this.ascending ? 'ascending' : 'descending') : 'none');
    }
    this.render();
  }

  // Shows the bubbles, those holding `sector` alone unless it is 0.
  show(bubbles, sector = 0) {
    this.bubbles = bubbles.map((b, index) => ({...b, index}));
    this.sector = sector;
    this.render();
  }

  // The rows shown, in order: what the tests read.
  rows() {
    const key = kKeys[this.key];
    const shown = this.sector ? this.bubbles.filter((b) => b.sectors.includes(this.sector)) : this.bubbles.slice();
    shown.sort((a, b) => (key(a) - key(b)) * (this.ascending ? 1 : -1) || a.index - b.index);
    return shown;
  }

  render() {
    const rows = this.rows();
    // The first thousands only: the list is for browsing, the exports hold all.
    const kShown = 5000;
    const html = rows.slice(0, kShown).map((b) =>
      `<tr tabindex="0" data-index="${b.index}" aria-selected="${b.index === this.selected}">` +
      `<td><span class="bubble-tag" style="background:${bubbleColour(b.index)}">${b.index + 1}</span></td>` +
      `<td>${b.sectors[0]}</td><td>${b.sectors.length}</td><td>${b.sectors.length - b.interior}</td>` +
      `<td>${b.interior}</td><td>${b.entrances.join(', ')}</td></tr>`).join('');
    const more = rows.length > kShown ? `<tr><td colspan="6">… and ${(rows.length - kShown).toLocaleString('en')} more (in the exports)</td></tr>` : '';
    const none = rows.length === 0 && this.bubbles.length > 0 ? `<tr><td colspan="6">No bubble holds sector ${this.sector}.</td></tr>` : '';
    this.body.innerHTML = html + more + none;
  }

  select(index) {
    this.selected = index;
    for (const row of this.body.querySelectorAll('tr')) {
      row.setAttribute('aria-selected', String(Number(row.dataset.index) === index));
    }
  }
}
