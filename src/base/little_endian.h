// Little-endian 16-bit numbers in byte buffers, the way the binary sector
// file and the host's records store them.
#ifndef BUBBLEFINDER_BASE_LITTLE_ENDIAN_H_
#define BUBBLEFINDER_BASE_LITTLE_ENDIAN_H_

#include <cstdint>

namespace bubblefinder {

// REQUIRES: two bytes at `at`.
constexpr uint16_t getLittleEndian16(const unsigned char* at) {
  return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

// REQUIRES: room for two bytes at `at`.
constexpr void putLittleEndian16(unsigned char* at, uint16_t value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>(value >> 8);
}

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_BASE_LITTLE_ENDIAN_H_
