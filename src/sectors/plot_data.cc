#include "sectors/plot_data.h"

#include "base/messages.h"
#include "base/numbers.h"

namespace bubblefinder {
namespace {

// Reads a stream line by line, at most kMaxPlotLine characters at a time,
// removing the newline and one carriage return before it. A line that fills
// the longest length still owns the line end right behind it, "\n" or
// "\r\n" alike.
class PlotLineReader {
 public:
  explicit PlotLineReader(std::FILE* stream) : stream_(stream) {}

  // False at the end of the file when no character was read, or on a read
  // error (then failed() is true).
  bool next() {
    line_.clear();
    bool any = false;
    bool ended = false;
    while (line_.size() < kMaxPlotLine) {
      const int c = get();
      if (c == EOF) break;
      any = true;
      if (c == '\n') {
        ended = true;
        break;
      }
      line_.push_back(static_cast<char>(c));
    }
    if (!ended && line_.size() == kMaxPlotLine) takeLineEnd();
    if (std::ferror(stream_)) {
      failed_ = true;
      return false;
    }
    if (!any) return false;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    return true;
  }

  const std::string& line() const { return line_; }
  bool failed() const { return failed_; }

 private:
  int get() {
    if (pending_.empty()) return std::getc(stream_);
    const int c = pending_.back();
    pending_.pop_back();
    return c;
  }

  // Consumes a line end that follows at once; anything else is kept for the
  // next line.
  void takeLineEnd() {
    const int c = get();
    if (c == '\n' || c == EOF) return;
    if (c == '\r') {
      const int after = get();
      if (after == '\n') return;
      if (after != EOF) pending_.push_back(after);
    }
    pending_.push_back(c);
  }

  std::FILE* stream_;
  std::string line_;
  std::vector<int> pending_;  // characters read ahead, the next one last
  bool failed_ = false;
};

// One course at a time through the file; owns nothing but its position.
class PlotReader {
 public:
  PlotReader(SectorMap& map, std::FILE* stream, uint16_t totalSectors, Console& console)
      : map_(map), lines_(stream), totalSectors_(totalSectors), console_(console) {}

  Status run() {
    while (nextLine()) {
      if (tokens_.empty() || tokens_[0] != "FM") continue;
      uint16_t origin = 0;
      if (Status s = secondToken(origin); !s.ok()) return s;
      if (!nextLine() || tokens_.empty() || tokens_[0] != "TO") return endOfReading();
      uint16_t destination = 0;
      if (Status s = secondToken(destination); !s.ok()) return s;
      console_.write(std::string(14, '\b') + rightAligned(origin, 5) + " -> " +
                     rightAligned(destination, 5));
      if (Status s = course(origin, destination); !s.ok()) return s;
    }
    return endOfReading();
  }

 private:
  bool nextLine() {
    if (!lines_.next()) return false;
    tokens_ = splitPlotLine(lines_.line());
    return true;
  }

  // Reading ends without a message, unless the stream itself failed.
  Status endOfReading() const {
    if (lines_.failed()) return Status::failure(FileError(kErrorReadingSectorFile));
    return Status();
  }

  Status failure(int32_t code) const {
    return Status::failure(BadSectorError(code, totalSectors_));
  }

  Status sectorNumber(std::string_view token, uint16_t& sector) const {
    sector = static_cast<uint16_t>(parseDecimalInteger(token));
    if (sector == 0) return failure(kNotValidInteger);
    if (sector > totalSectors_) return failure(kExceedsSectorCount);
    return Status();
  }

  Status secondToken(uint16_t& sector) const {
    if (tokens_.size() < 2) return failure(kMalformedPlotData);
    return sectorNumber(tokens_[1], sector);
  }

  Status course(uint16_t origin, uint16_t destination) {
    bool started = false;
    uint16_t previous = 0;
    while (nextLine()) {
      if (tokens_.empty()) continue;
      if (tokens_[0] == "***") return Status();
      bool complete = false;
      for (std::string_view token : tokens_) {
        if (!started) {
          if (Status s = sectorNumber(token, previous); !s.ok()) return s;
          if (previous != origin) return failure(kMalformedPlotData);
          started = true;
          continue;
        }
        uint16_t sector = 0;
        if (Status s = courseSector(token, sector); !s.ok()) return s;
        if (!map_.addWarp(previous, sector)) return Status::failure(FileError(kTooManyWarps));
        previous = sector;
        if (sector == destination) complete = true;
      }
      if (complete) return Status();
    }
    return endOfReading();
  }

  // A plain token marks its sector explored; one between parentheses marks
  // it not explored.
  Status courseSector(std::string_view token, uint16_t& sector) {
    if (token.size() > kMaxSectorToken) return failure(kMalformedPlotData);
    uint8_t explored = 1;
    if (token.front() == '(') {
      if (token.size() < 2 || token.back() != ')') return failure(kMalformedPlotData);
      token = token.substr(1, token.size() - 2);
      explored = 0;
    }
    if (Status s = sectorNumber(token, sector); !s.ok()) return s;
    map_.sector(sector).explored = explored;
    return Status();
  }

  SectorMap& map_;
  PlotLineReader lines_;
  uint16_t totalSectors_;
  Console& console_;
  std::vector<std::string_view> tokens_;
};

bool isSeparator(char c) { return c == ' ' || c == '>'; }

}  // namespace

std::vector<std::string_view> splitPlotLine(std::string_view line) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isSeparator(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !isSeparator(line[i])) ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

Status readPlotData(SectorMap& map, std::FILE* stream, uint16_t totalSectors, Console& console) {
  return PlotReader(map, stream, totalSectors, console).run();
}

}  // namespace bubblefinder
