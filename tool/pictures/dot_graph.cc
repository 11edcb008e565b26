#include "pictures/dot_graph.h"

#include <cmath>

#include "formats/neighbourhood.h"

namespace bubblefinder::tools {
namespace {

std::string plural(size_t n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::string clusterLabel(const FoundBubble& bubble) {
  return "bubble " + std::to_string(bubble.number) + ": " +
         plural(bubble.interior, "interior sector") + ", " +
         plural(bubble.entranceCount(), "entrance") + " (seed " + std::to_string(bubble.seed()) +
         ")";
}

const std::string kEntranceStyle = "shape=doublecircle, fillcolor=\"#f6b26b\"";
const std::string kOutsideStyle = "style=dashed, color=gray60, fontcolor=gray45";
const std::string kOutsideEdge = "color=gray70";

// The key to the picture, drawn as one more cluster before the bubbles.
// Its warps are told in its label: Graphviz's packing drops, or fails on,
// labels of edges.
const std::string kLegend =
    "  subgraph cluster_legend {\n"
    "    sortv=0; label=\"key: a line is a two-way warp,\\lan arrow a one-way warp\\l\";\n"
    "    style=rounded; color=gray60;\n"
    "    key_entrance [label=\"entrance\", " +
    kEntranceStyle +
    ", width=0.8];\n"
    "    key_interior [label=\"interior\", width=0.8];\n"
    "    key_outside [label=\"outside\", " +
    kOutsideStyle +
    ", width=0.8];\n"
    "    key_entrance -> key_interior [dir=none];\n"
    "    key_interior -> key_outside;\n"
    "  }\n";

class DotWriter {
 public:
  DotWriter(const SectorMap& map, bool oneWayEntryMode, size_t bubbles, const std::string& note)
      : map_(map), oneWayEntryMode_(oneWayEntryMode) {
    // The note holds no quotes or backslashes: it is the tool's own text.
    if (!note.empty()) out_ += "  label=\"" + note + "\"; labelloc=t; fontsize=14;\n";
    // Each bubble, and the key, is a part of its own, not linked to the
    // others; Graphviz packs the parts in rows of about the square root of
    // their number, so that many bubbles make a picture of sensible shape,
    // in the order of their sortv: the key, then the bubbles by number.
    if (bubbles == 0) return;
    const auto columns =
        static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(bubbles + 1))));
    out_ += "  pack=16; packmode=\"array_tu" + std::to_string(columns) + "\";\n" + kLegend;
  }

  void writeBubble(const FoundBubble& bubble) {
    const std::string number = std::to_string(bubble.number);
    prefix_ = "b" + number + "_";
    const Neighbourhood hood = neighbourhoodOf(bubble, map_, oneWayEntryMode_);
    out_ += "  subgraph cluster_" + number + " {\n    sortv=" + number + "; label=\"" +
            clusterLabel(bubble) + "\";\n";
    for (uint16_t s : bubble.sectors) {
      out_ += "    " + declaration(s, hood.isEntrance(s) ? kEntranceStyle : "") + ";\n";
    }
    out_ += "  }\n";
    for (uint16_t s : hood.outside) out_ += "  " + declaration(s, kOutsideStyle) + ";\n";

    std::vector<uint16_t> shown(bubble.sectors);
    shown.insert(shown.end(), hood.outside.begin(), hood.outside.end());
    for (uint16_t from : shown) {
      for (const WarpEntry& warp : map_.sector(from).outWarps()) {
        const bool touchesBubble = hood.isInside(from) || hood.isInside(warp.sector);
        if (!touchesBubble || !(hood.isInside(warp.sector) || hood.isOutside(warp.sector)))
          continue;
        // A two-way pair is met from both ends: draw it once, from the lower.
        const bool twoWay = warp.oneWay == 0;
        if (twoWay && warp.sector < from) continue;
        std::string style = twoWay ? "dir=none" : "";
        if (!hood.isInside(from) || !hood.isInside(warp.sector)) {
          style += (style.empty() ? "" : ", ") + kOutsideEdge;
        }
        out_ += "  " + id(from) + " -> " + id(warp.sector) +
                (style.empty() ? "" : " [" + style + "]") + ";\n";
      }
    }
  }

  std::string finish() { return std::move(out_) + "}\n"; }

 private:
  // Node names are unique per bubble, so that a sector two bubbles share is
  // drawn in each of them.
  std::string id(uint16_t s) const { return prefix_ + std::to_string(s); }
  std::string declaration(uint16_t s, const std::string& style) const {
    return id(s) + " [label=\"" + std::to_string(s) + "\"" + (style.empty() ? "" : ", " + style) +
           "]";
  }

  const SectorMap& map_;
  const bool oneWayEntryMode_;
  std::string prefix_;
  // Nodes are wide enough for five digits; the background is opaque, so
  // that the picture reads on a dark page too.
  std::string out_ =
      "digraph bubbles {\n"
      "  graph [fontname=\"Helvetica\", fontsize=12, labeljust=l, bgcolor=white];\n"
      "  node [shape=circle, style=filled, fillcolor=\"#cfe2f3\", fontname=\"Helvetica\", "
      "fontsize=10, width=0.55, fixedsize=true];\n"
      "  edge [arrowsize=0.6, fontname=\"Helvetica\", fontsize=9];\n";
};

}  // namespace

std::string formatDot(const std::vector<FoundBubble>& bubbles, const SectorMap& map,
                      bool oneWayEntryMode, const std::string& note) {
  DotWriter writer(map, oneWayEntryMode, bubbles.size(), note);
  for (const FoundBubble& bubble : bubbles) {
    if (!bubble.sectors.empty()) writer.writeBubble(bubble);
  }
  return writer.finish();
}

}  // namespace bubblefinder::tools
