#include "entry/bubble_finder.h"

#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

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

// The streams and options of one call; everything closes when it goes. The
// "-b" file stays open for reading only once its header has passed; its lock
// goes once the new store is in place, and what the loaders and the writer
// wrote to the console meanwhile is written after it (see releaseStore()).
struct BubbleFinder::Call {
  explicit Call(Console& console) : output(console) {}

  // Lets the other runs of the store's folder go on, then writes the text
  // kept while they waited.
  void releaseStore() {
    storeLock.reset();
    output.release();
  }

  // Declared first, so that it goes last: after the lock on every path.
  HeldConsole output;
  std::unique_ptr<StoreLock> storeLock;
  RunOptions options;
  FileHandle binaryFile;
  FileHandle sectorDataFile;
  FileHandle plotDataFile;
};

namespace {

// Reads one source into the map, if it is open, and closes it.
template <typename Reader>
Status loadAndClose(FileHandle& file, Reader read) {
  if (!file) return Status();
  Status loaded = read(file.get());
  file.reset();
  return loaded;
}

}  // namespace

BubbleFinder::BubbleFinder(Console& console) : console_(&console) {}

std::string BubbleFinder::run(int argc, const char* const* argv, const void* hostSectors) {
  Sources sources;
  sources.loadLast = [hostSectors](SectorMap& map, uint16_t totalSectors) {
    return importHostSectors(map, hostSectors, totalSectors);
  };
  try {
    const Outcome outcome = runSteps(argc, argv, sources);
    if (outcome.failure) return *outcome.failure;
    return outcome.searched ? outcome.bubbles.resultText() : " ";
  } catch (const std::bad_alloc&) {
    // Short enough for the string's own storage: making it needs no memory.
    return OutOfMemory();
  } catch (const std::length_error&) {
    return OutOfMemory();
  }
}

BubbleFinder::Outcome BubbleFinder::runWith(int argc, const char* const* argv, Sources sources) {
  return runSteps(argc, argv, sources);
}

BubbleFinder::Outcome BubbleFinder::runSteps(int argc, const char* const* argv, Sources& sources) {
  Call call(*console_);
  Outcome outcome;
  const auto failed = [&outcome](const Status& s) {
    outcome.failure = s.message();
    return std::move(outcome);
  };
  if (argc == 1) return failed(Status::failure(OptionError("", kHelpShown)));
  if (Status s = applySwitches(argc, argv, settings_, call.options); !s.ok()) return failed(s);
  if (call.options.sectorDataFile.empty()) call.sectorDataFile = std::move(sources.sectorData);
  if (Status s = openFilesAndReadHeaders(call); !s.ok()) return failed(s);
  if (Status s = checkBubbleSettings(settings_); !s.ok()) return failed(s);
  if (call.options.plotDataFile.empty()) call.plotDataFile = std::move(sources.plotData);
  if (Status s = openPlotData(call); !s.ok()) return failed(s);
  if (Status s = loadMap(call, sources); !s.ok()) return failed(s);
  if (Status s = saveStore(call); !s.ok()) return failed(s);
  call.releaseStore();
  if (!call.options.searchEnabled) return outcome;
  outcome.searched = true;
  outcome.bubbles = searchMap();
  return outcome;
}

Status BubbleFinder::adoptSectorCount(uint16_t count) {
  if (count == settings_.totalSectors) return Status();
  settings_.totalSectors = count;
  if (!map_.resize(count, loadRunner_)) return Status::failure(OutOfMemory());
  return Status();
}

Status BubbleFinder::openFilesAndReadHeaders(Call& call) {
  const RunOptions& options = call.options;
  if (!options.sectorDataFile.empty()) {
    call.sectorDataFile = openForReading(options.sectorDataFile, true);
    if (!call.sectorDataFile) {
      return Status::failure(
          OptionError(echoOf(options.sectorDataFile, kMaxValueLength), kBadSectorDataFilename));
    }
  }
  const Status notValid = Status::failure(FileError(kBinaryFileNotValid));
  if (!options.binarySectorFile.empty()) {
    // Only a store that is not there yet is made from the other sources; one
    // that is there but cannot be read would be wiped by the rewrite. A name
    // that is refused is refused before the folder's lock is asked for, so
    // that it never waits for, nor holds up, the runs of other stores there.
    const Status refused = Status::failure(FileError(kErrorWritingBinaryFile));
    if (openExisting(options.binarySectorFile, true).failure == OpenFailure::kRefused) {
      return refused;
    }
    // Runs rewriting the same store take turns from here to the rename, so
    // that none of them writes back a store that misses another's warps. The
    // store is opened again under the lock: the run that held it may have
    // put a new version in place meanwhile.
    call.storeLock = std::make_unique<StoreLock>(options.binarySectorFile);
    call.output.hold();
    OpenedFile store = openExisting(options.binarySectorFile, true);
    if (store.failure == OpenFailure::kRefused) return refused;
    call.binaryFile = std::move(store.file);
    if (call.binaryFile) {
      const std::optional<uint16_t> count = readBinaryHeader(call.binaryFile.get());
      if (!count || *count < kMinFileSectors) return notValid;
      if (Status s = adoptSectorCount(*count); !s.ok()) return s;
    }
  }
  if (call.sectorDataFile) {
    // With a store read, the sector data must have its sector count; alone,
    // its header sets the count as a store's would.
    const std::optional<uint16_t> count = readBinaryHeader(call.sectorDataFile.get());
    if (!count) return notValid;
    if (call.binaryFile) return *count == settings_.totalSectors ? Status() : notValid;
    if (*count < kMinFileSectors) return notValid;
    return adoptSectorCount(*count);
  }
  return Status();
}

Status BubbleFinder::openPlotData(Call& call) {
  if (call.options.plotDataFile.empty()) return Status();
  // Binary, so that the reader's own line-end rules see the file's bytes on
  // every platform: a Windows text stream would turn CR LF into LF first.
  call.plotDataFile = openForReading(call.options.plotDataFile, true);
  if (!call.plotDataFile) return Status::failure(OptionError("", kPlotDataUnopenable));
  return Status();
}

Status BubbleFinder::loadMap(Call& call, Sources& sources) {
  const uint16_t totalSectors = settings_.totalSectors;
  if (!map_.resize(totalSectors, loadRunner_)) return Status::failure(OutOfMemory());
  auto readSectorFile = [&](std::FILE* file) {
    return readBinarySectorFile(map_, file, totalSectors, call.output);
  };
  if (Status s = loadAndClose(call.binaryFile, readSectorFile); !s.ok()) return s;
  if (Status s = loadAndClose(call.sectorDataFile, readSectorFile); !s.ok()) return s;
  if (Status s = loadAndClose(
          call.plotDataFile,
          [&](std::FILE* file) { return readPlotData(map_, file, totalSectors, call.output); });
      !s.ok()) {
    return s;
  }
  return sources.loadLast(map_, totalSectors);
}

Status BubbleFinder::saveStore(Call& call) {
  if (call.options.binarySectorFile.empty()) return Status();
  const uint16_t totalSectors = settings_.totalSectors;
  const Status notWritten = Status::failure(FileError(kErrorWritingBinaryFile));
  // A store of fewer sectors than a store must hold would be refused by
  // every later read: it is not written, and the old one stays.
  if (totalSectors < kMinFileSectors) return notWritten;
  // The new file replaces the old one only once it is complete, so a failed
  // write never cuts the user's store short.
  ReplacingFile out(call.options.binarySectorFile, call.storeLock.get());
  if (out.stream() == nullptr) return notWritten;
  if (Status s = writeBinarySectorFile(map_, out.stream(), totalSectors, call.output); !s.ok()) {
    return s;
  }
  return out.commit() ? Status() : notWritten;
}

BubbleList BubbleFinder::searchMap() {
  const BubbleLimits limits = bubbleLimits(settings_);
  BubbleList found(settings_.maxBubbles);
  BubbleList filtered(settings_.maxBubbles);
  markOneWayWarps(map_, settings_.totalSectors, loadRunner_);
  if (searchRunner_) {
    searchRunner_(map_, settings_, limits, *console_, found);
  } else {
    BubbleSearch(map_, settings_, limits, *console_).searchBubbles(found);
  }
  found.filterInto(filtered, filterRunner_);
  return filtered;
}

namespace {
// Made when the library is loaded and released when it is unloaded, in this
// order of definition (the finder's console first).
StdioConsole gStandardOutput(stdout);
BubbleFinder gProcessFinder(gStandardOutput);
}  // namespace

BubbleFinder& processBubbleFinder() { return gProcessFinder; }

}  // namespace bubblefinder
