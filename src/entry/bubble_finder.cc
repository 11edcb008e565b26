#include "entry/bubble_finder.h"

#include <new>
#include <stdexcept>
#include <optional>

#include "bubbles/bubble_list.h"
#include "entry/messages.h"
#include "entry/status.h"
#include "entry/switches.h"
#include "platform/files.h"
#include "search/bubble_search.h"
#include "search/one_way_marks.h"
#include "sectors/binary_sector_file.h"
#include "sectors/host_import.h"
#include "sectors/plot_data.h"

namespace bubblefinder {
namespace {

// The streams and options of one call; everything closes when it goes. The
// "-b" file stays open for reading only once its header has passed.
struct CallState {
  RunOptions options;
  FileHandle binaryFile;
  FileHandle sectorDataFile;
  FileHandle plotDataFile;
};

}  // namespace

BubbleFinder::BubbleFinder(Console& console) : console_(&console) {}

std::string BubbleFinder::run(int argc, const char* const* argv, const void* hostSectors) {
  try {
    return runSteps(argc, argv, hostSectors);
  } catch (const std::bad_alloc&) {
    // Short enough for the string's own storage: making it needs no memory.
    return OutOfMemory();
  } catch (const std::length_error&) {
    return OutOfMemory();
  }
}

std::string BubbleFinder::runSteps(int argc, const char* const* argv, const void* hostSectors) {
  CallState call;
  if (argc == 1) return OptionError("", kHelpShown);
  if (Status s = applySwitches(argc, argv, settings_, call.options); !s.ok()) return s.message();
  const RunOptions& options = call.options;

  if (!options.sectorDataFile.empty()) {
    call.sectorDataFile = openForReading(options.sectorDataFile, true);
    if (!call.sectorDataFile) return OptionError(options.sectorDataFile, kBadSectorDataFilename);
  }

  // A header may re-size the map to its own sector count, for this call and
  // every later one.
  auto adoptSectorCount = [this](uint16_t count) -> std::optional<std::string> {
    if (count == settings_.totalSectors) return std::nullopt;
    settings_.totalSectors = count;
    if (!map_.resize(count)) return OutOfMemory();
    return std::nullopt;
  };

  const bool writeBinaryFile = !options.binarySectorFile.empty();
  if (writeBinaryFile) {
    call.binaryFile = openForReading(options.binarySectorFile, true);
    if (call.binaryFile) {
      const std::optional<uint16_t> count = readBinaryHeader(call.binaryFile.get());
      if (!count || *count < kMinFileSectors) return FileError(kBinaryFileNotValid);
      if (auto failure = adoptSectorCount(*count)) return *failure;
    }
  }
  if (call.sectorDataFile) {
    const std::optional<uint16_t> count = readBinaryHeader(call.sectorDataFile.get());
    if (!count) return FileError(kBinaryFileNotValid);
    if (call.binaryFile) {
      if (*count != settings_.totalSectors) return FileError(kBinaryFileNotValid);
    } else {
      if (*count < kMinFileSectors) return FileError(kBinaryFileNotValid);
      if (auto failure = adoptSectorCount(*count)) return *failure;
    }
  }

  if (Status s = checkBubbleSettings(settings_); !s.ok()) return s.message();

  if (!options.plotDataFile.empty()) {
    // Binary, so that the reader's own line-end rules see the file's bytes on
    // every platform: a Windows text stream would turn CR LF into LF first.
    call.plotDataFile = openForReading(options.plotDataFile, true);
    if (!call.plotDataFile) return OptionError("", kPlotDataUnopenable);
  }

  const uint16_t totalSectors = settings_.totalSectors;
  if (!map_.resize(totalSectors)) return OutOfMemory();

  if (call.binaryFile) {
    Status s = readBinarySectorFile(map_, call.binaryFile.get(), totalSectors, *console_);
    call.binaryFile.reset();
    if (!s.ok()) return s.message();
  }
  if (call.sectorDataFile) {
    Status s = readBinarySectorFile(map_, call.sectorDataFile.get(), totalSectors, *console_);
    call.sectorDataFile.reset();
    if (!s.ok()) return s.message();
  }
  if (call.plotDataFile) {
    Status s = readPlotData(map_, call.plotDataFile.get(), totalSectors, *console_);
    call.plotDataFile.reset();
    if (!s.ok()) return s.message();
  }
  if (Status s = importHostSectors(map_, hostSectors, totalSectors); !s.ok()) return s.message();

  if (writeBinaryFile) {
    // The new file replaces the old one only once it is complete, so a
    // failed write never cuts the user's store short.
    ReplacingFile out(options.binarySectorFile);
    if (out.stream() == nullptr) return FileError(kErrorWritingBinaryFile);
    Status s = writeBinarySectorFile(map_, out.stream(), totalSectors, *console_);
    if (!s.ok()) return s.message();
    if (!out.commit()) return FileError(kErrorWritingBinaryFile);
  }

  if (!options.searchEnabled) return " ";
  const BubbleLimits limits = bubbleLimits(settings_);
  BubbleList found(settings_.maxBubbles);
  BubbleList filtered(settings_.maxBubbles);
  markOneWayWarps(map_, totalSectors);
  BubbleSearch(map_, settings_, limits, *console_).searchBubbles(found);
  found.filterInto(filtered);
  return filtered.resultText();
}

namespace {
// Made when the library is loaded and released when it is unloaded, in this
// order of definition (the finder's console first).
StdioConsole gStandardOutput(stdout);
BubbleFinder gProcessFinder(gStandardOutput);
}  // namespace

BubbleFinder& processBubbleFinder() { return gProcessFinder; }

}  // namespace bubblefinder
