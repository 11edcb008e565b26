#include "search/two_way_core.h"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>

namespace bubblefinder {
namespace {

// The two-way neighbours of a sector, itself left out.
struct Neighbours {
  std::array<uint16_t, SearchGraph::kSlots> places{};
  // The slot of the record that each came from.
  std::array<uint8_t, SearchGraph::kSlots> slots{};
  size_t count = 0;

  std::span<const uint16_t> all() const { return std::span(places).first(count); }
};

Neighbours neighboursIn(const SearchGraph& graph, uint32_t v) {
  Neighbours n;
  const SearchGraph::Record& record = graph.record(Place{static_cast<uint16_t>(v)});
  for (size_t k = 0; k < record.twoWayOutCount(); ++k) {
    const uint16_t w = record.takenIn[k].index;
    if (w == v) continue;
    n.places[n.count] = w;
    n.slots[n.count] = static_cast<uint8_t>(k);
    ++n.count;
  }
  return n;
}

// The two-way neighbours of every place, worked out once.
using Adjacency = std::vector<Neighbours>;

Adjacency adjacencyOf(const SearchGraph& graph) {
  Adjacency adjacency(size_t{graph.sectorCount()} + 1);
  for (uint32_t v = 1; v <= graph.sectorCount(); ++v) adjacency[v] = neighboursIn(graph, v);
  return adjacency;
}

// Paths of two-way warps from one sector that share nothing but their start,
// found by rounds of augmenting paths over the graph in which every sector
// is split into a way in and a way out, joined by room for one path. Owns
// its scratch, sized for the graph, and reuses it from one count to the next.
class DisjointPaths {
 public:
  DisjointPaths(const Adjacency& adjacency, size_t mostVisits)
      : adjacency_(adjacency),
        mostVisits_(mostVisits),
        next_(adjacency.size(), 0),
        previous_(adjacency.size(), 0),
        seen_(2 * adjacency.size(), 0),
        parent_(2 * adjacency.size(), 0) {}

  // The number of paths, up to `wanted`, from `source` to sectors marked in
  // `inCore` (each ending one path, and none passed through) or, when
  // `pairTarget` is set, to that sector alone (ending any number of them).
  // Fewer when the visits run out.
  size_t count(uint16_t source, const std::vector<uint8_t>& inCore, uint16_t pairTarget,
               size_t wanted) {
    source_ = source;
    pairTarget_ = pairTarget;
    inCore_ = &inCore;
    starts_.clear();
    size_t found = 0;
    size_t visits = 0;
    while (found < wanted && augment(visits)) ++found;
    for (const uint16_t v : touched_) next_[v] = previous_[v] = 0;
    touched_.clear();
    return found;
  }

 private:
  static uint32_t in(uint32_t v) { return 2 * v; }
  static uint32_t out(uint32_t v) { return 2 * v + 1; }

  bool isTarget(uint32_t v) const {
    return pairTarget_ != 0 ? v == pairTarget_ : (*inCore_)[v] != 0;
  }
  bool carries(uint32_t u, uint32_t w) const {
    if (u == source_) return std::find(starts_.begin(), starts_.end(), w) != starts_.end();
    return next_[u] == w;
  }

  // One round: a path in what the paths so far leave free, and the paths
  // changed along it. False when there is none, or the visits ran out.
  bool augment(size_t& visits) {
    ++round_;
    queue_.assign(1, out(source_));
    seen_[out(source_)] = round_;
    auto reach = [this](uint32_t node, uint32_t from) {
      if (seen_[node] == round_) return;
      seen_[node] = round_;
      parent_[node] = from;
      queue_.push_back(node);
    };
    for (size_t at = 0; at < queue_.size(); ++at) {
      if (++visits > mostVisits_) return false;
      const uint32_t node = queue_[at];
      const uint32_t v = node / 2;
      if (node == in(v)) {
        if (isTarget(v)) {
          if (pairTarget_ != 0 || previous_[v] == 0) {
            takePath(node);
            return true;
          }
          reach(out(previous_[v]), node);
        } else if (previous_[v] == 0) {
          reach(out(v), node);
        } else {
          reach(out(previous_[v]), node);
        }
        continue;
      }
      if (v != source_ && previous_[v] != 0) reach(in(v), node);
      for (const uint16_t w : adjacency_[v].all()) {
        if (w == source_ || carries(v, w)) continue;
        reach(in(w), node);
      }
    }
    return false;
  }

  void setNext(uint32_t u, uint32_t w) {
    if (u == source_) {
      starts_.push_back(static_cast<uint16_t>(w));
    } else {
      next_[u] = static_cast<uint16_t>(w);
      touched_.push_back(static_cast<uint16_t>(u));
    }
  }
  void clearNext(uint32_t u, uint32_t w) {
    if (u == source_) {
      starts_.erase(std::find(starts_.begin(), starts_.end(), w));
    } else {
      next_[u] = 0;
    }
  }

  // Changes the paths along the round's path that ends at `last`.
  void takePath(uint32_t last) {
    std::vector<uint32_t>& path = pathScratch_;
    path.clear();
    for (uint32_t node = last; node != out(source_); node = parent_[node]) path.push_back(node);
    path.push_back(out(source_));
    std::reverse(path.begin(), path.end());
    for (size_t k = 0; k + 1 < path.size(); ++k) {
      const uint32_t a = path[k] / 2;
      const uint32_t b = path[k + 1] / 2;
      if (a == b) continue;  // into or out of one sector's room
      if (path[k] == out(a)) {
        setNext(a, b);
      } else {
        clearNext(b, a);
      }
    }
    // Where each path comes from, anew.
    for (const uint16_t v : touched_) previous_[v] = 0;
    for (const uint16_t first : starts_) {
      uint32_t previous = source_;
      uint32_t v = first;
      while (true) {
        previous_[v] = static_cast<uint16_t>(previous);
        touched_.push_back(static_cast<uint16_t>(v));
        if (isTarget(v)) break;
        previous = v;
        v = next_[v];
      }
    }
  }

  const Adjacency& adjacency_;
  const size_t mostVisits_;
  uint32_t source_ = 0;
  uint32_t pairTarget_ = 0;
  const std::vector<uint8_t>* inCore_ = nullptr;
  // By place: the next sector of the path through it, and the one before
  // (the source's, for a path's first sector); 0 for none.
  std::vector<uint16_t> next_;
  std::vector<uint16_t> previous_;
  std::vector<uint16_t> starts_;
  std::vector<uint16_t> touched_;
  // By way in (2v) and way out (2v + 1): the round that reached it, and from
  // where.
  std::vector<uint32_t> seen_;
  std::vector<uint32_t> parent_;
  uint32_t round_ = 0;
  std::vector<uint32_t> queue_;
  std::vector<uint32_t> pathScratch_;
};

// The core grown from one start, or an empty one.
std::vector<uint8_t> coreFrom(const Adjacency& adjacency, uint32_t start, DisjointPaths& paths,
                              size_t& size) {
  const auto n = static_cast<uint32_t>(adjacency.size() - 1);
  std::vector<uint8_t> inCore(size_t{n} + 1, 0);
  size = 0;
  const Neighbours& around = adjacency[start];
  const std::vector<uint8_t> none;
  // Two neighbours of the start that two other sectors cannot part.
  bool started = false;
  for (size_t i = 0; i < around.count && !started; ++i) {
    for (size_t j = i + 1; j < around.count && !started; ++j) {
      const uint16_t a = around.places[i];
      const uint16_t b = around.places[j];
      const Neighbours& ofA = adjacency[a];
      const bool joined = std::find(ofA.all().begin(), ofA.all().end(), b) != ofA.all().end() ||
                          paths.count(a, none, b, 3) == 3;
      if (!joined) continue;
      inCore[start] = inCore[a] = inCore[b] = 1;
      size = 3;
      started = true;
    }
  }
  if (!started) return inCore;

  std::vector<uint32_t> queue;
  std::vector<uint8_t> queued(size_t{n} + 1, 0);
  auto degree = [&adjacency](uint32_t v) { return adjacency[v].count; };
  // The end of the chain of sectors with two two-way warps that starts at
  // `first`, next to v: the first sector that has another number of them or
  // is in the core (v itself for a loop).
  auto chainEnd = [&](uint32_t v, uint32_t first) {
    uint32_t previous = v;
    uint32_t at = first;
    for (uint32_t steps = 0; steps < n && inCore[at] == 0 && degree(at) == 2; ++steps) {
      const Neighbours& chain = adjacency[at];
      const uint32_t following = chain.places[0] == previous ? chain.places[1] : chain.places[0];
      previous = at;
      at = following;
    }
    return at;
  };
  // Whether chains from v, or its warps, reach three different sectors of
  // the core: three paths that share nothing but v, found without a search
  // (the chains of two neighbours are one only when they end at v).
  auto chainsReachThree = [&](uint32_t v) {
    std::array<uint32_t, SearchGraph::kSlots> ends{};
    size_t found = 0;
    for (const uint16_t first : adjacency[v].all()) {
      const uint32_t end = chainEnd(v, first);
      if (inCore[end] == 0 ||
          std::find(ends.begin(), ends.begin() + found, end) != ends.begin() + found) {
        continue;
      }
      ends[found++] = end;
    }
    return found >= 3;
  };
  // Queues the sectors of three or more two-way warps next to v, or at the
  // far ends of the chains of sectors with two that start next to it: only
  // those can have three paths.
  auto queueAround = [&](uint32_t v) {
    for (const uint16_t first : adjacency[v].all()) {
      const uint32_t at = chainEnd(v, first);
      if (inCore[at] == 0 && queued[at] == 0 && degree(at) >= 3) {
        queued[at] = 1;
        queue.push_back(at);
      }
    }
  };
  for (uint32_t v = 1; v <= n; ++v) {
    if (inCore[v] != 0) queueAround(v);
  }
  for (size_t at = 0; at < queue.size(); ++at) {
    const uint32_t v = queue[at];
    queued[v] = 0;
    if (inCore[v] != 0) continue;
    if (!chainsReachThree(v) && paths.count(static_cast<uint16_t>(v), inCore, 0, 3) < 3) continue;
    inCore[v] = 1;
    ++size;
    queueAround(v);
  }
  return inCore;
}

}  // namespace

TwoWayCore::TwoWayCore(const SearchGraph& graph, size_t sizeLimit, size_t mostVisits)
    : byPlace_(size_t{graph.sectorCount()} + 1, 0) {
  const uint32_t n = graph.sectorCount();
  const Adjacency adjacency = adjacencyOf(graph);
  DisjointPaths paths(adjacency, mostVisits);

  // Starts with the most two-way warps first; a few are tried, each outside
  // the cores grown before, until a core holds half the sectors with three
  // or more, and the largest core is kept.
  std::vector<uint32_t> starts;
  for (uint32_t v = 1; v <= n; ++v) {
    if (adjacency[v].count >= 3) starts.push_back(v);
  }
  std::stable_sort(starts.begin(), starts.end(), [&adjacency](uint32_t a, uint32_t b) {
    return adjacency[a].count > adjacency[b].count;
  });
  constexpr size_t kStartsTried = 4;
  std::vector<uint8_t> inCore(size_t{n} + 1, 0);
  std::vector<uint8_t> triedCores(size_t{n} + 1, 0);
  size_t tried = 0;
  for (const uint32_t start : starts) {
    if (tried == kStartsTried || 2 * size_ > starts.size()) break;
    if (triedCores[start] != 0) continue;
    ++tried;
    size_t size = 0;
    std::vector<uint8_t> core = coreFrom(adjacency, start, paths, size);
    for (uint32_t v = 1; v <= n; ++v) triedCores[v] |= core[v];
    if (size > size_) {
      size_ = size;
      inCore = std::move(core);
    }
  }
  if (size_ == 0) return;
  uint32_t root = 1;
  while (inCore[root] == 0) ++root;

  // The core's component, walked depth first from the root without
  // recursion: the order in which each sector is met, the earliest order its
  // subtree reaches back to, its parent, and its subtree's sectors and
  // sectors of the core.
  std::vector<uint32_t> order(size_t{n} + 1, 0);
  std::vector<uint32_t> low(size_t{n} + 1, 0);
  std::vector<uint32_t> parent(size_t{n} + 1, 0);
  std::vector<uint32_t> below(size_t{n} + 1, 1);
  std::vector<uint32_t> coreBelow(size_t{n} + 1, 0);
  std::vector<uint32_t> component;
  struct Frame {
    uint32_t v;
    size_t next;
  };
  std::vector<Frame> stack = {{root, 0}};
  uint32_t nextOrder = 1;
  order[root] = low[root] = nextOrder++;
  component.push_back(root);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const uint32_t v = frame.v;
    const Neighbours& around = adjacency[v];
    if (frame.next < around.count) {
      const uint32_t w = around.places[frame.next++];
      if (order[w] == 0) {
        order[w] = low[w] = nextOrder++;
        parent[w] = v;
        component.push_back(w);
        stack.push_back({w, 0});
      } else if (w != parent[v]) {
        low[v] = std::min(low[v], order[w]);
      }
      continue;
    }
    coreBelow[v] += inCore[v];
    stack.pop_back();
    if (parent[v] != 0) {
      const uint32_t p = parent[v];
      low[p] = std::min(low[p], low[v]);
      below[p] += below[v];
      coreBelow[p] += coreBelow[v];
    }
  }
  componentSize_ = static_cast<uint32_t>(component.size());

  // The bound, from the parts of the component outside the core: each with
  // its size and the sectors of the core it touches (one, two, or more).
  std::vector<uint32_t> part(size_t{n} + 1, 0);
  std::vector<uint32_t> cutByOne(size_t{n} + 1, 0);
  std::unordered_map<uint32_t, uint32_t> cutByTwo;
  uint32_t largestPart = 0;
  uint32_t secondPart = 0;
  std::vector<uint32_t> queue;
  uint32_t parts = 0;
  for (const uint32_t first : component) {
    if (inCore[first] != 0 || part[first] != 0) continue;
    part[first] = ++parts;
    queue.assign(1, first);
    std::array<uint32_t, 2> touched{};
    size_t touchedCount = 0;
    for (size_t at = 0; at < queue.size(); ++at) {
      for (const uint16_t w : adjacency[queue[at]].all()) {
        if (inCore[w] != 0) {
          if (touchedCount < 2 && std::find(touched.begin(), touched.begin() + touchedCount, w) ==
                                      touched.begin() + touchedCount) {
            touched[touchedCount++] = w;
          } else if (touchedCount >= 2 && w != touched[0] && w != touched[1]) {
            touchedCount = 3;
          }
        } else if (part[w] == 0) {
          part[w] = parts;
          queue.push_back(w);
        }
      }
    }
    const auto size = static_cast<uint32_t>(queue.size());
    if (size > largestPart) {
      secondPart = largestPart;
      largestPart = size;
    } else {
      secondPart = std::max(secondPart, size);
    }
    if (touchedCount == 1) cutByOne[touched[0]] += size;
    if (touchedCount == 2) {
      cutByTwo[std::min(touched[0], touched[1]) * 65536u + std::max(touched[0], touched[1])] +=
          size;
    }
  }
  // F within the core cuts off the parts that touch only F's sectors.
  uint32_t mostByOne = 0;
  uint32_t secondByOne = 0;
  for (uint32_t v = 1; v <= n; ++v) {
    if (cutByOne[v] > mostByOne) {
      secondByOne = mostByOne;
      mostByOne = cutByOne[v];
    } else {
      secondByOne = std::max(secondByOne, cutByOne[v]);
    }
  }
  uint32_t bound = mostByOne + secondByOne;
  for (const auto& [pair, size] : cutByTwo) {
    bound = std::max(bound, size + cutByOne[pair / 65536u] + cutByOne[pair % 65536u]);
  }
  // A sector of F in a part cuts off at most the rest of that part, and the
  // other one those parts that touch it alone (it is in the core) or the
  // rest of its own part.
  if (largestPart > 0) {
    bound = std::max({bound, largestPart - 1 + mostByOne,
                      largestPart - 1 + (secondPart > 0 ? secondPart - 1 : 0)});
  }
  bound_ = bound;

  // For each seed in the component: the sectors that two-way warps join to
  // the core without passing it (C), which lie beyond its parent or beyond
  // the children whose subtrees reach above it; the root's lie beyond the
  // one child whose subtree holds the rest of the core.
  for (const uint32_t v : component) {
    const Neighbours& around = adjacency[v];
    auto childHolding = [&](uint32_t w) {
      for (const uint16_t c : around.all()) {
        if (parent[c] == v && order[c] <= order[w] && order[w] < order[c] + below[c]) return c;
      }
      return uint16_t{0};
    };
    uint32_t core = 0;
    uint32_t slots = 0;
    if (v == root) {
      uint32_t holding = 0;
      for (const uint16_t c : around.all()) {
        if (parent[c] == v && coreBelow[c] > 0) holding = c;
      }
      core = holding != 0 ? below[holding] : 0;
      for (size_t k = 0; k < around.count; ++k) {
        if (holding != 0 && childHolding(around.places[k]) == holding)
          slots |= 1u << around.slots[k];
      }
    } else {
      core = componentSize_ - 1;
      for (const uint16_t c : around.all()) {
        if (parent[c] == v && low[c] >= order[v]) core -= below[c];
      }
      for (size_t k = 0; k < around.count; ++k) {
        const uint16_t w = around.places[k];
        if (order[w] < order[v] || low[childHolding(w)] < order[v]) slots |= 1u << around.slots[k];
      }
    }
    byPlace_[v] = static_cast<uint8_t>(slots);
    if (size_t{core} + 1 > sizeLimit + bound_) byPlace_[v] |= kDecides;
  }
  for (uint32_t v = 1; v <= n; ++v) {
    // Outside the component, C is all of it, and no two-way warp leads there.
    if (order[v] == 0 && size_t{componentSize_} + 1 > sizeLimit + bound_) byPlace_[v] = kDecides;
    if (inCore[v] != 0) byPlace_[v] |= kInCore;
    decidesAny_ = decidesAny_ || (byPlace_[v] & kDecides) != 0;
  }
}

}  // namespace bubblefinder
