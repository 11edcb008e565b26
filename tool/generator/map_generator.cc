#include "generator/map_generator.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "base/little_endian.h"
#include "bubblefinder/bubblefinder.h"
#include "platform/console.h"
#include "platform/files.h"
#include "sectors/binary_sector_file.h"
#include "sectors/sector_map.h"

namespace bubblefinder::tools {
namespace {

constexpr uint32_t kMaxWarps = 6;

// xoshiro256** seeded through splitmix64. The map depends on nothing but
// this generator, so a seed names the same map everywhere; the standard
// distributions differ between library versions and are never used.
class Random {
 public:
  explicit Random(uint64_t seed) {
    for (uint64_t& word : state_) word = splitMix64(seed);
  }

  uint64_t next() {
    const uint64_t result = rotateLeft(state_[1] * 5, 7) * 9;
    const uint64_t shifted = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= shifted;
    state_[3] = rotateLeft(state_[3], 45);
    return result;
  }

  // Uniform in [0, bound), without modulo bias (Lemire's method).
  // REQUIRES: bound > 0
  uint32_t below(uint32_t bound) {
    uint64_t product = (next() >> 32) * bound;
    auto low = static_cast<uint32_t>(product);
    if (low < bound) {
      const uint32_t threshold = (0u - bound) % bound;
      while (low < threshold) {
        product = (next() >> 32) * bound;
        low = static_cast<uint32_t>(product);
      }
    }
    return static_cast<uint32_t>(product >> 32);
  }

  uint32_t between(uint32_t low, uint32_t high) { return low + below(high - low + 1); }
  bool percent(uint32_t chance) { return below(100) < chance; }

  template <typename T>
  void shuffle(std::vector<T>& items) {
    for (size_t i = items.size(); i > 1; --i) {
      std::swap(items[i - 1], items[below(static_cast<uint32_t>(i))]);
    }
  }

 private:
  static uint64_t rotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  static uint64_t splitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  std::array<uint64_t, 4> state_{};
};

// Disjoint sets of grid cells, for the spanning tree of the open space.
class DisjointSets {
 public:
  explicit DisjointSets(uint32_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0u); }
  uint32_t find(uint32_t x) {
    while (parent_[x] != x) x = parent_[x] = parent_[parent_[x]];
    return x;
  }
  // False when a and b were already joined.
  bool join(uint32_t a, uint32_t b) {
    a = find(a);
    b = find(b);
    if (a == b) return false;
    parent_[b] = a;
    return true;
  }

 private:
  std::vector<uint32_t> parent_;
};

// Which entrances a planted pocket has. A one-way-entry pocket has one
// entrance and, besides, a one-way warp from outside into its interior, so
// that only a search for one-way entries finds it.
// A corridor is no pocket: a chain of sectors between two sectors of the
// open space, a tunnel of the kind that links the regions of a universe.
enum class PocketKind { oneEntrance, twoEntrances, threeEntrances, oneWayEntry, corridor };

struct PocketPlan {
  PocketKind kind;
  uint32_t size;  // interior sectors
  bool oneWayExit;
};

// Sizes of a pocket's parts (see plantPocket).
constexpr uint32_t kTailLength = 2;
constexpr uint32_t kSideChainLength = 2;
constexpr uint32_t kMinMultiEntrancePocket = 9;
constexpr uint32_t kMinPocket = 6;
// Interior sectors keep room for the links that the pocket adds last.
constexpr uint32_t kInteriorLinkCap = 4;

// The outgoing warps of one slot while a map is built.
struct Slot {
  uint8_t count = 0;
  std::array<uint32_t, kMaxWarps> to{};
};

// The map of slots 0..N-1 under random sector numbers, as a real universe
// numbers its sectors without regard to where they lie; the slots marked in
// `withoutData` (which may cover only the first slots) have no data.
std::vector<GeneratedSector> numbered(const std::vector<Slot>& out,
                                      const std::vector<bool>& withoutData, Random& random) {
  const auto sectors = static_cast<uint32_t>(out.size());
  std::vector<uint16_t> number(sectors);
  std::iota(number.begin(), number.end(), uint16_t{1});
  random.shuffle(number);
  std::vector<GeneratedSector> map(sectors);
  for (uint32_t slot = 0; slot < sectors; ++slot) {
    GeneratedSector& sector = map[number[slot] - 1u];
    const Slot& warps = out[slot];
    sector.explored = (slot < withoutData.size() && withoutData[slot]) ? 0 : 1;
    sector.warpCount = warps.count;
    for (uint32_t k = 0; k < warps.count; ++k) sector.warps[k] = number[warps.to[k]];
    std::sort(sector.warps.begin(), sector.warps.begin() + sector.warpCount);
  }
  return map;
}

bool hasSeveralEntrances(PocketKind kind) {
  return kind == PocketKind::twoEntrances || kind == PocketKind::threeEntrances;
}

// The warps of slots 0..N-1 while a map is built.
class WarpTable {
 protected:
  explicit WarpTable(uint32_t slots) : out_(slots) {}

  uint32_t count(uint32_t a) const { return out_[a].count; }
  uint32_t room(uint32_t a) const { return kMaxWarps - out_[a].count; }
  bool has(uint32_t a, uint32_t b) const {
    const Slot& slot = out_[a];
    return std::find(slot.to.begin(), slot.to.begin() + slot.count, b) !=
           slot.to.begin() + slot.count;
  }
  bool linked(uint32_t a, uint32_t b) const { return has(a, b) || has(b, a); }
  // REQUIRES: a != b, room(a) > 0, !has(a, b)
  void addOneWay(uint32_t a, uint32_t b) {
    Slot& slot = out_[a];
    slot.to[slot.count++] = b;
  }
  // REQUIRES: a != b, room on both sides, not linked
  void addTwoWay(uint32_t a, uint32_t b) {
    addOneWay(a, b);
    addOneWay(b, a);
  }
  bool canLink(uint32_t a, uint32_t b) const {
    return a != b && room(a) > 0 && room(b) > 0 && !linked(a, b);
  }

  std::vector<Slot> out_;
};

// Builds one map. Construction works on slots 0..N-1: the grid cells of the
// open space first, then the interiors of the pockets; the slots are given
// random sector numbers at the end, as a real universe numbers its sectors
// without regard to where they lie.
class MapBuilder : private WarpTable {
 public:
  MapBuilder(uint32_t sectors, uint64_t seed)
      : WarpTable(sectors), sectors_(sectors), random_(seed) {}

  std::vector<GeneratedSector> build() {
    planPockets();
    gridCells_ = sectors_ - pocketSlots_;
    width_ = 1;
    while (width_ * width_ < gridCells_) ++width_;
    chooseSectorsWithoutData();
    buildOpenSpace();
    uint32_t next = gridCells_;
    for (const PocketPlan& plan : plans_) {
      plantPocket(plan, next);
      next += plan.size;
    }
    return numbered(out_, withoutData_, random_);
  }

 private:
  // --- Plans ----------------------------------------------------------------
  // About a fifth of the universe lies in pockets; the first four pockets are
  // small and one of each kind, so that even the smallest map has them all.
  void planPockets() {
    const uint32_t budget = std::clamp(sectors_ / 5, 40u, sectors_ / 2);
    constexpr std::array<PocketKind, 4> kFirstKinds = {
        PocketKind::oneEntrance, PocketKind::twoEntrances, PocketKind::threeEntrances,
        PocketKind::oneWayEntry};
    const uint32_t corridorBudget = sectors_ * 65 / 1000;
    while (pocketSlots_ < corridorBudget) {
      const uint32_t length = std::min(random_.between(6, 30), corridorBudget - pocketSlots_);
      plans_.push_back({PocketKind::corridor, length, false});
      pocketSlots_ += length;
    }
    const uint32_t all = pocketSlots_ + budget;
    for (size_t index = 0; pocketSlots_ < all; ++index) {
      PocketPlan plan{};
      if (index < kFirstKinds.size()) {
        plan.kind = kFirstKinds[index];
        plan.size = random_.between(kMinPocket, 12);
      } else {
        plan.kind = drawKind();
        plan.size = drawSize();
      }
      plan.oneWayExit = random_.percent(10);
      const uint32_t least = hasSeveralEntrances(plan.kind) ? kMinMultiEntrancePocket : kMinPocket;
      plan.size = std::max(plan.size, least);
      const uint32_t left = all - pocketSlots_;
      if (plan.size > left) {
        if (left < least) break;
        plan.size = left;
      }
      plans_.push_back(plan);
      pocketSlots_ += plan.size;
    }
  }

  PocketKind drawKind() {
    const uint32_t roll = random_.below(100);
    if (roll < 55) return PocketKind::oneEntrance;
    if (roll < 75) return PocketKind::twoEntrances;
    if (roll < 85) return PocketKind::threeEntrances;
    return PocketKind::oneWayEntry;
  }

  // Mostly small pockets, some beyond the default size limit of 50.
  uint32_t drawSize() {
    const uint32_t roll = random_.below(100);
    if (roll < 68) return random_.between(5, 15);
    if (roll < 90) return random_.between(16, 45);
    if (roll < 97) return random_.between(46, 120);
    return random_.between(121, 190);
  }

  // --- The open space -------------------------------------------------------
  bool isOpen(uint32_t cell) const { return cell < gridCells_ && !withoutData_[cell]; }

  // A random cell at most `radius` steps away in each direction, if the draw
  // lands on the grid.
  std::optional<uint32_t> nearby(uint32_t cell, uint32_t radius) {
    const auto x = static_cast<int64_t>(cell % width_) + random_.between(0, 2 * radius) - radius;
    const auto y = static_cast<int64_t>(cell / width_) + random_.between(0, 2 * radius) - radius;
    if (x < 0 || y < 0 || x >= width_) return std::nullopt;
    const auto found = static_cast<uint64_t>(y) * width_ + static_cast<uint64_t>(x);
    if (found >= gridCells_) return std::nullopt;
    return static_cast<uint32_t>(found);
  }

  uint32_t distance(uint32_t a, uint32_t b) const {
    const auto dx = static_cast<int64_t>(a % width_) - static_cast<int64_t>(b % width_);
    const auto dy = static_cast<int64_t>(a / width_) - static_cast<int64_t>(b / width_);
    return static_cast<uint32_t>(std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy));
  }

  void chooseSectorsWithoutData() {
    withoutData_.assign(gridCells_, false);
    const uint32_t wanted = std::max(1u, gridCells_ * 15 / 1000);
    for (uint32_t placed = 0; placed < wanted;) {
      const uint32_t cell = random_.below(gridCells_);
      if (withoutData_[cell]) continue;
      withoutData_[cell] = true;
      ++placed;
    }
  }

  // A random spanning tree over neighbouring cells (so that all of space is
  // connected and its dead ends form by themselves), then extra warps to
  // nearby cells until each sector has about the number of warps it drew.
  void buildOpenSpace() {
    std::vector<std::pair<uint32_t, uint32_t>> edges;
    for (uint32_t cell = 0; cell < gridCells_; ++cell) {
      if (!isOpen(cell)) continue;
      const uint32_t x = cell % width_;
      const std::array<std::optional<uint32_t>, 4> neighbours = {
          x + 1 < width_ ? std::optional(cell + 1) : std::nullopt,
          x > 0 ? std::optional(cell + width_ - 1) : std::nullopt, std::optional(cell + width_),
          x + 1 < width_ ? std::optional(cell + width_ + 1) : std::nullopt};
      for (const std::optional<uint32_t>& other : neighbours) {
        if (other && isOpen(*other)) edges.emplace_back(cell, *other);
      }
    }
    random_.shuffle(edges);
    constexpr uint32_t kTreeLinkCap = 4;
    DisjointSets sets(gridCells_);
    for (const auto& [a, b] : edges) {
      if (count(a) >= kTreeLinkCap || count(b) >= kTreeLinkCap) continue;
      if (sets.join(a, b)) addTwoWay(a, b);
    }
    // Cells that the capped tree left apart are joined to the cell before.
    std::optional<uint32_t> previous;
    for (uint32_t cell = 0; cell < gridCells_; ++cell) {
      if (!isOpen(cell)) continue;
      if (previous && sets.find(*previous) != sets.find(cell) && canLink(*previous, cell)) {
        sets.join(*previous, cell);
        addTwoWay(*previous, cell);
      }
      previous = cell;
    }
    addExtraWarps();
    for (uint32_t cell = 0; cell < gridCells_; ++cell) {
      if (withoutData_[cell]) warpIntoSectorWithoutData(cell);
    }
  }

  // Warps per sector in the open space: mostly two to four.
  uint32_t drawWarpTarget() {
    const uint32_t roll = random_.below(1000);
    if (roll < 60) return 1;
    if (roll < 300) return 2;
    if (roll < 630) return 3;
    if (roll < 850) return 4;
    if (roll < 945) return 5;
    return 6;
  }

  void addExtraWarps() {
    std::vector<uint32_t> target(gridCells_, 0);
    std::vector<uint32_t> order;
    for (uint32_t cell = 0; cell < gridCells_; ++cell) {
      if (!isOpen(cell)) continue;
      target[cell] = drawWarpTarget();
      order.push_back(cell);
    }
    random_.shuffle(order);
    constexpr int kTries = 16;
    for (uint32_t cell : order) {
      for (int tries = 0; tries < kTries && count(cell) < target[cell]; ++tries) {
        const std::optional<uint32_t> other = nearby(cell, 2);
        if (!other || !isOpen(*other) || count(*other) >= target[*other]) continue;
        if (!canLink(cell, *other)) continue;
        // A share of the warps lead one way only.
        if (random_.percent(25)) {
          addOneWay(cell, *other);
        } else {
          addTwoWay(cell, *other);
        }
      }
    }
  }

  // A sector without data is known only from the warps into it.
  void warpIntoSectorWithoutData(uint32_t cell) {
    const uint32_t wanted = random_.between(1, 3);
    for (uint32_t tries = 0, added = 0; tries < 12 && added < wanted; ++tries) {
      const std::optional<uint32_t> from = nearby(cell, 1);
      if (!from || !isOpen(*from) || room(*from) == 0 || has(*from, cell)) continue;
      addOneWay(*from, cell);
      ++added;
    }
  }

  // An open sector with room for one more warp, drawn by `pick` where it can
  // be, otherwise the first one on the grid.
  template <typename Pick>
  std::optional<uint32_t> openSector(Pick pick) {
    for (int tries = 0; tries < 64; ++tries) {
      if (const std::optional<uint32_t> cell = pick(); cell) return cell;
    }
    return std::nullopt;
  }

  uint32_t pickDoor() {
    const std::optional<uint32_t> door = openSector([this]() -> std::optional<uint32_t> {
      const uint32_t cell = random_.below(gridCells_);
      if (!isOpen(cell) || count(cell) == 0 || room(cell) == 0) return std::nullopt;
      return cell;
    });
    if (door) return *door;
    for (uint32_t cell = 0; cell < gridCells_; ++cell) {
      if (isOpen(cell) && room(cell) > 0) return cell;
    }
    throw std::logic_error("no open sector has room for a pocket");
  }

  // A second or third entrance: near the door but not one of its neighbours,
  // where the door's growth would meet it too early.
  std::optional<uint32_t> pickEntrance(uint32_t door, std::optional<uint32_t> other) {
    return openSector([&]() -> std::optional<uint32_t> {
      const std::optional<uint32_t> cell = nearby(door, 4);
      if (!cell || !isOpen(*cell) || room(*cell) == 0 || distance(*cell, door) < 2) {
        return std::nullopt;
      }
      if (linked(door, *cell) || cell == other) return std::nullopt;
      return cell;
    });
  }

  // A pocket of plan.size interior slots from `first` on, behind a door of
  // the open space. Its interior is a random tree with a few loops, reached
  // from the door through its first slot. A pocket with more entrances has a
  // tail of two slots behind its deepest sector whose end leads to the other
  // entrances, so that the growth from the door takes that end last and the
  // other entrances are the only sectors left to expand; and a side chain of
  // two slots on its first sector, so that the growth from another entrance
  // expands the door before the chain's end and never sees the same pocket.
  void plantPocket(PocketPlan plan, uint32_t first) {
    const uint32_t door = pickDoor();
    if (plan.kind == PocketKind::corridor) {
      plantCorridor(door, first, plan.size);
      return;
    }
    std::array<std::optional<uint32_t>, 2> entrances;
    if (hasSeveralEntrances(plan.kind)) {
      entrances[0] = pickEntrance(door, std::nullopt);
      if (plan.kind == PocketKind::threeEntrances && entrances[0]) {
        entrances[1] = pickEntrance(door, entrances[0]);
      }
      if (!entrances[0] || (plan.kind == PocketKind::threeEntrances && !entrances[1])) {
        plan.kind = PocketKind::oneEntrance;
      }
    }
    const bool several = hasSeveralEntrances(plan.kind);
    const uint32_t treeSize = several ? plan.size - kTailLength - kSideChainLength : plan.size;
    growTree(first, treeSize);
    addTwoWay(door, first);
    if (several) {
      const uint32_t tail = first + treeSize;
      addTwoWay(deepest(first, treeSize), tail);
      addTwoWay(tail, tail + 1);
      const uint32_t side = tail + kTailLength;
      addTwoWay(first, side);
      addTwoWay(side, side + 1);
      for (const std::optional<uint32_t>& entrance : entrances) {
        if (entrance) addTwoWay(tail + 1, *entrance);
      }
    }
    if (plan.kind == PocketKind::oneWayEntry) {
      const std::optional<uint32_t> source = openSector([&]() -> std::optional<uint32_t> {
        const std::optional<uint32_t> cell = nearby(door, 3);
        if (!cell || !isOpen(*cell) || *cell == door || room(*cell) == 0) return std::nullopt;
        if (has(door, *cell)) return std::nullopt;
        return cell;
      });
      if (source) addOneWay(*source, first + random_.below(treeSize));
    }
    if (plan.oneWayExit) {
      const uint32_t from = first + random_.below(treeSize);
      const std::optional<uint32_t> to = nearby(door, 3);
      if (to && isOpen(*to) && *to != door && room(from) > 0) addOneWay(from, *to);
    }
  }

  // A chain of `length` slots from `first` on, from the door to an open
  // sector a few steps away, or a dead end where none has room.
  void plantCorridor(uint32_t door, uint32_t first, uint32_t length) {
    addTwoWay(door, first);
    for (uint32_t j = 1; j < length; ++j) addTwoWay(first + j - 1, first + j);
    const std::optional<uint32_t> end = openSector([&]() -> std::optional<uint32_t> {
      const std::optional<uint32_t> cell = nearby(door, 6);
      if (!cell || !isOpen(*cell) || room(*cell) == 0 || distance(*cell, door) < 3) {
        return std::nullopt;
      }
      return cell;
    });
    if (end) addTwoWay(first + length - 1, *end);
  }

  // A random tree on slots first..first+size-1, partly chain-like as the
  // tunnels of a real universe are, with a loop for about every sixth slot.
  void growTree(uint32_t first, uint32_t size) {
    auto cap = [first](uint32_t slot) {
      return slot == first ? kInteriorLinkCap - 1 : kInteriorLinkCap;
    };
    for (uint32_t j = 1; j < size; ++j) {
      uint32_t parent =
          random_.percent(55) ? j - 1 - random_.below(std::min(j, 2u)) : random_.below(j);
      if (count(first + parent) >= cap(first + parent)) parent = j - 1;
      addTwoWay(first + parent, first + j);
    }
    for (uint32_t loops = 0; loops < size / 6; ++loops) {
      const uint32_t a = first + random_.below(size);
      const uint32_t b = first + random_.below(size);
      if (a == b || linked(a, b) || count(a) >= cap(a) || count(b) >= cap(b)) continue;
      addTwoWay(a, b);
    }
  }

  // The last of the tree's slots farthest from its first slot.
  uint32_t deepest(uint32_t first, uint32_t size) const {
    std::vector<uint32_t> depth(size, UINT32_MAX);
    std::vector<uint32_t> queue = {first};
    depth[0] = 0;
    for (size_t at = 0; at < queue.size(); ++at) {
      const Slot& slot = out_[queue[at]];
      for (uint32_t k = 0; k < slot.count; ++k) {
        const uint32_t next = slot.to[k];
        if (next < first || next >= first + size || depth[next - first] != UINT32_MAX) continue;
        depth[next - first] = depth[queue[at] - first] + 1;
        queue.push_back(next);
      }
    }
    uint32_t best = 0;
    for (uint32_t j = 0; j < size; ++j) {
      if (depth[j] != UINT32_MAX && depth[j] >= depth[best]) best = j;
    }
    return first + best;
  }

  const uint32_t sectors_;
  Random random_;
  std::vector<PocketPlan> plans_;
  uint32_t pocketSlots_ = 0;
  uint32_t gridCells_ = 0;
  uint32_t width_ = 1;
  std::vector<bool> withoutData_;
};

// Builds a road network. Construction works on slots 0..N-1: the junctions,
// on a grid, first; then the sectors of the roads between them; then those
// of the dead ends and loops that hang off the roads. A random spanning tree
// of the grid keeps every junction reachable, and most of the other grid
// roads are built too, so that most junctions have three or four roads.
// Every fifth road or so is a long one, which takes a larger share of the
// sectors. A town (MapKind::town) keeps every road of the grid's centre, as
// direct links between its junctions, hangs its dead ends off junctions as
// pockets, and makes a few roads outside the centre one-way at their end.
class RoadMapBuilder : private WarpTable {
 public:
  RoadMapBuilder(uint32_t sectors, uint64_t seed, bool town)
      : WarpTable(sectors), sectors_(sectors), random_(seed), town_(town) {}

  std::vector<GeneratedSector> build() {
    const uint32_t junctions = sectors_ / kSectorsPerJunction;
    uint32_t width = 1;
    while (width * width < junctions) ++width;
    std::vector<std::pair<uint32_t, uint32_t>> grid;
    for (uint32_t j = 0; j < junctions; ++j) {
      if (j % width + 1 < width && j + 1 < junctions) grid.emplace_back(j, j + 1);
      if (j + width < junctions) grid.emplace_back(j, j + width);
    }
    random_.shuffle(grid);
    DisjointSets sets(junctions);
    // The centre of a town: the junctions of the middle half of the grid's
    // rows and columns.
    auto inCentre = [&](uint32_t j) {
      auto middle = [width](uint32_t at) { return 4 * at >= width && 4 * at < 3 * width; };
      return town_ && middle(j % width) && middle(j / width);
    };
    std::vector<std::pair<uint32_t, uint32_t>> roads;
    for (const auto& [a, b] : grid) {
      const bool central = inCentre(a) && inCentre(b);
      if (sets.join(a, b) || central || random_.percent(kExtraRoadPercent)) {
        roads.emplace_back(a, b);
      }
    }
    // Each sector of the roads goes to a road drawn at random, a long road
    // standing kLongRoadShare times in the draw; a town's central roads
    // take none.
    std::vector<uint32_t> draw;
    for (uint32_t road = 0; road < roads.size(); ++road) {
      if (inCentre(roads[road].first) && inCentre(roads[road].second)) continue;
      const uint32_t share = random_.percent(kLongRoadPercent) ? kLongRoadShare : 1;
      draw.insert(draw.end(), share, road);
    }
    const uint32_t deadEndSectors = sectors_ * (town_ ? kPocketPerMille : kDeadEndPerMille) / 1000;
    std::vector<uint32_t> length(roads.size(), 0);
    for (uint32_t s = junctions; s < sectors_ - deadEndSectors; ++s) {
      ++length[draw[random_.below(static_cast<uint32_t>(draw.size()))]];
    }
    // A few roads outside a town's centre, of one sector or more, end in a
    // one-way street.
    std::vector<bool> oneWay(roads.size(), false);
    const uint32_t oneWayStreets = town_ ? std::max(3u, sectors_ / kSectorsPerOneWayStreet) : 0;
    for (uint32_t made = 0, tries = 0; made < oneWayStreets && tries < 100 * oneWayStreets;
         ++tries) {
      const uint32_t road = draw[random_.below(static_cast<uint32_t>(draw.size()))];
      if (length[road] == 0 || oneWay[road]) continue;
      oneWay[road] = true;
      ++made;
    }
    uint32_t next = junctions;
    for (uint32_t road = 0; road < roads.size(); ++road) {
      uint32_t previous = roads[road].first;
      for (uint32_t k = 0; k < length[road]; ++k, ++next) {
        addTwoWay(previous, next);
        previous = next;
      }
      if (oneWay[road]) {
        addOneWay(previous, roads[road].second);
      } else {
        addTwoWay(previous, roads[road].second);
      }
    }
    while (next < sectors_) next = town_ ? addPocket(next, junctions) : addDeadEnd(next);
    return numbered(out_, {}, random_);
  }

 private:
  static constexpr uint32_t kSectorsPerJunction = 3;
  static constexpr uint32_t kExtraRoadPercent = 85;
  static constexpr uint32_t kLongRoadPercent = 20;
  static constexpr uint32_t kLongRoadShare = 8;
  static constexpr uint32_t kDeadEndPerMille = 30;
  static constexpr uint32_t kLongestDeadEnd = 20;
  // A sector on a road with fewer warps than this may get a dead end.
  static constexpr uint32_t kDeadEndLinkCap = 4;
  // A town's pockets: their share of the sectors, their longest, and the
  // junctions' warps below which one may take another.
  static constexpr uint32_t kPocketPerMille = 150;
  static constexpr uint32_t kLongestPocket = 30;
  static constexpr uint32_t kPocketLinkCap = 5;
  static constexpr uint32_t kSectorsPerOneWayStreet = 5000;

  // A pocket from `first` on behind a junction: a chain, now and then
  // closed into a loop at its far end. Returns the slot after it.
  uint32_t addPocket(uint32_t first, uint32_t junctions) {
    uint32_t from = random_.below(junctions);
    while (count(from) >= kPocketLinkCap) from = random_.below(junctions);
    const uint32_t length = std::min(random_.between(2, kLongestPocket), sectors_ - first);
    const uint32_t last = addChain(from, first, length);
    if (length >= 4 && random_.percent(50)) addTwoWay(last, first + length / 2 - 1);
    return first + length;
  }

  // A chain of sectors from `first` on, hanging off a sector of the roads;
  // now and then its end leads back to its start, a loop with one way in.
  // Returns the slot after it.
  uint32_t addDeadEnd(uint32_t first) {
    uint32_t from = random_.below(first);
    while (count(from) >= kDeadEndLinkCap) from = random_.below(first);
    const uint32_t length = std::min(random_.between(1, kLongestDeadEnd), sectors_ - first);
    const uint32_t last = addChain(from, first, length);
    if (length >= 3 && random_.percent(40)) addTwoWay(last, first);
    return first + length;
  }

  // Two-way warps from `from` along the sectors first .. first + length - 1,
  // each to the next. Returns the chain's last sector.
  uint32_t addChain(uint32_t from, uint32_t first, uint32_t length) {
    uint32_t previous = from;
    for (uint32_t k = 0; k < length; ++k) {
      addTwoWay(previous, first + k);
      previous = first + k;
    }
    return previous;
  }

  const uint32_t sectors_;
  Random random_;
  const bool town_;
};

}  // namespace

std::vector<GeneratedSector> generateMap(const MapGeneratorOptions& options) {
  if (options.sectors < kMinGeneratedSectors || options.sectors > kMaxGeneratedSectors) {
    throw std::invalid_argument("a generated map has 100 to 65535 sectors");
  }
  if (options.kind != MapKind::universe) {
    return RoadMapBuilder(options.sectors, options.seed, options.kind == MapKind::town).build();
  }
  return MapBuilder(options.sectors, options.seed).build();
}

std::vector<unsigned char> toHostRecords(const std::vector<GeneratedSector>& map) {
  std::vector<unsigned char> records(map.size() * BUBBLEFINDER_HOST_RECORD_SIZE, 0);
  for (size_t i = 0; i < map.size(); ++i) {
    unsigned char* record = records.data() + i * BUBBLEFINDER_HOST_RECORD_SIZE;
    record[BUBBLEFINDER_HOST_WARP_COUNT_OFFSET] = map[i].warpCount;
    for (size_t k = 0; k < map[i].warpCount; ++k) {
      // A 32-bit target whose upper half is zero.
      putLittleEndian16(record + BUBBLEFINDER_HOST_WARPS_OFFSET + 4 * k, map[i].warps[k]);
    }
  }
  return records;
}

bool writeBinarySectorFile(std::FILE* out, const std::vector<GeneratedSector>& map) {
  const auto n = static_cast<uint16_t>(map.size());
  SectorMap sectors;
  if (!sectors.resize(n)) return false;
  for (size_t i = 0; i < map.size(); ++i) {
    const auto s = static_cast<uint16_t>(i + 1);
    sectors.sector(s).explored = map[i].explored;
    for (size_t k = 0; k < map[i].warpCount; ++k) {
      if (!sectors.addWarp(s, map[i].warps[k])) return false;
    }
  }
  SilentConsole console;
  return bubblefinder::writeBinarySectorFile(sectors, out, n, console).ok();
}

bool writeBinarySectorFile(const std::string& path, const std::vector<GeneratedSector>& map) {
  FileHandle file(std::fopen(path.c_str(), "wb"));
  if (!file || !writeBinarySectorFile(file.get(), map)) return false;
  return std::fclose(file.release()) == 0;
}

}  // namespace bubblefinder::tools
