#include "formats/edge_list.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "base/little_endian.h"
#include "bubblefinder/bubblefinder.h"

namespace bubblefinder::tools {
namespace {

constexpr std::string_view kBlanks = " \t\r\f\v";

// The blank-separated words of a line, its comment cut off.
std::vector<std::string_view> wordsOf(std::string_view line) {
  line = line.substr(0, line.find('#'));
  std::vector<std::string_view> words;
  for (size_t start = line.find_first_not_of(kBlanks); start != std::string_view::npos;
       start = line.find_first_not_of(kBlanks, start)) {
    const size_t end = std::min(line.find_first_of(kBlanks, start), line.size());
    words.push_back(line.substr(start, end - start));
    start = end;
  }
  return words;
}

std::string quoted(std::string_view word) { return "\"" + std::string(word) + "\""; }

// A sector number, or the reason the word is none.
struct SectorWord {
  uint16_t sector = 0;
  std::string problem;
};

SectorWord readSector(std::string_view word) {
  uint64_t value = 0;
  const char* end = word.data() + word.size();
  auto [stop, error] = std::from_chars(word.data(), end, value);
  if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
    return {0, quoted(word) + " is not a sector number"};
  }
  if (error == std::errc::result_out_of_range || value == 0 || value > EdgeList::kMaxSector) {
    return {0, "sector " + std::string(word) + " is outside 1 to 65535"};
  }
  return {static_cast<uint16_t>(value), {}};
}

// The problem of one line, empty when it is good or holds no warp.
std::string readLine(std::string_view line, bool twoWay, EdgeList& edges) {
  const std::vector<std::string_view> words = wordsOf(line);
  if (words.empty()) return {};
  // networkx's data column: a dict, blanks and all, to the end of the line.
  const bool data = words.size() > 2 && words[2].starts_with("{");
  if (words.size() != 2 && !data) {
    return "expected two sector numbers \"from to\", found " + std::to_string(words.size()) +
           (words.size() == 1 ? " word" : " words");
  }
  const SectorWord from = readSector(words[0]);
  if (!from.problem.empty()) return from.problem;
  const SectorWord to = readSector(words[1]);
  if (!to.problem.empty()) return to.problem;
  edges.addWarp(from.sector, to.sector);
  if (twoWay) edges.addWarp(to.sector, from.sector);
  return {};
}

}  // namespace

EdgeList::Add EdgeList::addWarp(uint16_t from, uint16_t to) {
  Targets& targets = bySource_[from];
  const auto used = targets.sectors.begin() + targets.count;
  if (std::find(targets.sectors.begin(), used, to) != used) return Add::kRepeated;
  if (targets.count == kMaxWarps) {
    std::vector<uint16_t>& extra = extra_[from];
    if (std::find(extra.begin(), extra.end(), to) != extra.end()) return Add::kRepeated;
    extra.push_back(to);
    ++extraWarps_;
    largestSector_ = std::max({largestSector_, from, to});
    return Add::kFull;
  }
  targets.sectors[targets.count++] = to;
  largestSector_ = std::max({largestSector_, from, to});
  ++warpCount_;
  return Add::kAdded;
}

std::vector<SectorCount> EdgeList::crowdedSectors() const {
  std::vector<SectorCount> crowded;
  for (const auto& [sector, extra] : extra_) crowded.push_back({sector, kMaxWarps + extra.size()});
  return crowded;
}

bool EdgeList::anyWarpBack() const {
  for (uint32_t s = 1; s <= kMaxSector; ++s) {
    const Targets& targets = bySource_[s];
    for (size_t j = 0; j < targets.count; ++j) {
      const Targets& back = bySource_[targets.sectors[j]];
      const auto used = back.sectors.begin() + back.count;
      if (std::find(back.sectors.begin(), used, s) != used) return true;
    }
  }
  return false;
}

std::vector<unsigned char> EdgeList::hostRecords(uint32_t sectors) const {
  std::vector<unsigned char> records(size_t{sectors} * BUBBLEFINDER_HOST_RECORD_SIZE);
  for (uint32_t s = 1; s <= std::min(sectors, kMaxSector); ++s) {
    const Targets& targets = bySource_[s];
    unsigned char* record = records.data() + size_t{s - 1} * BUBBLEFINDER_HOST_RECORD_SIZE;
    record[BUBBLEFINDER_HOST_WARP_COUNT_OFFSET] = targets.count;
    for (size_t j = 0; j < targets.count; ++j) {
      // Little-endian 32-bit target; sector numbers fill the low two bytes.
      putLittleEndian16(record + BUBBLEFINDER_HOST_WARPS_OFFSET + 4 * j, targets.sectors[j]);
    }
  }
  return records;
}

std::vector<EdgeListProblem> readEdgeList(std::istream& in, bool twoWay, EdgeList& edges) {
  std::vector<EdgeListProblem> problems;
  std::string line;
  for (size_t number = 1; std::getline(in, line); ++number) {
    // A byte-order mark, as some editors write at the start of a file.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    std::string problem = readLine(line, twoWay, edges);
    if (!problem.empty()) problems.push_back({number, std::move(problem)});
  }
  return problems;
}

EdgeListParse parseEdgeList(std::istream& in, bool twoWay) {
  EdgeListParse parse;
  // The line of each sector's seventh target, found as the lines are read.
  std::map<uint16_t, size_t> seventh;
  std::string line;
  for (size_t number = 1; std::getline(in, line); ++number) {
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    const size_t extra = parse.edges.extraWarps();
    std::string problem = readLine(line, twoWay, parse.edges);
    if (!problem.empty()) parse.problems.push_back({number, std::move(problem)});
    if (parse.edges.extraWarps() == extra) continue;
    for (const SectorCount& crowded : parse.edges.crowdedSectors())
      seventh.emplace(crowded.sector, number);
  }
  for (const SectorCount& crowded : parse.edges.crowdedSectors()) {
    parse.problems.push_back(
        {seventh[crowded.sector], "sector " + std::to_string(crowded.sector) + " has " +
                                      std::to_string(crowded.warps) +
                                      " distinct outgoing warps; a sector has at most 6"});
  }
  std::stable_sort(
      parse.problems.begin(), parse.problems.end(),
      [](const EdgeListProblem& a, const EdgeListProblem& b) { return a.line < b.line; });
  return parse;
}

bool looksBinary(std::string_view start) {
  // The first four bytes of a binary sector file's header.
  return start.starts_with("\x12\x34\xDE\xAD") || start.find('\0') != std::string_view::npos;
}

}  // namespace bubblefinder::tools
