// ResultDigest: the length and a hash of a result text, and the digests that
// each case of the suite must give, so that a benchmark that does less work
// than the case asks for fails instead of reporting a time.
#ifndef BUBBLEFINDER_BENCH_RESULT_DIGEST_H_
#define BUBBLEFINDER_BENCH_RESULT_DIGEST_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bubblefinder::bench {

struct ResultDigest {
  size_t bytes = 0;
  uint64_t hash = 0;  // 64-bit FNV-1a of the text

  bool operator==(const ResultDigest&) const = default;
};

ResultDigest digestOf(std::string_view text);
// "N bytes, hash 0x...".
std::string describe(const ResultDigest& digest);

// The result text that a case ("65535/-e3", "roads-33000/-e1 -x20000",
// "FilterFound/10000") must give; none for a case the table does not know.
std::optional<ResultDigest> expectedResult(std::string_view caseName);

}  // namespace bubblefinder::bench

#endif  // BUBBLEFINDER_BENCH_RESULT_DIGEST_H_
