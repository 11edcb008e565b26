/* A tiny host of the installed library, built by a project of its own: it
 * makes a small map in memory, calls the library and checks the text that
 * comes back. Written in C, so that the public header is compiled as C. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <bubblefinder/bubblefinder.h>

enum { kSectors = 1000 };

static unsigned char records[kSectors * BUBBLEFINDER_HOST_RECORD_SIZE];
static char result[1 << 16];

static void addWarp(int from, int32_t to) {
  unsigned char* record = records + (size_t)(from - 1) * BUBBLEFINDER_HOST_RECORD_SIZE;
  signed char count = (signed char)record[BUBBLEFINDER_HOST_WARP_COUNT_OFFSET];
  memcpy(record + BUBBLEFINDER_HOST_WARPS_OFFSET + 4 * count, &to, sizeof to);
  record[BUBBLEFINDER_HOST_WARP_COUNT_OFFSET] = (unsigned char)(count + 1);
}

static void link2(int a, int b) {
  addWarp(a, b);
  addWarp(b, a);
}

int main(void) {
  /* A ring of sectors 1..900, and a chain of six sectors, 901..906, behind
   * sector 100: the rest of the ring reaches the chain only through 100. */
  const char* expected = " 6:100:100:901:902:903:904:905:906;";
  char program[] = "consumer", minimum[] = "-m6";
  char* argv[] = {program, minimum};
  int s;
  for (s = 1; s < 900; ++s) link2(s, s + 1);
  link2(900, 1);
  link2(100, 901);
  for (s = 901; s < 906; ++s) link2(s, s + 1);

  findPELKOBubbles(2, argv, records, result);
  if (strcmp(result, expected) != 0) {
    fprintf(stderr, "expected \"%s\", got \"%s\"\n", expected, result);
    return 1;
  }
  printf("%s\n", result);
  return 0;
}
