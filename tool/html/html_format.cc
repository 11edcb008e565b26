#include "html/html_format.h"

#include <array>
#include <vector>

#include "formats/json_format.h"

namespace bubblefinder::tools {
namespace {

// The page's one data element, empty as the page is built.
constexpr std::string_view kDataElement =
    R"(<script type="application/json" id="bubble-finder-data">)";

// The pieces of the page, as web/build.mjs writes them for C++ (an empty
// list when the page was not built); see CMakeLists.txt.
constexpr const char* kPagePieces[] = {
#include "html/web_page.inc"
    nullptr};

// JSON text that may stand inside a script element: a "<" occurs only in
// strings, where \u003c reads back as it.
std::string scriptSafe(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

// The sectors of the bubbles shown and their neighbours, and the warps
// between them, as "sectors" and a flat "warps" list of from, to pairs.
std::string neighbourhoodJson(const ResultView& view, const SectorMap& map) {
  std::vector<bool> shown(size_t{map.count()} + 1, false);
  std::vector<uint16_t> sectors;
  const auto add = [&](uint16_t s) {
    if (s == 0 || s > map.count() || shown[s]) return;
    shown[s] = true;
    sectors.push_back(s);
  };
  for (const FoundBubble& bubble : view.bubbles) {
    for (uint16_t s : bubble.sectors) add(s);
  }
  const size_t inside = sectors.size();
  for (size_t i = 0; i < inside; ++i) {
    for (const WarpEntry& in : map.inWarps(sectors[i])) add(in.sector);
    for (const WarpEntry& out : map.sector(sectors[i]).outWarps()) add(out.sector);
  }
  std::string warps;
  for (uint16_t s : sectors) {
    for (const WarpEntry& out : map.sector(s).outWarps()) {
      if (!shown[out.sector]) continue;
      warps += (warps.empty() ? "" : ",") + std::to_string(s) + "," + std::to_string(out.sector);
    }
  }
  return R"({"sectors":)" + std::to_string(map.count()) + R"(,"warps":[)" + warps + "]}";
}

}  // namespace

std::string_view webPage() {
  static const std::string page = [] {
    std::string all;
    for (const char* const* piece = kPagePieces; *piece != nullptr; ++piece) all += *piece;
    return all;
  }();
  return page;
}

std::string missingPageMessage() {
  return "this bubble-finder was built without the browser page that --format html writes; "
         "build the page with `cmake --workflow --preset wasm-test` (Debian's emscripten, "
         "nodejs and npm), then build bubble-finder again";
}

std::string formatHtml(const ResultView& view, const SectorMap& map, std::string_view page) {
  const size_t at = page.find(kDataElement);
  const std::string data = R"({"result":)" + scriptSafe(formatJson(view)) + R"(,"map":)" +
                           neighbourhoodJson(view, map) + "}";
  if (at == std::string_view::npos) return std::string(page);
  const size_t end = at + kDataElement.size();
  return std::string(page.substr(0, end)) + data + std::string(page.substr(end));
}

}  // namespace bubblefinder::tools
