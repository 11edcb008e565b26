#include "bubbles/bubble.h"

#include <algorithm>

namespace bubblefinder {

Bubble::Bubble(const BubbleLimits& limits) : Bubble(limits, {}, {}, 0, 0) {}

Bubble::Bubble(const BubbleLimits& limits, std::span<const uint16_t> sectors,
               std::span<const uint16_t> entrances, size_t oneWayExitCount, uint8_t outsideEntry)
    : limits_(&limits), oneWayExitCount_(oneWayExitCount), outsideEntry_(outsideEntry) {
  if (limits.preallocate) {
    sectors_.reserve(std::max(limits.maxSectorCount, sectors.size()));
    entrances_.reserve(std::max(limits.maxEntranceCount, entrances.size()));
  }
  sectors_.assign(sectors.begin(), sectors.end());
  entrances_.assign(entrances.begin(), entrances.end());
}

Bubble::Bubble(const Bubble& other)
    : Bubble(*other.limits_, other.sectors_, other.entrances_, other.oneWayExitCount_,
             other.outsideEntry_) {}

bool Bubble::addSector(uint16_t sector) {
  if (sectors_.size() + 1 > limits_->maxSectorCount) return false;
  sectors_.push_back(sector);
  return true;
}

bool Bubble::addEntrance(uint16_t sector) {
  if (sector == 0) return true;
  if (entrances_.size() + 1 > limits_->maxEntranceCount) return false;
  entrances_.push_back(sector);
  return true;
}

void Bubble::addOneWayExit(uint16_t /*sector*/) { ++oneWayExitCount_; }

bool Bubble::contains(uint16_t sector) const {
  return std::find(sectors_.begin(), sectors_.end(), sector) != sectors_.end();
}

bool Bubble::isEntrance(uint16_t sector) const {
  return std::find(entrances_.begin(), entrances_.end(), sector) != entrances_.end();
}

bool Bubble::equals(const Bubble& other) const {
  return sectors_.size() == other.sectors_.size() &&
         oneWayExitCount_ == other.oneWayExitCount_ &&
         entrances_.size() == other.entrances_.size() &&
         outsideEntry_ == other.outsideEntry_ && sectors_ == other.sectors_;
}

bool Bubble::covers(const Bubble& other) const {
  if (sectors_.size() < other.sectors_.size()) return false;
  for (uint16_t sector : other.sectors_) {
    if (!contains(sector)) return false;
  }
  return entrances_.size() <= other.entrances_.size();
}

bool Bubble::hasOneWayEntry(const SectorMap& map) const {
  if (outsideEntry_ == 0) return false;
  for (size_t i = 1; i < sectors_.size(); ++i) {
    const uint16_t sector = sectors_[i];
    if (!entrances_.empty() && isEntrance(sector)) continue;
    for (const WarpEntry& warp : map.sector(sector).inWarps()) {
      if (warp.oneWay != 0 && !contains(warp.sector)) return true;
    }
  }
  return false;
}

void Bubble::appendText(std::string& out) const {
  const size_t start = out.size();
  out += std::to_string(sectors_.size() - entrances_.size());
  out += ':';
  if (entrances_.size() == 1 && !sectors_.empty()) {
    out += std::to_string(sectors_.front());
    out += ':';
  }
  for (uint16_t sector : sectors_) {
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
