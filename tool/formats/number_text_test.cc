/*
 * Checks the fast appending of sectors against a plain version built with std::to_string, and the
 * computed width against the length really written.
 */
#include "formats/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace bubblefinder::tools {
namespace {

std::string joined(const std::vector<uint16_t>& sectors, char separator) {
  std::string text;
  for (size_t i = 0; i < sectors.size(); ++i) {
    if (i != 0) text += separator;
    text += std::to_string(sectors[i]);
  }
  return text;
}

// Every length of number, the edges between them, and what the text held
// before stays.
TEST(NumberTextTest, AppendsSectorsAsTheirDecimalDigits) {
  // The empty list must return early: cutting off a last separator that was never written would
  // take the colon of "head:".
  const std::vector<std::vector<uint16_t>> lists = {
      {}, {0}, {7}, {0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 65535}, {65535, 1, 65535},
  };
  for (const std::vector<uint16_t>& sectors : lists) {
    for (const char separator : {',', ' '}) {
      std::string out = "head:";
      appendSectors(out, sectors, separator);
      EXPECT_EQ(out, "head:" + joined(sectors, separator));
      // The 5 is the length of "head:".
      EXPECT_EQ(sectorsWidth(sectors), out.size() - 5);
    }
  }
  std::mt19937 random(27);
  std::vector<uint16_t> many(500);
  for (uint16_t& s : many) s = static_cast<uint16_t>(random() >> (random() % 17));
  std::string out;
  // Starts from an empty text, with room for 3000 characters and more that must be cut back to
  // those used.
  appendSectors(out, many, ',');
  EXPECT_EQ(out, joined(many, ','));
}

}  // namespace
}  // namespace bubblefinder::tools
