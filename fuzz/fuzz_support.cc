/*
 * Makes a fuzzed call and judges both the text it returns and what it leaves behind. checkedCall
 * notes the sandbox's files and the open descriptors, calls through runCall and compares
 * afterwards; checkOutcome takes the text apart as bubble texts or matches it to a known message.
 * checkNextCallWorks then makes a fixed call in the same finder, so that state spoiled by the
 * fuzzed call shows. The confine and fold functions prepare the input beforehand, keeping file
 * names in the sandbox and maps small. A failed check ends in fail(), which does not return, so
 * later code may rely on what was checked.
 */
#include "fuzz_support.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "base/little_endian.h"
#include "base/numbers.h"
#include "bubblefinder/bubblefinder.h"
#include "sectors/binary_sector_file.h"
#include "sectors/sector_file_format.h"
#include "testing/host_map.h"

namespace bubblefinder::fuzz {
namespace {

constexpr uint32_t kLargestMap = 65535;
// A warp count of one byte and six targets of four bytes: 1 + 6 * 4.
constexpr size_t kCompactRecordSize = 25;

// Every message without a parameter, as the library writes it.
constexpr std::array<std::string_view, 13> kPlainMessages = {
    "ERROR: Help Shown",
    "ERROR: No sector data file provided",
    "ERROR: Unknown Bubble Finder Error",
    "ERROR: Unspecified Bad Sector Error",
    "ERROR: Not a valid integer",
    "ERROR: Duplicate sector data",
    "ERROR: Malformed plot data",
    "ERROR: Unknown Bad Sector Error",
    "ERROR: Error reading sector file",
    "ERROR: Error writing to report file",
    "ERROR: Error writing to binary sector file",
    "ERROR: Specified binary file is not valid",
    "ERROR: More than 6 warps for a given sector were found",
};

// The messages that end in a parameter text. The bubble check passes
// numbers to three of them instead of a part of an entry.
struct ParameterMessage {
  std::string_view prefix;
  bool takesNumber;
};
constexpr std::array<ParameterMessage, 10> kParameterMessages = {{
    {"ERROR: Invalid minimum number of sectors: ", true},
    {"ERROR: Invalid maximum number of sectors: ", true},
    {"ERROR: Bad sector data filename: ", false},
    {"ERROR: Bad report filename: ", false},
    {"ERROR: Invalid number of sectors: ", false},
    {"ERROR: Invalid parameter: ", false},
    {"ERROR: Invalid maximum number of entrances: ", true},
    {"ERROR: Invalid entrance multiplier: ", false},
    {"ERROR: Duplicate option: ", false},
    {"ERROR: Invalid maximum number of bubbles: ", false},
}};

// Accepts a number only as std::to_string would write it: "0" and "70" pass, while "07" and the
// empty text do not.
bool isDecimal(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A parameter text is the whole entry, its switch or its value.
bool isPartOfAnEntry(std::string_view parameter, const std::vector<std::string>& entries) {
  // For the entry "-n50" the parameter may be "-n50", "-n" or "50". An entry of two characters or
  // fewer has no value, so an empty parameter fits it as well.
  return std::any_of(entries.begin(), entries.end(), [parameter](const std::string& entry) {
    const std::string_view e(entry);
    return parameter == e || parameter == e.substr(0, 2) ||
           (e.size() > 2 && parameter == e.substr(2)) || (e.size() <= 2 && parameter.empty());
  });
}

void checkMessage(std::string_view text, const std::vector<std::string>& entries,
                  const SearchSettings& after) {
  if (std::find(kPlainMessages.begin(), kPlainMessages.end(), text) != kPlainMessages.end()) {
    return;
  }
  // The number comes from the settings after the call, since the call itself may have changed the
  // number of sectors.
  if (text == "ERROR: Exceeds number of sectors (" + std::to_string(after.totalSectors) + ")") {
    return;
  }
  // The first prefix that matches settles the matter: the parameter is accepted or the check
  // fails, and no later prefix is tried.
  for (const ParameterMessage& message : kParameterMessages) {
    if (!text.starts_with(message.prefix)) continue;
    const std::string_view parameter = text.substr(message.prefix.size());
    if (isPartOfAnEntry(parameter, entries)) return;
    if (message.takesNumber && isDecimal(parameter)) return;
    fail("a message whose parameter is no part of any entry", text);
  }
  if (text == "Out of Memory") fail("an allocation failed on a small input", text);
  fail("neither a result text nor a message of the library", text);
}

// Whether a bubble of these sectors (the seed first) and this many
// entrances can come out of a search with these settings: sectors of the map,
// within the size and entrance limits, none twice but the seed.
bool fitsSettings(const std::vector<uint32_t>& sectors, size_t entrances,
                  const SearchSettings& after) {
  // One entrance is accepted even when the limit is 0.
  if (entrances > std::max<size_t>(1, after.maxEntrances)) return false;
  if (sectors.size() > after.sizeLimit()) return false;
  // Leaves out the seed, which may appear once more among the others. This needs at least one
  // sector in the list, which both calls in checkBubbleText make sure of before they get here.
  std::vector<uint32_t> sorted(sectors.begin() + 1, sectors.end());
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return false;
  return std::all_of(sectors.begin(), sectors.end(),
                     [&after](uint32_t s) { return s >= 1 && s <= after.totalSectors; });
}

// One bubble text, "N:S1:S1:S2:...:Sk;" or "N:S1:...:Sk;", from `at` on.
// Returns the position after its ';'.
size_t checkBubbleText(std::string_view text, size_t at, const SearchSettings& after) {
  std::vector<uint32_t> numbers;
  for (;;) {
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    const std::string_view digits = text.substr(start, at - start);
    // The largest sector number, 65535, has five digits; the limit also keeps stoul below from
    // going out of range.
    if (!isDecimal(digits) || digits.size() > 5) fail("a number that is not plain decimal", text);
    numbers.push_back(static_cast<uint32_t>(std::stoul(std::string(digits))));
    if (at >= text.size()) fail("a bubble text without its ';'", text);
    // Steps past the separator in either case, so that `at` stands on the next number after a ':'
    // and on the next bubble text after a ';'.
    if (text[at++] == ';') break;
    if (text[at - 1] != ':') fail("a character that belongs to no bubble text", text);
  }
  if (numbers.size() < 2) fail("a bubble without sectors", text);
  // The first number counts the interior sectors, and the rest of the list are entrances. With one
  // entrance the seed is written twice: "7:6:6:5:4:3:2:1:10:11;" lists 9 numbers, 7 + 2, and
  // without the repeated 6 they are 8 sectors, 7 interior and 1 entrance.
  const uint32_t interior = numbers[0];
  const std::vector<uint32_t> listed(numbers.begin() + 1, numbers.end());
  // A seed with a warp to itself may stand twice among the sectors, so a
  // text whose first two sectors are equal may have either shape.
  const bool oneEntrance = listed.size() >= 2 && listed[0] == listed[1] &&
                           interior + 2 == listed.size() &&
                           fitsSettings({listed.begin() + 1, listed.end()}, 1, after);
  // Without the repeated seed there must be two entrances or more: "3:1:2:3:4:5;" lists 5 sectors
  // for 3 interior ones, which leaves 2. The size test comes first so that the subtraction cannot
  // wrap below zero.
  const bool severalEntrances =
      interior + 2 <= listed.size() && fitsSettings(listed, listed.size() - interior, after);
  if (!oneEntrance && !severalEntrances) fail("a bubble text that fits no bubble", text);
  return at;
}

// The check call: the defaults but for -m6 and a map of 50 sectors, each
// given explicitly so that nothing but the four mode flags carries over from
// an earlier call. The map is small, so that the check costs little beside
// the fuzzed call.
const std::vector<std::string>& checkCall() {
  static const std::vector<std::string> entries = {"-m6", "-x50", "-n50", "-e1", "-z2", "-r1024"};
  return entries;
}

// The path 11-10-1-2-3-4-5-6-7 of two-way warps on 50 sectors.
const testing::HostMap& checkHost() {
  static const testing::HostMap host = [] {
    testing::HostMap map(50);
    map.link(1, 10).path({1, 2, 3, 4, 5, 6, 7}).link(10, 11);
    return map;
  }();
  return host;
}

// Seed 6 with 7 outside takes in 5, 4, 3, 2, 1, 10, 11; seed 10 with 11
// outside takes in 1 to 7; the smaller bubbles lie inside these two.
constexpr std::string_view kCheckResultWithoutFlags =
    " 7:6:6:5:4:3:2:1:10:11;7:10:10:1:2:3:4:5:6:7;";

// Packs the four mode flags into a number from 0 to 15, the index of the cache in
// expectedCheckResult, which unpacks the same bits. The two must change together.
unsigned flagsOf(const SearchSettings& settings) {
  return (settings.singleNeighbourMode != 0 ? 1u : 0u) | (settings.exploredOnly != 0 ? 2u : 0u) |
         (settings.oneWayEntryMode != 0 ? 4u : 0u) | (settings.preallocationMode != 0 ? 8u : 0u);
}

// What the check call gives in a fresh finder with these flags.
const std::string& expectedCheckResult(unsigned flags) {
  // A reference finder runs once for each combination of flags that comes up; later checks compare
  // with the stored text.
  static std::array<std::optional<std::string>, 16> cache;
  std::optional<std::string>& entry = cache[flags];
  if (!entry) {
    reliability::SilentConsole console;
    BubbleFinder reference(console);
    // The flags are set directly because the check call has no switch for them and takes them as
    // it finds them.
    SearchSettings& s = reference.settings();
    s.singleNeighbourMode = (flags & 1u) != 0 ? 1 : 0;
    s.exploredOnly = (flags & 2u) != 0 ? 1 : 0;
    s.oneWayEntryMode = (flags & 4u) != 0 ? 1 : 0;
    s.preallocationMode = (flags & 8u) != 0 ? 1 : 0;
    entry = runCall(reference, checkCall(), checkHost().data());
    // Only the result without flags is also held against a fixed text; for the other combinations
    // the fresh finder is the measure.
    if (flags == 0 && *entry != kCheckResultWithoutFlags) {
      fail("the check call no longer gives its known result", *entry);
    }
  }
  return *entry;
}

// A file of the sandbox is either as it was or, when "-b" named it and the
// call wrote it, a complete binary sector file.
void checkStoreFile(const std::string& path, const std::optional<std::string>& before, bool written,
                    std::string_view text, const SearchSettings& after) {
  const std::optional<std::string> now = readFile(path);
  if (!written) {
    if (now != before) fail("a call that did not write the binary sector file changed it", text);
    return;
  }
  const size_t n = after.totalSectors;
  // For example, 100 sectors with a header and records of 16 bytes each need exactly 1616 bytes.
  if (!now || now->size() != kBinaryHeaderSize + kBinaryRecordSize * n) {
    fail("a written binary sector file of the wrong size", text);
  }
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(now->data());
  const BinaryHeader header = encodeBinaryHeader(static_cast<uint16_t>(n));
  if (std::memcmp(bytes, header.data(), header.size()) != 0) {
    fail("a written binary sector file with a wrong header", text);
  }
  for (size_t i = 0; i < n; ++i) {
    const unsigned char* record = bytes + kBinaryHeaderSize + kBinaryRecordSize * i;
    // Every sector came through the host import, which marks it explored.
    if (record[0] != 1 || record[1] != 0 || record[2] != 0 || record[3] != 0) {
      fail("a written record that is not explored or has reserved bytes set", text);
    }
    bool ended = false;
    for (size_t slot = 0; slot < kBinaryWarpSlots; ++slot) {
      // The first 0 ends the list, and a target after it fails the check: 5, 7, 0, 0 is packed,
      // but 5, 0, 7 is not.
      const unsigned target = binaryWarpTarget(record, slot);
      if (target > n || (ended && target != 0))
        fail("a written warp list that is not packed", text);
      ended = ended || target == 0;
    }
  }
}

// Whether an entry is a "-b" switch naming `path`.
bool namesStore(const std::vector<std::string>& entries, const std::string& path) {
  // Takes the switch in both forms and cases, but the path must match to the character. A "-b"
  // that goes through the link therefore does not match the store file's own path, and checkedCall
  // asks about the link separately.
  return std::any_of(entries.begin(), entries.end(), [&path](const std::string& e) {
    return e.size() > 2 && (e[0] == '-' || e[0] == '/') && (e[1] == 'b' || e[1] == 'B') &&
           std::string_view(e).substr(2) == path;
  });
}

// Nothing in the sandbox but the files of the switches and the directory,
// which stays an empty directory: no temporary file survives a call.
void checkSandboxClean(std::string_view text) {
  // The missing file is on the list because a "-b" may have named and created it; checkedCall
  // removes it only after this check.
  static const std::vector<std::string> kAllowed = {"dir",
                                                    std::string(kMissingFile),
                                                    std::string(kPlotFile),
                                                    std::string(kSectorFile),
                                                    std::string(kStoreFile),
                                                    std::string(kStoreLink)};
  for (const std::string& name : Sandbox::get().listing()) {
    if (std::find(kAllowed.begin(), kAllowed.end(), name) == kAllowed.end()) {
      fail("a call left a file behind: " + name, text);
    }
  }
  const std::string dir = Sandbox::get().directory();
  if (!std::filesystem::is_directory(dir) || !std::filesystem::is_empty(dir)) {
    fail("the directory named by a file switch changed", text);
  }
  const std::filesystem::path link = Sandbox::get().path(kStoreLink);
  // read_symlink gives the target as it was stored, without resolving it, so it is compared with
  // the bare name that the constructor used. A rewrite that put a regular file in the link's place
  // fails the first test.
  if (!std::filesystem::is_symlink(link) || std::filesystem::read_symlink(link) != kStoreFile) {
    fail("the link to the binary sector file changed", text);
  }
}

}  // namespace

const Sandbox& Sandbox::get() {
  // Built on the first call and destroyed at normal exit. The abort() in fail() runs no
  // destructors.
  static const Sandbox sandbox;
  return sandbox;
}

Sandbox::Sandbox() {
  std::filesystem::create_directory(directory());
  // The target is a relative name, resolved from the link's own directory. The file need not exist
  // yet, so the link may dangle until something writes the store file.
  std::filesystem::create_symlink(kStoreFile, path(kStoreLink));
}

// So "-cb" and "-cbxyz" both become "-c" with the path of the store file, and "-cxyz" gets the
// path of the sector file. The letters b, c and w count in either case, but d, m and l only in
// lower case.
std::string confineFileSwitch(std::string entry) {
  if (entry.size() <= 2 || (entry[0] != '-' && entry[0] != '/')) return entry;
  const auto fileOf = [](char letter) -> std::optional<std::string_view> {
    switch (letter) {
      case 'b':
      case 'B': return kStoreFile;
      case 'c':
      case 'C': return kSectorFile;
      case 'w':
      case 'W': return kPlotFile;
      default: return std::nullopt;
    }
  };
  const std::optional<std::string_view> own = fileOf(entry[1]);
  if (!own) return entry;
  const Sandbox& sandbox = Sandbox::get();
  std::string path;
  if (entry[2] == 'd') {
    path = sandbox.directory();
  } else if (entry[2] == 'm') {
    path = sandbox.path(kMissingFile);
  } else if (entry[2] == 'l') {
    path = sandbox.path(kStoreLink);
  } else {
    path = sandbox.path(fileOf(entry[2]).value_or(*own));
  }
  // Keeps the switch as the input wrote it, so both forms and cases still reach the reader.
  return entry.substr(0, 2) + path;
}

// The greatest remainder is 63, so the smallest folded count is 256 - 63 = 193.
static_assert(kMostSectors - 63 >= kMinFileSectors, "a folded count is one a file may have");

uint16_t foldSectorCount(uint16_t count) {
  if (count <= kMostSectors) return count;
  // For example, 257 gives 255, 320 gives 256 and 65535 gives 193.
  return static_cast<uint16_t>(kMostSectors - count % 64);
}

std::string confineEntry(std::string entry) {
  entry = confineFileSwitch(std::move(entry));
  if (entry.size() < 2 || (entry[0] != '-' && entry[0] != '/') ||
      (entry[1] != 'n' && entry[1] != 'N')) {
    return entry;
  }
  // The cast comes before the comparison, so "-n65546" counts as 10 and stays as it is, while
  // "-n300" becomes "-n212": 300 % 64 is 44, and 256 - 44 is 212.
  const auto count = static_cast<uint16_t>(parseDecimalInteger(std::string_view(entry).substr(2)));
  if (count <= kMostSectors) return entry;
  return entry.substr(0, 2) + std::to_string(foldSectorCount(count));
}

std::string foldHeaderCount(std::string_view file) {
  std::string folded(file);
  // A file cut off inside its header is passed on unchanged, so the reader still meets short
  // files.
  if (folded.size() < kBinaryHeaderSize) return folded;
  auto* count = reinterpret_cast<unsigned char*>(folded.data() + kBinarySectorCountOffset);
  // Only the count is replaced; the records after the header stay, however many there are.
  putLittleEndian16(count, foldSectorCount(getLittleEndian16(count)));
  return folded;
}

// The result is ignored, because the file often does not exist.
void removeFile(const std::string& path) { std::remove(path.c_str()); }

void fail(std::string_view what, std::string_view text) {
  // A string_view need not end in a null character, so each length is passed along. The text is
  // cut at 2000 characters to keep the report readable.
  std::fprintf(stderr, "\nINVARIANT BROKEN: %.*s\n  text: \"%.*s\"\n",
               static_cast<int>(what.size()), what.data(),
               static_cast<int>(std::min<size_t>(text.size(), 2000)), text.data());
  std::abort();
}

// The vector starts out zeroed, at 65535 * 108 = 7,077,780 bytes, so building an array for each
// input would be costly; setCompactRecords and clear let one be used again.
HostArray::HostArray() : bytes_(size_t{kLargestMap} * BUBBLEFINDER_HOST_RECORD_SIZE) {}

size_t HostArray::setCompactRecords(std::string_view records) {
  // Rounds up, so that a last chunk cut short still counts: 26 bytes make 2 records, the second
  // with nothing but its warp count. Chunks beyond the largest map are dropped.
  const size_t count =
      std::min<size_t>((records.size() + kCompactRecordSize - 1) / kCompactRecordSize, kLargestMap);
  for (size_t i = 0; i < count; ++i) {
    const std::string_view chunk = records.substr(i * kCompactRecordSize, kCompactRecordSize);
    unsigned char* record = bytes_.data() + i * BUBBLEFINDER_HOST_RECORD_SIZE;
    // Writes only the bytes the chunk has; the rest of the record keeps what it held. Clearing the
    // returned number of records before the next input keeps old targets from showing through.
    std::memcpy(record + BUBBLEFINDER_HOST_WARP_COUNT_OFFSET, chunk.data(), chunk.size());
  }
  return count;
}

void HostArray::setRaw(std::string_view records) {
  std::memcpy(bytes_.data(), records.data(), std::min(records.size(), bytes_.size()));
}

void HostArray::clear(size_t count) {
  std::fill_n(bytes_.begin(), std::min(count, size_t{kLargestMap}) * BUBBLEFINDER_HOST_RECORD_SIZE,
              0);
}

const HostArray& pathMapHost() {
  // The check call's own map has records for 50 sectors only. Its bytes go to the start of a
  // full-size array, so that a call with a larger map still reads inside the array and finds no
  // warps beyond them.
  static const HostArray host = [] {
    HostArray array;
    const std::string_view bytes(static_cast<const char*>(checkHost().data()),
                                 size_t{checkHost().sectors()} * BUBBLEFINDER_HOST_RECORD_SIZE);
    array.setRaw(bytes);
    return array;
  }();
  return host;
}

std::string smallBinaryFile() {
  constexpr uint16_t kSectors = 100;
  std::string file = {'\x12', '\x34', '\xDE', '\xAD', '\xFA', '\xCE', '\x43',   '\x21',
                      0,      0,      0,      0,      0,      14,     kSectors, 0};
  for (uint16_t s = 1; s <= kSectors; ++s) {
    std::string record(16, '\0');
    record[0] = 1;
    size_t at = 4;
    // Links each sector from 20 to 26 to its neighbours within that range: 20 gets only 21, while
    // 23 gets 22 and 24. Targets take two bytes each from offset 4 on; these numbers fit the low
    // byte, and the high one stays 0.
    for (const int neighbour : {s - 1, s + 1}) {
      if (s < 20 || s > 26 || neighbour < 20 || neighbour > 26) continue;
      record[at] = static_cast<char>(neighbour);
      at += 2;
    }
    file += record;
  }
  return file;
}

std::string smallPlotData() { return "FM 1\nTO 5\n1 > 2 > (3)\n4 > 5\n"; }

void checkOutcome(std::string_view text, const std::vector<std::string>& entries,
                  const SearchSettings& after) {
  if (!isResultText(text)) return checkMessage(text, entries, after);
  // Starts behind the leading space, and each step returns the position after a ';', so the loop
  // moves on until the end. A single space is a valid result without bubbles.
  for (size_t at = 1; at < text.size();) at = checkBubbleText(text, at, after);
}

void checkNextCallWorks(BubbleFinder& finder) {
  // The flags are read before the check call runs, since they are the state it takes over from the
  // fuzzed call.
  const std::string& expected = expectedCheckResult(flagsOf(finder.settings()));
  const std::string text = runCall(finder, checkCall(), checkHost().data());
  if (text != expected) fail("the call after the fuzzed one gives another result", text);
}

std::string runCall(BubbleFinder& finder, const std::vector<std::string>& entries,
                    const void* hostSectors, bool withoutSwitches) {
  if (withoutSwitches) return finder.run(0, nullptr, hostSectors);
  const std::vector<const char*> argv = reliability::argvOf(entries);
  return finder.run(static_cast<int>(argv.size()), argv.data(), hostSectors);
}

std::string checkedCall(BubbleFinder& finder, const std::vector<std::string>& entries,
                        const void* hostSectors, bool withoutSwitches) {
  const Sandbox& sandbox = Sandbox::get();
  // The order matters: the store file comes first, as the loop below ties the link to index 0, and
  // the missing file last, as files.back() is removed at the end.
  const std::array<std::string, 4> files = {sandbox.path(kStoreFile), sandbox.path(kSectorFile),
                                            sandbox.path(kPlotFile), sandbox.path(kMissingFile)};
  std::array<std::optional<std::string>, files.size()> before;
  for (size_t i = 0; i < files.size(); ++i) before[i] = readFile(files[i]);
  const std::set<int> descriptors = reliability::openDescriptors();

  const std::string text = runCall(finder, entries, hostSectors, withoutSwitches);

  const std::vector<std::string> none;
  checkOutcome(text, withoutSwitches ? none : entries, finder.settings());
  for (size_t i = 0; i < files.size(); ++i) {
    // A "-b" naming the link rewrites the file it links to.
    const bool named =
        namesStore(entries, files[i]) || (i == 0 && namesStore(entries, sandbox.path(kStoreLink)));
    // A file may have changed only if a "-b" named it and the call gave a result text. After a
    // message even the named file must be as it was, so a failed call may not leave it half
    // written.
    const bool written = isResultText(text) && !withoutSwitches && named;
    checkStoreFile(files[i], before[i], written, text, finder.settings());
  }
  if (reliability::openDescriptors() != descriptors)
    fail("a call left a file descriptor open", text);
  checkSandboxClean(text);
  removeFile(files.back());
  return text;
}

}  // namespace bubblefinder::fuzz
