#include "bubbles/bubble.h"

#include <algorithm>

namespace bubblefinder {

Bubble::Bubble(const BubbleLimits& limits) : Bubble(limits, {}, {}, 0, 0) {}

Bubble::Bubble(const BubbleLimits& limits, std::span<const uint16_t> sectors,
               std::span<const uint16_t> entrances, size_t oneWayExitCount, uint8_t outsideEntry)
    : limits_(&limits), oneWayExitCount_(oneWayExitCount), outsideEntry_(outsideEntry) {
  if (limits.preallocate) {
    makeRoom(std::max(limits.maxSectorCount, sectors.size()),
             std::max(limits.maxEntranceCount, entrances.size()));
  } else {
    makeRoom(sectors.size(), entrances.size());
  }
  std::copy(sectors.begin(), sectors.end(), lists_.get());
  std::copy(entrances.begin(), entrances.end(), lists_.get() + sectorRoom_);
  sectorCount_ = sectors.size();
  entranceCount_ = entrances.size();
}

Bubble::Bubble(const Bubble& other)
    : Bubble(*other.limits_, other.sectors(), other.entrances(), other.oneWayExitCount_,
             other.outsideEntry_) {}

void Bubble::makeRoom(size_t sectorRoom, size_t entranceRoom) {
  auto lists = std::make_unique_for_overwrite<uint16_t[]>(sectorRoom + entranceRoom);
  std::copy(sectors().begin(), sectors().end(), lists.get());
  std::copy(entrances().begin(), entrances().end(), lists.get() + sectorRoom);
  lists_ = std::move(lists);
  sectorRoom_ = sectorRoom;
  entranceRoom_ = entranceRoom;
}

bool Bubble::addSector(uint16_t sector) {
  if (sectorCount_ + 1 > limits_->maxSectorCount) return false;
  if (sectorCount_ == sectorRoom_) makeRoom(std::max<size_t>(1, 2 * sectorRoom_), entranceRoom_);
  lists_[sectorCount_++] = sector;
  return true;
}

bool Bubble::addEntrance(uint16_t sector) {
  if (sector == 0) return true;
  if (entranceCount_ + 1 > limits_->maxEntranceCount) return false;
  if (entranceCount_ == entranceRoom_) makeRoom(sectorRoom_, std::max<size_t>(1, 2 * entranceRoom_));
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

bool Bubble::equals(const Bubble& other) const {
  return sameCountsAs(other) && std::ranges::equal(sectors(), other.sectors());
}

bool Bubble::sameCountsAs(const Bubble& other) const {
  return sectorCount_ == other.sectorCount_ && oneWayExitCount_ == other.oneWayExitCount_ &&
         entranceCount_ == other.entranceCount_ && outsideEntry_ == other.outsideEntry_;
}

bool Bubble::covers(const Bubble& other) const {
  if (sectorCount_ < other.sectorCount_) return false;
  for (uint16_t sector : other.sectors()) {
    if (!contains(sector)) return false;
  }
  return entranceCount_ <= other.entranceCount_;
}

void Bubble::appendText(std::string& out) const {
  const size_t start = out.size();
  out += std::to_string(sectorCount_ - entranceCount_);
  out += ':';
  if (entranceCount_ == 1 && sectorCount_ != 0) {
    out += std::to_string(lists_[0]);
    out += ':';
  }
  for (uint16_t sector : sectors()) {
    out += std::to_string(sector);
    out += ':';
  }
  if (out.size() > start) out.back() = ';';
}

std::string Bubble::toText() const {
  std::string text;
  appendText(text);
  return text;
}

}  // namespace bubblefinder
