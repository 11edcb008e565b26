// A bubble: a group of sectors grown from a seed, with the sectors through
// which it is entered.
#ifndef BUBBLEFINDER_BUBBLES_BUBBLE_H_
#define BUBBLEFINDER_BUBBLES_BUBBLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/sector_digits.h"

namespace bubblefinder {

// The bounds that every bubble of one search obeys, and how its arrays are
// obtained. Owned by the search; bubbles keep a pointer to it.
struct BubbleLimits {
  size_t maxSectorCount = 51;   // maxSectors + maxEntrances
  size_t maxEntranceCount = 1;  // maxEntrances
  bool preallocate = false;     // full-size arrays up front, never regrown
};

// A bubble read where it lies, in a Bubble or in a BubbleList: its sectors
// (the seed first), its entrances (the seed first), the number of its one-way
// exits and its outside-entry mark. A view is small and copied by value.
// REQUIRES: what it views outlives it.
class BubbleView {
 public:
  BubbleView(std::span<const uint16_t> sectors, std::span<const uint16_t> entrances,
             size_t oneWayExitCount, uint8_t outsideEntry)
      : sectors_(sectors),
        entrances_(entrances),
        oneWayExitCount_(oneWayExitCount),
        outsideEntry_(outsideEntry) {}

  std::span<const uint16_t> sectors() const { return sectors_; }
  std::span<const uint16_t> entrances() const { return entrances_; }
  size_t sectorCount() const { return sectors_.size(); }
  size_t entranceCount() const { return entrances_.size(); }
  size_t oneWayExitCount() const { return oneWayExitCount_; }
  uint8_t outsideEntry() const { return outsideEntry_; }

  // Same counts, same flag: what equals() compares but the sectors.
  bool sameCountsAs(const BubbleView& other) const;
  // Same counts, same flag, same sectors in the same order.
  bool equals(const BubbleView& other) const;
  // At least as many sectors, every sector of `other`, no more entrances.
  bool covers(const BubbleView& other) const;
  // "N:S1:S1:S2:...:Sk;" with one entrance, "N:S1:S2:...:Sk;" otherwise.
  void appendText(std::string& out) const;
  // appendText() into a string of its own.
  std::string toText() const;
  // Exactly as many bytes as appendText() appends.
  size_t textBytes() const;
  // At least as many bytes as appendText() appends, and the room that
  // writeText() needs: a few more.
  size_t mostTextBytes() const;
  // Writes what appendText() appends at `at`, which has room for
  // mostTextBytes(), or for textBytes() and kSectorDigitsPiece more;
  // returns the end of what it wrote. Bytes past the end may be written.
  char* writeText(char* at) const;

 private:
  std::span<const uint16_t> sectors_;
  std::span<const uint16_t> entrances_;
  size_t oneWayExitCount_;
  uint8_t outsideEntry_;
};

// One bubble with lists of its own, both in one block of memory (the
// sectors' room, then the entrances'): for building and comparing bubbles
// piece by piece, and for appending them to a BubbleList, into which the
// search records its bubbles directly. `sectors()` starts with the seed,
// which is also the first entrance. Of the one-way exits only the number is
// ever looked at, so only the number is kept.
// REQUIRES: the limits outlive the bubble.
class Bubble {
 public:
  // A bubble with the given contents.
  Bubble(const BubbleLimits& limits, std::span<const uint16_t> sectors,
         std::span<const uint16_t> entrances, size_t oneWayExitCount, uint8_t outsideEntry);
  // A copy has arrays of exactly its contents, or full-size ones when the
  // limits preallocate.
  Bubble(const Bubble& other);
  Bubble& operator=(const Bubble& other) = delete;
  Bubble(Bubble&& other) noexcept = default;
  Bubble& operator=(Bubble&& other) noexcept = default;
  ~Bubble() = default;

  const BubbleLimits& limits() const { return *limits_; }
  BubbleView view() const { return {sectors(), entrances(), oneWayExitCount_, outsideEntry_}; }
  // See BubbleView.
  bool sameCountsAs(const Bubble& other) const { return view().sameCountsAs(other.view()); }
  void appendText(std::string& out) const { view().appendText(out); }

  std::span<const uint16_t> sectors() const { return {lists_.get(), sectorCount_}; }
  std::span<const uint16_t> entrances() const {
    return {lists_.get() + sectorRoom_, entranceCount_};
  }
  size_t sectorCount() const { return sectorCount_; }
  size_t entranceCount() const { return entranceCount_; }
  size_t oneWayExitCount() const { return oneWayExitCount_; }
  uint8_t outsideEntry() const { return outsideEntry_; }

  // Test-only: the operations below build a bubble piece by piece and
  // compare bubbles, for the tests. The search records each bubble whole
  // through the constructor above.
  explicit Bubble(const BubbleLimits& limits);
  // False, with the bubble unchanged, when the limit would be passed.
  // There is no duplicate test; callers test contains() first.
  bool addSector(uint16_t sector);
  // Adding sector 0 succeeds and changes nothing.
  bool addEntrance(uint16_t sector);
  void addOneWayExit(uint16_t sector);
  void markOutsideEntry() { outsideEntry_ = 1; }

  bool contains(uint16_t sector) const;
  bool isEntrance(uint16_t sector) const;
  bool equals(const Bubble& other) const { return view().equals(other.view()); }
  bool covers(const Bubble& other) const { return view().covers(other.view()); }
  std::string toText() const { return view().toText(); }

 private:
  // Moves the lists into a block with room for `sectorRoom` sectors and
  // `entranceRoom` entrances.
  void makeRoom(size_t sectorRoom, size_t entranceRoom);

  const BubbleLimits* limits_;
  std::unique_ptr<uint16_t[]> lists_;
  size_t sectorRoom_ = 0;
  size_t entranceRoom_ = 0;
  size_t sectorCount_ = 0;
  size_t entranceCount_ = 0;
  size_t oneWayExitCount_ = 0;
  uint8_t outsideEntry_ = 0;
};

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_BUBBLES_BUBBLE_H_
