/*
 * Draws bubbles as Graphviz DOT text, one cluster per bubble with the sectors next to it around
 * the box. For each bubble, neighbourhoodOf first sorts the sectors into inside, entrances and
 * outside; DotWriter then declares the nodes and adds the warps that touch the bubble. The writer
 * gathers everything in one string, which opens with the graph header and is closed by finish.
 * Bubbles share nothing but that string, as the node names carry the bubble's number.
 */
#include "dot_graph.h"

#include <algorithm>
#include <unordered_set>

namespace bubblefinder::tools {
namespace {

// The sectors a picture of one bubble shows, each list in order of first
// sight so that the same run always draws the same graph.
struct Neighbourhood {
  // Used for lookups only; its order is unspecified and must not reach the output, so nodes are
  // written from the vectors.
  std::unordered_set<uint16_t> inside;
  std::vector<uint16_t> entrances;
  std::vector<uint16_t> outside;

  bool isInside(uint16_t s) const { return inside.contains(s); }
  bool isOutside(uint16_t s) const {
    return std::find(outside.begin(), outside.end(), s) != outside.end();
  }
  // Keeps `outside` free of duplicates and of the bubble's own sectors. This holds only if
  // `inside` is complete before the first call.
  void addOutside(uint16_t s) {
    if (!isInside(s) && !isOutside(s)) outside.push_back(s);
  }
};

// Sorts the sectors around one bubble in a single pass over its own. An entrance is the seed or a
// sector that some outside sector warps into.
Neighbourhood neighbourhoodOf(const FoundBubble& bubble, const SectorMap& map,
                              bool oneWayEntryMode) {
  Neighbourhood hood;
  hood.inside.insert(bubble.sectors.begin(), bubble.sectors.end());
  for (uint16_t s : bubble.sectors) {
    const SectorRecord& sector = map.sector(s);
    // The seed counts as an entrance even when no warp from outside reaches it.
    bool enteredFromOutside = s == bubble.seed();
    for (const WarpEntry& in : sector.inWarps()) {
      // In one-way entry mode a warp in from outside counts only if this sector also warps back.
      // If 7 warps to 3 but 3 not to 7, then 3 is no entrance by that warp, yet 7 is still shown
      // as outside.
      if (!hood.isInside(in.sector) && (!oneWayEntryMode || sector.hasOutWarp(in.sector))) {
        enteredFromOutside = true;
      }
      hood.addOutside(in.sector);
    }
    for (const WarpEntry& out : sector.outWarps()) hood.addOutside(out.sector);
    if (enteredFromOutside) hood.entrances.push_back(s);
  }
  return hood;
}

std::string plural(size_t n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Reads, for example, "bubble 2: 1 interior sector, 2 entrances (seed 5)".
std::string clusterLabel(const FoundBubble& bubble) {
  return "bubble " + std::to_string(bubble.number) + ": " +
         plural(bubble.interior, "interior sector") + ", " +
         plural(bubble.entranceCount(), "entrance") + " (seed " + std::to_string(bubble.seed()) +
         ")";
}

class DotWriter {
 public:
  DotWriter(const SectorMap& map, bool oneWayEntryMode)
      : map_(map), oneWayEntryMode_(oneWayEntryMode) {}

  void writeBubble(const FoundBubble& bubble) {
    const std::string number = std::to_string(bubble.number);
    // Must be set before any id() of this bubble. Sector 5 of bubble 2 becomes "b2_5".
    prefix_ = "b" + number + "_";
    const Neighbourhood hood = neighbourhoodOf(bubble, map_, oneWayEntryMode_);
    out_ += "  subgraph cluster_" + number + " {\n    label=\"" + clusterLabel(bubble) + "\";\n";
    for (uint16_t s : bubble.sectors) {
      const bool entrance =
          std::find(hood.entrances.begin(), hood.entrances.end(), s) != hood.entrances.end();
      out_ += "    " + declaration(s, entrance ? kEntranceStyle : "") + ";\n";
    }
    out_ += "  }\n";
    // Declared after the cluster's closing brace, so that the layout keeps these nodes out of the
    // box.
    for (uint16_t s : hood.outside) out_ += "  " + declaration(s, kOutsideStyle) + ";\n";

    // Outside sectors are walked too, because a one-way warp into the bubble is listed only among
    // their out-warps.
    std::vector<uint16_t> shown(bubble.sectors);
    shown.insert(shown.end(), hood.outside.begin(), hood.outside.end());
    for (uint16_t from : shown) {
      for (const WarpEntry& warp : map_.sector(from).outWarps()) {
        const bool touchesBubble = hood.isInside(from) || hood.isInside(warp.sector);
        // Leaves out warps between two outside sectors and those from an outside sector to one
        // that is not drawn; naming an undeclared node would make Graphviz create it.
        if (!touchesBubble || !(hood.isInside(warp.sector) || hood.isOutside(warp.sector))) continue;
        // A two-way pair is met from both ends: draw it once, from the lower.
        const bool twoWay = warp.oneWay == 0;
        // With a two-way pair 5 and 9, the line is written at 5 and skipped at 9. Nothing is lost,
        // as both ends of a warp that touches the bubble are in `shown`.
        if (twoWay && warp.sector < from) continue;
        // The graph is directed, so a two-way warp loses its arrowhead and only one-way warps show
        // a direction.
        std::string style = twoWay ? "dir=none" : "";
        if (!hood.isInside(from) || !hood.isInside(warp.sector)) {
          style += (style.empty() ? "" : ", ") + kOutsideEdge;
        }
        out_ += "  " + id(from) + " -> " + id(warp.sector) +
                (style.empty() ? "" : " [" + style + "]") + ";\n";
      }
    }
  }

  // Moves the text out, so it has to be the last call on a writer.
  std::string finish() { return std::move(out_) + "}\n"; }

 private:
  static inline const std::string kEntranceStyle = "shape=doublecircle, fillcolor=\"#f6b26b\"";
  // This style replaces the default "filled" instead of adding to it, so outside sectors are drawn
  // without a fill.
  static inline const std::string kOutsideStyle = "style=dashed, color=gray60, fontcolor=gray45";
  static inline const std::string kOutsideEdge = "color=gray70";

  // Node names are unique per bubble, so that a sector two bubbles share is
  // drawn in each of them.
  std::string id(uint16_t s) const { return prefix_ + std::to_string(s); }
  // The label is the bare sector number, which hides the bubble prefix of the node name from the
  // reader.
  std::string declaration(uint16_t s, const std::string& style) const {
    return id(s) + " [label=\"" + std::to_string(s) + "\"" + (style.empty() ? "" : ", " + style) +
           "]";
  }

  const SectorMap& map_;
  const bool oneWayEntryMode_;
  std::string prefix_;
  std::string out_ =
      "digraph bubbles {\n"
      "  graph [fontname=\"Helvetica\", fontsize=12, labeljust=l];\n"
      "  node [shape=circle, style=filled, fillcolor=\"#cfe2f3\", fontname=\"Helvetica\", "
      "fontsize=10, width=0.4, fixedsize=true];\n"
      "  edge [arrowsize=0.6];\n";
};

}  // namespace

// With no bubbles, or only bubbles without sectors, the result is still a complete graph that
// holds just the header.
std::string formatDot(const std::vector<FoundBubble>& bubbles, const SectorMap& map,
                      bool oneWayEntryMode) {
  DotWriter writer(map, oneWayEntryMode);
  for (const FoundBubble& bubble : bubbles) {
    if (!bubble.sectors.empty()) writer.writeBubble(bubble);
  }
  return writer.finish();
}

}  // namespace bubblefinder::tools
