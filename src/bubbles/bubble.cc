/*
 * Stores a bubble's sectors and entrances in one block, compares bubbles and writes them as text.
 * The constructors and the two add methods get their memory from makeRoom(), which carries over
 * whatever the current counts cover. The sectors fill the block from its start and the entrances
 * begin at sectorRoom_, so a change of sector room moves the entrances too. The text methods share
 * one format: writeText() produces it, textBytes() measures it exactly and mostTextBytes() bounds
 * it.
 */
#include "bubbles/bubble.h"

#include <algorithm>
#include <charconv>

namespace bubblefinder {

Bubble::Bubble(const BubbleLimits& limits) : Bubble(limits, {}, {}, 0, 0) {}

Bubble::Bubble(const BubbleLimits& limits, std::span<const uint16_t> sectors,
               std::span<const uint16_t> entrances, size_t oneWayExitCount, uint8_t outsideEntry)
    : limits_(&limits), oneWayExitCount_(oneWayExitCount), outsideEntry_(outsideEntry) {
  if (limits.preallocate) {
    // The larger of limit and content is taken, so contents longer than the limits still fit.
    makeRoom(std::max(limits.maxSectorCount, sectors.size()),
             std::max(limits.maxEntranceCount, entrances.size()));
  } else {
    makeRoom(sectors.size(), entrances.size());
  }
  std::copy(sectors.begin(), sectors.end(), lists_.get());
  std::copy(entrances.begin(), entrances.end(), lists_.get() + sectorRoom_);
  // Set only after makeRoom(), which would otherwise copy that many numbers out of a block that
  // does not exist yet.
  sectorCount_ = sectors.size();
  entranceCount_ = entrances.size();
}

Bubble::Bubble(const Bubble& other)
    : Bubble(*other.limits_, other.sectors(), other.entrances(), other.oneWayExitCount_,
             other.outsideEntry_) {}

void Bubble::makeRoom(size_t sectorRoom, size_t entranceRoom) {
  // new[] leaves the numbers uninitialised, as make_unique_for_overwrite
  // would, which Emscripten's standard library lacks.
  std::unique_ptr<uint16_t[]> lists(new uint16_t[sectorRoom + entranceRoom]);
  std::copy(sectors().begin(), sectors().end(), lists.get());
  // entrances() finds its list through the old sectorRoom_, so this copy has to come before the
  // members change.
  std::copy(entrances().begin(), entrances().end(), lists.get() + sectorRoom);
  lists_ = std::move(lists);
  sectorRoom_ = sectorRoom;
  entranceRoom_ = entranceRoom;
}

bool Bubble::addSector(uint16_t sector) {
  if (sectorCount_ + 1 > limits_->maxSectorCount) return false;
  // Room doubles from one (1, 2, 4, 8), so repeated adds seldom copy the lists.
  if (sectorCount_ == sectorRoom_) makeRoom(std::max<size_t>(1, 2 * sectorRoom_), entranceRoom_);
  lists_[sectorCount_++] = sector;
  return true;
}

bool Bubble::addEntrance(uint16_t sector) {
  if (sector == 0) return true;
  if (entranceCount_ + 1 > limits_->maxEntranceCount) return false;
  if (entranceCount_ == entranceRoom_)
    makeRoom(sectorRoom_, std::max<size_t>(1, 2 * entranceRoom_));
  lists_[sectorRoom_ + entranceCount_++] = sector;
  return true;
}

void Bubble::addOneWayExit(uint16_t /*sector*/) { ++oneWayExitCount_; }

bool Bubble::contains(uint16_t sector) const {
  return std::find(sectors().begin(), sectors().end(), sector) != sectors().end();
}

bool Bubble::isEntrance(uint16_t sector) const {
  return std::find(entrances().begin(), entrances().end(), sector) != entrances().end();
}

bool BubbleView::sameCountsAs(const BubbleView& other) const {
  return sectorCount() == other.sectorCount() && oneWayExitCount_ == other.oneWayExitCount_ &&
         entranceCount() == other.entranceCount() && outsideEntry_ == other.outsideEntry_;
}

bool BubbleView::equals(const BubbleView& other) const {
  // Of the entrances only the number is compared, not which sectors they are.
  return sameCountsAs(other) &&
         std::equal(sectors_.begin(), sectors_.end(), other.sectors_.begin(), other.sectors_.end());
}

bool BubbleView::covers(const BubbleView& other) const {
  if (sectorCount() < other.sectorCount()) return false;
  for (uint16_t sector : other.sectors_) {
    if (std::find(sectors_.begin(), sectors_.end(), sector) == sectors_.end()) return false;
  }
  return entranceCount() <= other.entranceCount();
}

namespace {

// Writes the count and a colon.
char* writeCount(char* at, size_t value) {
  // Twenty digits hold the largest 64-bit count, so the conversion cannot run out of room.
  char* const end = std::to_chars(at, at + 20, value).ptr;
  *end = ':';
  return end + 1;
}

}  // namespace

char* BubbleView::writeText(char* at) const {
  char* const start = at;
  at = writeCount(at, sectorCount() - entranceCount());
  // With sectors 7 and 12 and one entrance, the count is 2 - 1 = 1 and the seed is written twice:
  // "1:7:7:12;".
  if (entranceCount() == 1 && sectorCount() != 0) at = writeSectorDigits(at, sectors_[0], ':');
  for (const uint16_t sector : sectors_) at = writeSectorDigits(at, sector, ':');
  // Turns the last colon into the terminator; an empty bubble's "0:" becomes "0;".
  if (at > start) at[-1] = ';';
  return at;
}

void BubbleView::appendText(std::string& out) const {
  const size_t start = out.size();
  // Grown to the upper bound first, because each sector number is stored as a full eight-byte
  // piece that may reach past the text; the second resize cuts the surplus.
  out.resize(start + mostTextBytes());
  out.resize(static_cast<size_t>(writeText(out.data() + start) - out.data()));
}

size_t BubbleView::textBytes() const {
  size_t bytes = decimalWidth(sectorCount() - entranceCount()) + 1;
  // Must mirror the repeated seed in writeText(), or the size would no longer match the text.
  if (entranceCount() == 1 && sectorCount() != 0) bytes += sectorDigitsWidth(sectors_[0]) + 1;
  for (const uint16_t sector : sectors_) bytes += sectorDigitsWidth(sector) + 1;
  return bytes;
}

size_t BubbleView::mostTextBytes() const {
  // The count has at most twenty digits, a sector number at most five.
  return 21 + 6 * (sectorCount() + 1) + kSectorDigitsPiece;
}

std::string BubbleView::toText() const {
  std::string text;
  appendText(text);
  return text;
}

}  // namespace bubblefinder
