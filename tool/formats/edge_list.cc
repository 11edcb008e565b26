#include "formats/edge_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <span>
#include <string_view>

#include "base/little_endian.h"
#include "bubblefinder/bubblefinder.h"
#include "sectors/host_import.h"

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

// Calls visit(number, line) for each line of the rest of the stream, as
// std::getline() splits them, numbered from 1, the first without the
// byte-order mark that some editors write at the start of a file. The
// stream is read in blocks into one buffer, used again and again, rather
// than a line or the whole text at a time.
template <typename Visit>
void forEachLine(std::istream& in, Visit visit) {
  constexpr size_t kBlock = size_t{1} << 16;
  std::vector<char> block(kBlock);
  std::string carried;  // the start of a line that goes on in the next block
  size_t number = 1;
  const auto take = [&](std::string_view line) {
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    visit(number++, line);
  };
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(kBlock));
    const std::string_view text(block.data(), static_cast<size_t>(in.gcount()));
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find('\n', start);
      if (end == std::string_view::npos) {
        carried.append(text.substr(start));
        break;
      }
      const std::string_view piece = text.substr(start, end - start);
      if (carried.empty()) {
        take(piece);
      } else {
        carried.append(piece);
        take(carried);
        carried.clear();
      }
      start = end + 1;
    }
  }
  if (!carried.empty()) take(carried);
}

// One of kBlanks, without a search through them for every byte.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r' && c != '\n'); }

// The common line, "from to" and nothing else, sectors in range: added, and
// true. Anything else (comments, data columns, bad words) is left to
// readLine(), which reads it the same way and names its problem.
bool readPlainLine(std::string_view line, bool twoWay, EdgeList& edges) {
  const char* at = line.data();
  const char* end = at + line.size();
  std::array<uint32_t, 2> sectors{};
  for (uint32_t& sector : sectors) {
    while (at != end && isBlank(*at)) ++at;
    const char* digits = at;
    // Six digits at most: enough for 65535 and any leading zeros a writer
    // is likely to use, and never an overflow.
    while (at != end && *at >= '0' && *at <= '9' && at - digits < 6) {
      sector = sector * 10 + static_cast<uint32_t>(*at - '0');
      ++at;
    }
    if (at == digits || sector == 0 || sector > EdgeList::kMaxSector) return false;
    if (at != end && !isBlank(*at)) return false;
  }
  while (at != end && isBlank(*at)) ++at;
  if (at != end) return false;
  const auto from = static_cast<uint16_t>(sectors[0]);
  const auto to = static_cast<uint16_t>(sectors[1]);
  edges.addWarp(from, to);
  if (twoWay) edges.addWarp(to, from);
  return true;
}

}  // namespace

EdgeList::Add EdgeList::addWarp(uint16_t from, uint16_t to) {
  if (bySource_.empty()) bySource_.resize(size_t{kMaxSector} + 1);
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
  if (bySource_.empty()) return false;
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
  if (bySource_.empty()) return records;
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

Status EdgeList::addTo(SectorMap& map, uint16_t totalSectors) const {
  if (bySource_.empty()) return importHostSectors(map, nullptr, totalSectors);
  return importSectorTargets(map, totalSectors, [this](uint16_t s) {
    const Targets& targets = bySource_[s];
    return std::span<const uint16_t>(targets.sectors.data(), targets.count);
  });
}

std::vector<EdgeListProblem> readEdgeList(std::istream& in, bool twoWay, EdgeList& edges) {
  std::vector<EdgeListProblem> problems;
  forEachLine(in, [&](size_t number, std::string_view line) {
    if (readPlainLine(line, twoWay, edges)) return;
    std::string problem = readLine(line, twoWay, edges);
    if (!problem.empty()) problems.push_back({number, std::move(problem)});
  });
  return problems;
}

EdgeListParse parseEdgeList(std::istream& in, bool twoWay) {
  EdgeListParse parse;
  // The line of each sector's seventh target, found as the lines are read.
  std::map<uint16_t, size_t> seventh;
  forEachLine(in, [&](size_t number, std::string_view line) {
    const size_t extra = parse.edges.extraWarps();
    if (!readPlainLine(line, twoWay, parse.edges)) {
      std::string problem = readLine(line, twoWay, parse.edges);
      if (!problem.empty()) parse.problems.push_back({number, std::move(problem)});
    }
    if (parse.edges.extraWarps() == extra) return;
    for (const SectorCount& crowded : parse.edges.crowdedSectors())
      seventh.emplace(crowded.sector, number);
  });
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
