// A tiny program on the installed C++ interface, built by a project of its
// own: the map of the C host as two-way links, found by one call, and its
// bubble read back as values.
#include <bubblefinder/finder.h>

#include <cstdio>
#include <string>
#include <vector>

int main() {
  using bubblefinder::Sector;
  // A ring of sectors 1..900, and a chain of six sectors, 901..906, behind
  // sector 100: the rest of the ring reaches the chain only through 100.
  bubblefinder::Map map;
  for (Sector s = 1; s < 900; ++s) map.links.push_back({s, static_cast<Sector>(s + 1)});
  map.links.push_back({900, 1});
  map.links.push_back({100, 901});
  for (Sector s = 901; s < 906; ++s) map.links.push_back({s, static_cast<Sector>(s + 1)});
  bubblefinder::Options options;
  options.minSectors = 6;

  const bubblefinder::Expected<bubblefinder::Result> found =
      bubblefinder::findBubbles(map, options);
  if (!found) {
    std::fprintf(stderr, "failed: %s\n", found.error().message.c_str());
    return 1;
  }
  const bubblefinder::Result& result = found.value();
  const std::vector<Sector> interior = {901, 902, 903, 904, 905, 906};
  if (result.text != " 6:100:100:901:902:903:904:905:906;" || result.bubbles.size() != 1 ||
      result.bubbles[0].interior != interior || result.bubbles[0].entrances.front() != 100 ||
      !result.complete) {
    std::fprintf(stderr, "unexpected result \"%s\"\n", result.text.c_str());
    return 1;
  }
  std::printf("%s\n", result.text.c_str());
  return 0;
}
