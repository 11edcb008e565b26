// The bubble search: the driver that takes every sector as a seed and the
// growth step that grows and accepts each candidate.
#ifndef BUBBLEFINDER_SEARCH_BUBBLE_SEARCH_H_
#define BUBBLEFINDER_SEARCH_BUBBLE_SEARCH_H_

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bubbles/bubble.h"
#include "bubbles/bubble_list.h"
#include "platform/console.h"
#include "search/far_side_growths.h"
#include "search/search_graph.h"
#include "search/shared_aids.h"
#include "search/stamps.h"
#include "search/two_way_blocks.h"
#include "search/two_way_core.h"
#include "sectors/sector_map.h"

namespace bubblefinder {

// One search over a loaded, one-way-marked map. Owns the cursor state of the
// search and the working candidate; appends accepted bubbles to the found
// list it is given. The candidate lives in buffers reused from one candidate
// to the next: whether a sector is in the candidate, one of the seed's
// outside neighbours, or entered by a warp from one of them is a per-sector
// stamp, cleared in O(1) for each candidate by a new generation, so only a
// recorded bubble needs memory of its own. Sectors are handled by their
// places in the search graph and turned back into sector numbers when a
// bubble is recorded. Running out of memory throws std::bad_alloc, leaving
// the found list valid. docs/design.md explains the data structures.
//
// A candidate whose growth must fail before it can record anything is left
// as soon as that is certain (see leaveLengths()); what it would have done
// until then changes nothing that is found. Without snapshots (maxEntrances
// 1), a candidate that puts two of the seed's two-way neighbours of one
// block of two-way warps on different sides, or must take in more sectors
// than fit, can never complete, so it is not grown at all (TwoWayBlocks).
// With snapshots and large size limits, a growth whose rest is a walk into
// a far side that records nothing more is left where that walk says
// (FarSideGrowths). With two or three entrances and large size limits, a
// candidate whose seed's two-way neighbours towards the map's core are all
// inside can record nothing once it would expand a sector of the core, so it
// is left there, or not grown when its seed is in the core (TwoWayCore).
// REQUIRES: map, settings and console outlive the search, and the limits
// outlive every bubble it finds; markOneWayWarps has run on the map.
class BubbleSearch {
 public:
  BubbleSearch(const SectorMap& map, const SearchSettings& settings, const BubbleLimits& limits,
               Console& console);
  // A search over a copy of a graph built with the same settings: searches
  // on several threads share all of it but its records (SearchGraph), and,
  // through `shared`, the blocks, the far sides' walks and the core, which
  // the first search that wants one builds for all (without, the search has
  // its own).
  // REQUIRES: `shared` outlives the search.
  BubbleSearch(SearchGraph graph, const SearchSettings& settings, const BubbleLimits& limits,
               Console& console, SharedAids* shared = nullptr);

  // Walks seeds 1..totalSectors, stopping early on the space bar (looked for
  // before the first seed and then about once a millisecond, see KeyCheck)
  // or a full found list; the bubbles found until then stay in `found`.
  void searchBubbles(BubbleList& found);

  // How searchSeeds() ended: the first seed it did not search to its end
  // (`end` when it searched them all), and whether that is because the found
  // list was full, which ends a search in the middle of that seed.
  struct SeedsSearched {
    uint32_t next;
    bool full;
  };
  // Searches the seeds with sector numbers first..end-1 in order, as
  // searchBubbles() does but without looking at the keyboard: before each
  // seed it stops once `stop` is set. A full found list ends it as it ends
  // searchBubbles(), message included. Searches of different ranges, each
  // with its own BubbleSearch and found list, may run on several threads at
  // once over one map.
  SeedsSearched searchSeeds(uint32_t first, uint32_t end, BubbleList& found,
                            const std::atomic<bool>& stop);

  // The candidates seeded so far.
  uint64_t candidatesSeeded() const { return candidatesSeeded_; }
  // The candidates left early because the walk beyond a sector they came to
  // could record nothing more.
  uint64_t candidatesLeftAtFarSides() const { return candidatesLeftAtFarSides_; }
  // The candidates not grown because their seed is in the core, and those
  // left early because a sector of the core lay ahead (TwoWayCore).
  uint64_t candidatesSkippedAtCore() const { return candidatesSkippedAtCore_; }
  uint64_t candidatesLeftAtCore() const { return candidatesLeftAtCore_; }

 private:
  static constexpr size_t kNeverLeft = SIZE_MAX;
  static constexpr uint32_t kNoSnapshot = UINT32_MAX;

  // What the candidates of one seed share: its warp targets, and the
  // sectors into which each target has a two-way warp, since a target that
  // is outside makes them fail their expansion.
  struct SeedPlan {
    uint8_t targetCount = 0;
    std::array<Place, kMaxOutWarps> targets{};
    // For each mask of targets that are outside: the targets that must fail
    // their expansion, for want of data or entered by one of them.
    std::array<uint8_t, 1u << kMaxOutWarps> failingWhenOutside{};
    // Bit i: target i is the seed itself.
    uint8_t targetIsSeed = 0;
    // The other sectors, the seed excepted, into which target j has a
    // two-way warp, in entered[j], padded with place 0: an outside target's
    // are all marked at once, without a branch on how many there are. A
    // sector entered by several targets is listed for each.
    std::array<std::array<Place, kMaxOutWarps>, kMaxOutWarps> entered{};
    // The most sectors that one target enters.
    uint8_t mostEntered = 0;
    // With the core: whether it decides for the seed's candidates, the
    // targets that must then be inside (two-way neighbours towards the
    // core), the targets in the core, and whether the seed is.
    bool coreDecides = false;
    uint8_t intoCore = 0;
    uint8_t targetsInCore = 0;
    bool seedInCore = false;
  };

  // The candidate's work list and stamps as the growth sees them. Held in
  // locals, they stay in registers across the stores into the arrays, which
  // could otherwise alias the members of the search.
  struct WorkList {
    // The graph's records, by place, for their stamps.
    SearchGraph::Record* records;
    // The candidate's places in order of entry; the first `count` in use.
    Place* places;
    size_t count;
    uint16_t base;
    // leaveLengths(), by position.
    const uint32_t* leaveLengths;
    // The length at which the list is left: that of the earliest sector in
    // it whose expansion must fail, or kNeverLeft.
    size_t leaveAt;
    size_t oneWayExits;
    // oneWayEntryMode: a sector left out has a warp into the candidate.
    uint8_t outsideEntry;

    // The sector at this position must fail its expansion.
    void failsAt(size_t position) { leaveAt = std::min<size_t>(leaveAt, leaveLengths[position]); }

    uint16_t mark(Place place) const {
      return static_cast<uint16_t>(records[place.index].stamp - base);
    }
    // Takes the sector in unless it is in already, noting whether its
    // expansion must fail; false when it is outside. REQUIRES: room for one
    // more sector, since it is written before it is known to be new.
    bool takeIn(Place place, bool failsData) {
      const uint16_t m = mark(place);
      if (m == kOutside) return false;
      const bool isNew = m != kMember;
      if (isNew && (failsData || m == kEntered)) failsAt(count);
      places[count] = place;
      count += isNew ? 1 : 0;
      records[place.index].stamp = static_cast<uint16_t>(base + kMember);
      return true;
    }
  };

  // The seed's targets joined to it by two-way warps, in classes by their
  // block of two-way warps, each with the sectors on its side of the seed.
  // A candidate can complete only if it puts every class wholly inside or
  // wholly outside, and if the seed and the sides of the classes inside fit
  // its size limit.
  struct BlockClasses {
    std::array<uint8_t, kMaxOutWarps> masks{};
    std::array<uint32_t, kMaxOutWarps> sides{};
    uint8_t count = 0;

    bool neverCompletes(uint32_t outsideBits, size_t sizeLimit) const {
      size_t inside = 1;
      for (size_t c = 0; c < count; ++c) {
        const uint32_t outside = outsideBits & masks[c];
        if (outside == masks[c]) continue;
        if (outside != 0) return true;
        inside += sides[c];
      }
      return inside > sizeLimit;
    }
  };
  BlockClasses blockClasses(uint16_t seedNumber) const;
  // Whether a candidate of the seed whose classes_ are set may complete.
  bool anyCandidateMayComplete(uint32_t allBits, bool singleNeighbourMode) const;
  // What a growth has to do with the core: nothing (the search builds
  // none), count its expansions towards building it (spentOnGrowth()), or
  // be left before it expands a sector of the core, or from `stopAt` on,
  // the position of a sector at the seeding that is in the core or must
  // fail.
  enum class CoreUse { none, waitedFor, decides };
  // Searches the candidates of one seed; false when the found list was full.
  bool searchSeed(uint16_t seedNumber, BubbleList& found);
  // Plans the candidates of the seed with this sector number.
  void planSeed(uint16_t seedNumber);
  // Seeds one candidate: the seed's warp targets whose bit is set in
  // `outsideBits` go outside, the others inside. False: stop the search.
  // kCoreDecides: the core decides for the seed's candidates whose targets
  // towards it are all inside (SeedPlan::coreDecides). kWidth: how many
  // targets, and sectors entered by each, the seeding handles, used or not;
  // kNarrow for a seed with at most that many of both (most of them).
  static constexpr size_t kNarrow = 4;
  template <bool kCoreDecides, size_t kWidth>
  bool seedCandidate(uint32_t outsideBits, BubbleList& found);
  // Seeds the candidates of the planned seed in their order, with allBits
  // one bit for each of its targets; false: stop the search.
  template <bool kCoreDecides, size_t kWidth>
  bool seedCandidates(uint32_t allBits, BubbleList& found);
  // Grows the candidate, recording snapshots and the completed candidate;
  // it is left once its work list is `leaveAt` long. False only when the
  // found list was full. kOneWayEntry: oneWayEntryMode, a growth of its own
  // so that the other one does not test for it at every expansion; likewise
  // kFarSides, whether farSides_ is asked where the growth may be left;
  // kCore, what the growth has to do with the core (CoreUse).
  template <bool kOneWayEntry, bool kFarSides, CoreUse kCore>
  bool growCandidate(size_t leaveAt, size_t stopAt, BubbleList& found);
  // growCandidate() in the form the search's settings and far sides ask for.
  template <CoreUse kCore>
  bool growWith(size_t leaveAt, size_t stopAt, BubbleList& found);
  // Whether some sector of the map has a warp that is not two-way.
  bool anyWarpNotTwoWay() const;
  // Builds the core once long growths have spent enough for it to pay.
  void buildCoreWhenDue();
  // Takes up the far sides' walks once they are settled.
  void takeUpFarSides();
  // Counts a growth abandoned with a work list of this length, if that is
  // at least half the size limit: the growths that the core may cut short
  // run to the size limit. (Counting at the growth's other ends, which are
  // taken far more often, costs 2 % of a road map's search.)
  void spentOnGrowth(size_t length) {
    if (2 * length >= sizeLimit_) longExpansions_ += length;
  }
  // Takes the neighbours of the sector at this place into the candidate;
  // false: abandon it.
  template <bool kOneWayEntry>
  bool expandSector(Place place, WorkList& list);
  // The common case of expandSector, with all warps in the record, once it
  // has passed the data tests and the first size test. It reads the first
  // kSlotsRead slots, which hold every slot in use. In oneWayEntryMode
  // (kOneWayEntry) the other sources are only looked at.
  template <bool kSlotsFailingData, bool kNearSizeLimit, size_t kSlotsRead, bool kOneWayEntry>
  bool takeInSlots(const SearchGraph::Record& s, WorkList& list);
  // The same, warp by warp, for a sector whose other sources are not in its
  // record.
  bool expandSectorInSteps(Place place, WorkList& list);
  // The two tables of the search, worked out once from the settings
  // (docs/design.md, "The two tables").
  // For each number of entrances (the seed and the unexpanded sectors), the
  // first position after whose expansion a snapshot with that many passes
  // the snapshot test: at most maxEntrances entrances, more than minSectors
  // sectors up to that position, and the entrances times the entrance
  // multiplier (the exact product) below that number of sectors; or
  // kNoSnapshot. With maxEntrances 1 or less there are no snapshots at all.
  std::vector<uint32_t> snapshotPositions() const;
  // For each position q: the length of the work list from which the growth
  // can record nothing more, once the sector at q must fail its expansion.
  std::vector<uint32_t> leaveLengths() const;
  // Records the candidate as it stands, with the seed and the sectors from
  // `firstUnexpanded` on as its entrances, unless oneWayEntryMode asks for a
  // one-way entry that it lacks. False, printing the full-list message, when
  // the list is full.
  bool accept(size_t firstUnexpanded, BubbleList& found);
  // Whether a one-way warp from outside enters a sector of the candidate that
  // is neither the seed nor one of the sectors from `firstUnexpanded` on.
  bool hasOneWayEntry(size_t firstUnexpanded) const;

  std::span<const Place> candidatePlaces() const { return {places_.data(), sectorCount_}; }
  uint16_t& stamp(Place place) { return graph_.records()[place.index].stamp; }
  bool contains(Place place) const { return graph_.record(place).stamp == stampOf(kMember); }
  uint16_t stampOf(Mark mark) const { return static_cast<uint16_t>(base_ + mark); }
  void startGeneration();

  // The map laid out for the search; the stamps in its records are the
  // search's.
  SearchGraph graph_;
  const SearchSettings& settings_;
  Console& console_;
  const BubbleLimits& limits_;
  const size_t sizeLimit_;
  const uint16_t minSectors_;
  const uint8_t maxEntrances_;
  const bool oneWayEntryMode_;
  // snapshotPositions(), indexed by the number of entrances.
  const std::vector<uint32_t> snapshotFrom_;
  // leaveLengths(), indexed by position.
  const std::vector<uint32_t> leaveAt_;

  // The candidate: its sectors in order of entry, by their places in the
  // graph (the work list, of which the first sectorCount_ are in use), the
  // number of its one-way exits and its outside-entry mark.
  std::vector<Place> places_;
  size_t sectorCount_ = 0;
  size_t oneWayExits_ = 0;
  uint8_t outsideEntry_ = 0;
  // Scratch for recording a bubble, by sector number.
  std::vector<uint16_t> recordedSectors_;
  // The candidate whose sectors recordedSectors_ holds (candidatesSeeded_
  // when it was recorded): its later snapshots only add sectors to them.
  uint64_t recordedCandidate_ = 0;
  std::vector<uint16_t> entrances_;

  // Per sector, in its record in the graph: base_ plus its Mark while it
  // has one for the current candidate. base_ moves on by kGenerationStep
  // with every candidate; the stamps are cleared when they go round. Place
  // 0, which fills the unused slots of the graph's records, is always a
  // member.
  uint16_t base_ = 0;

  Place seedPlace_;
  SeedPlan plan_;
  // The blocks and the core, in the search's own aids or in those it shares;
  // each is read-only once built.
  std::unique_ptr<SharedAids> ownAids_;
  SharedAids* aids_;
  // Built only for a search without snapshots, which is all it serves; null
  // until there, while another search builds them.
  const TwoWayBlocks* blocks_ = nullptr;
  // Built only for a search with snapshots and a size limit of at least
  // kFarSidesFrom: below it, growths are too short for walks to pay.
  static constexpr size_t kFarSidesFrom = 1000;
  std::optional<FarSideGrowths> farSides_;
  // Until the aids' walks are settled.
  bool farSidesWanted_ = false;
  BlockClasses classes_;
  // Built only with two or three entrances, a size limit of at least
  // kFarSidesFrom on a map larger than it with some warp that is not
  // two-way (else the far-side walks leave what it would), and once growths
  // abandoned with
  // half the size limit or more have taken in kCoreAfterExpansions sectors
  // per sector of the map: where growths stay short, or other tests leave
  // them early, it costs more than it spares.
  static constexpr uint64_t kCoreAfterExpansions = 8;
  // Wanted until the aids' core is settled.
  bool coreWanted_ = false;
  const TwoWayCore* core_ = nullptr;
  uint64_t longExpansions_ = 0;

  uint64_t candidatesSeeded_ = 0;
  uint64_t candidatesLeftAtFarSides_ = 0;
  uint64_t candidatesSkippedAtCore_ = 0;
  uint64_t candidatesLeftAtCore_ = 0;
};

// The limits of the bubbles of a search with these settings.
BubbleLimits bubbleLimits(const SearchSettings& settings);

// The warning printed when the found list is full.
std::string fullListMessage(uint32_t maxBubbles);

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_BUBBLE_SEARCH_H_
