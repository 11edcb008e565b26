/*
 * Reduces a result text to its length and a 64-bit hash, and looks up the digest that a named case
 * must give. The lookup is a scan of a compile-time table that compares whole names, so a case's
 * name must match its entry to the character, switches and spaces included. describe puts a digest
 * into words for a message.
 */
#include "result_digest.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

namespace bubblefinder::bench {
namespace {

struct Expected {
  std::string_view caseName;
  ResultDigest digest;
};

// The result texts of commit da088e9 on the maps of seed 1, which the
// equivalence test ties to those of the plain search and the pairwise filter.
// A change that alters any of them alters what the library finds.
constexpr Expected kExpected[] = {
    {"1000/defaults", {254, 0xba43c0e510880b90ull}},
    {"1000/-e3", {1423, 0xef539268909fbb8eull}},
    {"1000/-e3 -z2.5", {1052, 0x4e2bad58f5487c3cull}},
    {"1000/-t", {213, 0x5112ef9e5730436cull}},
    {"1000/-f", {112, 0xf31fb72ed2ca9df5ull}},
    {"1000/-g -e3", {1423, 0xef539268909fbb8eull}},
    {"10000/defaults", {4569, 0xeb37469f82facbfbull}},
    {"10000/-e3", {21713, 0x81148b9914f26960ull}},
    {"10000/-e3 -z2.5", {20001, 0xf48e7f0d609c29ddull}},
    {"10000/-t", {4031, 0xbb6b0e02d3c6337cull}},
    {"10000/-f", {1473, 0x63dd481315311d42ull}},
    {"10000/-g -e3", {21713, 0x81148b9914f26960ull}},
    {"65535/defaults", {39208, 0xe3658717e87c8f7eull}},
    {"65535/-e3", {165336, 0x170f8aa7e463e275ull}},
    {"65535/-e3 -z2.5", {152625, 0x1735c22fc435b810ull}},
    {"65535/-t", {36171, 0x7c3fd7c4646714d8ull}},
    {"65535/-f", {7506, 0x717d732e3eb20b5full}},
    {"65535/-g -e3", {165336, 0x170f8aa7e463e275ull}},
    {"65535/-x200 -e5", {400945, 0x9d92793dbf261aedull}},
    {"roads-33000/-e1 -x20000", {6408, 0xbd3a6ad01bda1e29ull}},
    {"roads-33000/-e3 -x20000", {132094, 0xe07bccf8355cdeabull}},
    {"roads-33000/-e50 -x1000 -m2", {125556613, 0xb085e74a79503b78ull}},
    {"roads-65535/-e1 -x20000", {12927, 0x7918147a00b41d9full}},
    {"roads-65535/-e3 -x20000", {254313, 0x2dc1a41a1d99b201ull}},
    {"town-33000/-e3 -x20000", {143792, 0xbe252f3b1e4717b6ull}},
    {"town-33000/-e2 -x20000", {33420, 0x7930bf685a440d66ull}},
    {"FilterFound/10000", {168634, 0xf6f28c10b2085d9aull}},
    {"FilterFound/100000", {408774, 0x54e6827891a06ed6ull}},
};

}  // namespace

ResultDigest digestOf(std::string_view text) {
  // The standard offset basis of 64-bit FNV-1a; the multiplier below is its prime, and the product
  // wraps modulo 2^64 as the hash requires.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) {
    // Where char is signed, a byte of 0x80 or more would otherwise be sign-extended and flip the
    // upper 56 bits of the hash too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return {text.size(), hash};
}

std::string describe(const ResultDigest& digest) {
  // Room for the longest text: 20 digits, 15 characters of wording, 16 hex digits and the
  // terminator make 52.
  char text[64];
  std::snprintf(text, sizeof text, "%zu bytes, hash 0x%016" PRIx64, digest.bytes, digest.hash);
  return text;
}

std::optional<ResultDigest> expectedResult(std::string_view caseName) {
  for (const Expected& expected : kExpected) {
    if (expected.caseName == caseName) return expected.digest;
  }
  return std::nullopt;
}

}  // namespace bubblefinder::bench
