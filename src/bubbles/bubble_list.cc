#include "bubbles/bubble_list.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bubblefinder {
namespace {

// Numbers per block of a store: from 8 KiB, twice as many as the block before
// up to 2 MiB, or one bubble's when that is more.
constexpr size_t kFirstBlockNumbers = size_t{1} << 12;
constexpr size_t kLargestBlockNumbers = size_t{1} << 20;

}  // namespace

uint16_t* BubbleList::Store::take(size_t count) {
  if (count == 0) return nullptr;
  if (blocks_.empty() || !fits(count)) {
    const size_t room =
        std::max(std::clamp(2 * room_, kFirstBlockNumbers, kLargestBlockNumbers), count);
    // Uninitialised, as make_unique_for_overwrite would leave them.
    blocks_.push_back(std::unique_ptr<uint16_t[]>(new uint16_t[room]));
    room_ = room;
    used_ = 0;
  }
  uint16_t* const at = blocks_.back().get() + used_;
  used_ += count;
  return at;
}

bool BubbleList::append(const BubbleLimits& limits, std::span<const uint16_t> sectors,
                        std::span<const uint16_t> entrances, size_t oneWayExitCount,
                        uint8_t outsideEntry) {
  if (limits.preallocate) {
    sectorRoom_ = limits.maxSectorCount;
    entranceRoom_ = limits.maxEntranceCount;
  }
  return appendCopy(BubbleView(sectors, entrances, oneWayExitCount, outsideEntry), sectorRoom_,
                    entranceRoom_);
}

bool BubbleList::append(const Bubble& bubble) {
  const BubbleView view = bubble.view();
  return append(bubble.limits(), view.sectors(), view.entrances(), view.oneWayExitCount(),
                view.outsideEntry());
}

bool BubbleList::appendCopy(const BubbleView& bubble, size_t sectorRoom, size_t entranceRoom) {
  if (full()) return false;
  const std::span<const uint16_t> sectors = bubble.sectors();
  const uint16_t* at = nullptr;
  if (!entries_.empty() && sectorRoom == 0) {
    // Shares the sectors of the bubble before when it begins with them and
    // they are the last ones stored.
    const Entry& last = entries_.back();
    const size_t shared = last.sectorCount;
    if (last.sectors + shared == sectors_.next() && shared <= sectors.size() &&
        sectors_.fits(sectors.size() - shared) &&
        std::equal(last.sectors, last.sectors + shared, sectors.begin())) {
      uint16_t* const added = sectors_.take(sectors.size() - shared);
      std::copy(sectors.begin() + static_cast<std::ptrdiff_t>(shared), sectors.end(), added);
      at = last.sectors;
    }
  }
  if (at == nullptr) {
    uint16_t* const copy = sectors_.take(std::max(sectorRoom, sectors.size()));
    std::copy(sectors.begin(), sectors.end(), copy);
    at = copy;
  }
  const std::span<const uint16_t> entrances = bubble.entrances();
  uint16_t* const entrancesAt = entrances_.take(std::max(entranceRoom, entrances.size()));
  std::copy(entrances.begin(), entrances.end(), entrancesAt);
  entries_.emplace_back(at, entrancesAt, static_cast<uint32_t>(sectors.size()),
                        static_cast<uint32_t>(bubble.oneWayExitCount()),
                        static_cast<uint16_t>(entrances.size()), bubble.outsideEntry());
  return true;
}

size_t BubbleList::join(std::vector<BubbleList>& parts, std::span<const Stretch> stretches,
                        const RangeRunner& runner) {
  // Where each stretch's records go.
  std::vector<size_t> startOf(stretches.size() + 1, 0);
  for (size_t k = 0; k < stretches.size(); ++k) {
    startOf[k + 1] = startOf[k] + (stretches[k].end - stretches[k].begin);
  }
  const size_t taken = std::min<size_t>(startOf.back(), capacity_);
  entries_.resize(taken);
  const auto copyRange = [&](size_t begin, size_t end) {
    // The stretch that holds record `begin`, then those after it.
    size_t k = static_cast<size_t>(std::upper_bound(startOf.begin(), startOf.end(), begin) -
                                   startOf.begin() - 1);
    for (size_t at = begin; at < end; ++k) {
      const Stretch& stretch = stretches[k];
      const size_t from = stretch.begin + (at - startOf[k]);
      const size_t count = std::min(end, startOf[k + 1]) - at;
      const Entry* source = parts[stretch.part].entries_.data() + from;
      std::copy(source, source + count, entries_.begin() + static_cast<std::ptrdiff_t>(at));
      at += count;
    }
  };
  if (runner) {
    runner(taken, copyRange);
  } else {
    copyRange(0, taken);
  }
  for (BubbleList& part : parts) {
    sectorRoom_ = std::max(sectorRoom_, part.sectorRoom_);
    entranceRoom_ = std::max(entranceRoom_, part.entranceRoom_);
    joined_.push_back(std::move(part.sectors_));
    joined_.push_back(std::move(part.entrances_));
    part.entries_ = {};
    part.sectors_ = {};
    part.entrances_ = {};
  }
  return taken;
}

std::string BubbleList::resultText(const RangeRunner& runner) const {
  // The bubbles from `begin` to `end`: first the length of their text,
  // then where it begins.
  struct Piece {
    size_t begin;
    size_t end;
    size_t at;
  };
  std::vector<Piece> pieces = madeByRanges<Piece>(runner, size(), [this](size_t begin, size_t end) {
    Piece piece{begin, end, 0};
    for (size_t i = begin; i < end; ++i) piece.at += (*this)[i].textBytes();
    return std::optional<Piece>(piece);
  });
  // Each piece's length becomes where its text begins, after the space.
  size_t length = 1;
  for (Piece& piece : pieces) length += std::exchange(piece.at, length);
  std::string text(length, ' ');
  runByRanges(runner, size(), [&](size_t begin, size_t end) {
    // writeText() may write a few bytes past a bubble's text, where the
    // next piece's may begin on another thread: the bubbles at a piece's
    // end, without that room after them, are written apart and copied.
    std::string apart;
    // The pieces that begin in this range, wherever they end.
    auto piece = std::lower_bound(pieces.begin(), pieces.end(), begin,
                                  [](const Piece& a, size_t at) { return a.begin < at; });
    for (; piece != pieces.end() && piece->begin < end; ++piece) {
      char* at = text.data() + piece->at;
      const char* const pieceEnd =
          text.data() + (piece + 1 == pieces.end() ? length : (piece + 1)->at);
      for (size_t i = piece->begin; i < piece->end; ++i) {
        const BubbleView bubble = (*this)[i];
        if (bubble.mostTextBytes() <= static_cast<size_t>(pieceEnd - at)) {
          at = bubble.writeText(at);
        } else {
          apart.clear();
          bubble.appendText(apart);
          at = std::copy(apart.begin(), apart.end(), at);
        }
      }
    }
  });
  return text;
}

}  // namespace bubblefinder
