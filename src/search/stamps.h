// Stamps: how a search marks sectors for the current candidate and forgets
// every mark in O(1) when the next candidate starts (docs/design.md, "The
// stamps").
#ifndef BUBBLEFINDER_SEARCH_STAMPS_H_
#define BUBBLEFINDER_SEARCH_STAMPS_H_

#include <bit>
#include <cstdint>
#include <limits>

namespace bubblefinder {

// A sector's stamp less the generation's base, for the current candidate;
// any other difference is a stamp of an earlier candidate. The two marks
// that a growing candidate seldom meets come right after kMember, so that
// one comparison finds both.
enum Mark : uint16_t {
  kMember = 0,
  // Not in the candidate, but one of the seed's outside neighbours has a
  // warp into it: expanding it would meet that neighbour.
  kEntered = 1,
  kOutside = 2,
};
inline constexpr uint32_t kMarkCount = kOutside + 1;

// How far the base moves on with every candidate. Every stamp of a
// generation lies in [base, base + kMarkCount), so a step of at least
// kMarkCount keeps the generations apart; and since the step divides the
// stamps' range, the base comes back to exactly 0 when the stamps go round,
// which is when they are cleared. A step that does not divide it (3, say)
// would wrap without the clearing, and old stamps would read as marks.
inline constexpr uint32_t kStampRange = uint32_t{std::numeric_limits<uint16_t>::max()} + 1;
inline constexpr uint16_t kGenerationStep = static_cast<uint16_t>(std::bit_ceil(kMarkCount));
static_assert(kGenerationStep >= kMarkCount, "the generations' stamps would overlap");
static_assert(kStampRange % kGenerationStep == 0, "the base would wrap without a clearing");

// Moves `base` on to the next generation. True when the stamps have gone
// round their range: the caller then sets every stamp to 0, and `base` is
// already the first base after 0.
// REQUIRES: every stamp is 0 or was written as some generation's base plus
// a Mark.
constexpr bool nextGeneration(uint16_t& base) {
  base = static_cast<uint16_t>(base + kGenerationStep);
  if (base != 0) return false;
  base = kGenerationStep;
  return true;
}

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_SEARCH_STAMPS_H_
