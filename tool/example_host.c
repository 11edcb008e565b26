/* A tiny host program: builds a small map in memory, calls the library and
 * prints the text it gives back. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "bubblefinder/bubblefinder.h"

enum { kSectors = 1000 };

static unsigned char records[kSectors * BUBBLEFINDER_HOST_RECORD_SIZE];
static char result[1 << 16];

static void addWarp(int from, int32_t to) {
  unsigned char *record = records + (size_t)(from - 1) * BUBBLEFINDER_HOST_RECORD_SIZE;
  signed char count = (signed char)record[BUBBLEFINDER_HOST_WARP_COUNT_OFFSET];
  memcpy(record + BUBBLEFINDER_HOST_WARPS_OFFSET + 4 * count, &to, sizeof to);
  record[BUBBLEFINDER_HOST_WARP_COUNT_OFFSET] = (unsigned char)(count + 1);
}

static void link2(int a, int b) {
  addWarp(a, b);
  addWarp(b, a);
}

int main(void) {
  /* A ring of sectors 1..900, and a pocket of six sectors, 901..906,
   * behind sector 100: the rest of the ring can reach it only through 100. */
  for (int s = 1; s < 900; ++s) link2(s, s + 1);
  link2(900, 1);
  link2(100, 901);
  for (int s = 901; s < 906; ++s) link2(s, s + 1);

  char program[] = "example", minimum[] = "-m6";
  char *argv[] = {program, minimum};
  findPELKOBubbles(2, argv, records, result);
  printf("%s\n", result);
  return 0;
}
