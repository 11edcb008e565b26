#include "entry/bubble_finder.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <optional>

#include "base/messages.h"
#include "base/status.h"
#include "bubbles/bubble_list.h"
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
// "-b" file stays open for reading only once its header has passed; its lock
// goes last, once the new store is in place.
struct CallState {
  std::unique_ptr<StoreLock> storeLock;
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
    // Runs rewriting the same store take turns from here to the rename, so
    // that none of them writes back a store that misses another's warps.
    call.storeLock = std::make_unique<StoreLock>(options.binarySectorFile);
    OpenedFile store = openExisting(options.binarySectorFile, true);
    // Only a store that is not there yet is made from the other sources; one
    // that is there but cannot be read would be wiped by the rewrite.
    if (store.failure == OpenFailure::kRefused) return FileError(kErrorWritingBinaryFile);
    call.binaryFile = std::move(store.file);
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
    call.plotDataFile = openForReading(options.plotDataFile, false);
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
    // A store of fewer sectors than a store must hold would be refused by
    // every later read: it is not written, and the old one stays.
    if (totalSectors < kMinFileSectors) return FileError(kErrorWritingBinaryFile);
    // The new file replaces the old one only once it is complete, so a
    // failed write never cuts the user's store short.
    ReplacingFile out(options.binarySectorFile, call.storeLock.get());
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
