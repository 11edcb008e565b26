// Maps with a well-knit centre, for the tests of the search's core: a grid
// of junctions joined by two-way roads (some drawn out into chains of
// sectors), pockets hung behind single sectors or pairs of them, a few
// one-way warps, a few warps of a sector to itself and a few sectors without
// data.
#ifndef BUBBLEFINDER_TESTING_CORE_MAPS_H_
#define BUBBLEFINDER_TESTING_CORE_MAPS_H_

#include <algorithm>
#include <cstdint>
#include <random>

#include "sectors/sector_map.h"

namespace bubblefinder::testing {

struct CoreMapShape {
  uint16_t sectors = 60;
  // The largest pocket hung off the map, in sectors.
  uint32_t largestPocket = 6;
  uint32_t oneWayWarps = 2;
  uint32_t sectorsWithoutData = 1;
};

// Every sector explored; sectors without data have no outgoing warps and
// are entered by a one-way warp. The same shape and generator state give the
// same map.
inline void gridWithPockets(SectorMap& map, const CoreMapShape& shape, std::mt19937& rng) {
  const uint32_t n = shape.sectors;
  map.resize(shape.sectors);
  auto pick = [&rng](uint32_t bound) { return static_cast<uint32_t>(rng() % bound); };
  auto sector = [](uint32_t s) { return static_cast<uint16_t>(s); };
  auto join = [&](uint32_t a, uint32_t b) {
    if (a == b || map.sector(sector(a)).hasOutWarp(sector(b))) return;
    if (map.sector(sector(a)).outCount() >= kMaxOutWarps ||
        map.sector(sector(b)).outCount() >= kMaxOutWarps) {
      return;
    }
    (void)map.addWarp(sector(a), sector(b));
    (void)map.addWarp(sector(b), sector(a));
  };
  for (uint32_t s = 1; s <= n; ++s) map.sector(sector(s)).explored = 1;
  // Half the sectors make the centre.
  uint32_t width = 2;
  while ((width + 1) * (width + 1) * 3 <= n) ++width;
  const uint32_t junctions = width * width;
  const uint32_t dead = std::min(shape.sectorsWithoutData, n / 10);
  const uint32_t last = n - dead;  // sectors 1..last have data
  uint32_t next = junctions + 1;
  auto road = [&](uint32_t a, uint32_t b) {
    // Now and then drawn out into a chain of one to three sectors.
    uint32_t previous = a;
    for (uint32_t k = pick(3) == 0 ? 1 + pick(3) : 0;
         k > 0 && next <= last && next < n / 2 + junctions / 2; --k) {
      join(previous, next);
      previous = next++;
    }
    join(previous, b);
  };
  for (uint32_t j = 0; j < junctions; ++j) {
    if (j % width + 1 < width && pick(10) != 0) road(j + 1, j + 2);
    if (j + width < junctions && pick(10) != 0) road(j + 1, j + 1 + width);
  }
  // Pockets: chains, rings and ladders behind one sector, now and then
  // behind two.
  while (next <= last) {
    const uint32_t at = 1 + pick(next - 1);
    const uint32_t length = std::min(1 + pick(shape.largestPocket), last - next + 1);
    const uint32_t first = next;
    uint32_t previous = at;
    for (uint32_t k = 0; k < length; ++k, ++next) {
      join(previous, next);
      if (k >= 2 && pick(3) == 0) join(next, next - 2);  // a rung
      previous = next;
    }
    switch (pick(4)) {
      case 0: join(previous, at); break;                   // a ring
      case 1: join(previous, 1 + pick(first - 1)); break;  // behind two sectors
      default: break;                                      // a dead end
    }
  }
  for (uint32_t s = last + 1; s <= n; ++s) (void)map.addWarp(sector(1 + pick(last)), sector(s));
  // A few sectors have a warp to themselves, which makes a seed its own
  // neighbour.
  for (uint32_t k = 0; k < shape.oneWayWarps; ++k) {
    const auto s = sector(1 + pick(last));
    if (map.sector(s).outCount() < kMaxOutWarps) (void)map.addWarp(s, s);
  }
  for (uint32_t k = 0; k < shape.oneWayWarps; ++k) {
    const uint32_t a = 1 + pick(last);
    const uint32_t b = 1 + pick(last);
    if (a != b && !map.sector(sector(a)).hasOutWarp(sector(b)) &&
        !map.sector(sector(b)).hasOutWarp(sector(a))) {
      (void)map.addWarp(sector(a), sector(b));
    }
  }
}

}  // namespace bubblefinder::testing

#endif  // BUBBLEFINDER_TESTING_CORE_MAPS_H_
