// A bubble: a group of sectors grown from a seed, with the sectors through
// which it is entered.
#ifndef BUBBLEFINDER_BUBBLES_BUBBLE_H_
#define BUBBLEFINDER_BUBBLES_BUBBLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace bubblefinder {

// The bounds that every bubble of one search obeys, and how its arrays are
// obtained. Owned by the search; bubbles keep a pointer to it.
struct BubbleLimits {
  size_t maxSectorCount = 51;   // maxSectors + maxEntrances
  size_t maxEntranceCount = 1;  // maxEntrances
  bool preallocate = false;     // full-size arrays up front, never regrown
};

// One bubble. Owns its sector and entrance lists, both in one block of
// memory (the sectors' room, then the entrances'), so that recording a bubble
// costs one allocation; `sectors()` starts with the seed, which is also the
// first entrance. Of the one-way exits only the number is ever looked at, so
// only the number is kept.
// REQUIRES: the limits outlive the bubble.
class Bubble {
 public:
  // A bubble recorded by the search, with the given contents as they stand.
  Bubble(const BubbleLimits& limits, std::span<const uint16_t> sectors,
         std::span<const uint16_t> entrances, size_t oneWayExitCount, uint8_t outsideEntry);
  // A copy has arrays of exactly its contents, or full-size ones when the
  // limits preallocate.
  Bubble(const Bubble& other);
  Bubble& operator=(const Bubble& other) = delete;
  Bubble(Bubble&& other) noexcept = default;
  Bubble& operator=(Bubble&& other) noexcept = default;
  ~Bubble() = default;

  // Same counts, same flag: what equals() compares but the sectors.
  bool sameCountsAs(const Bubble& other) const;
  // "N:S1:S1:S2:...:Sk;" with one entrance, "N:S1:S2:...:Sk;" otherwise.
  void appendText(std::string& out) const;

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
  // Same counts, same flag, same sectors in the same order.
  bool equals(const Bubble& other) const;
  // At least as many sectors, every sector of `other`, no more entrances.
  bool covers(const Bubble& other) const;
  // appendText() into a string of its own.
  std::string toText() const;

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
