/* A host that loads the library the way a host program does: at run time, by
 * file name, taking findPELKOBubbles from it (on Windows both by ordinal 1
 * and by name, which must give the same address). It makes one call for each
 * line of a calls file, the line's switches being separated by single spaces,
 * with host records that hold no warps, and writes each result text as one
 * line to a results file. Console output of the library goes to standard
 * output as usual.
 *
 *   host LIBRARY CALLS RESULTS
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <bubblefinder/bubblefinder.h>

typedef void (*FindBubbles)(int, char**, const void*, char*);

enum { kMaxSectors = 65535, kMaxSwitches = 64, kMaxLine = 4096, kResultSize = 1 << 22 };

static FindBubbles loadEntry(const char* library) {
#if defined(_WIN32)
  HMODULE module = LoadLibraryA(library);
  FARPROC byOrdinal, byName;
  if (module == NULL) {
    fprintf(stderr, "cannot load %s (error %lu)\n", library, (unsigned long)GetLastError());
    return NULL;
  }
  byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(1));
  byName = GetProcAddress(module, "findPELKOBubbles");
  if (byOrdinal == NULL || byOrdinal != byName) {
    fprintf(stderr, "ordinal 1 and findPELKOBubbles differ in %s\n", library);
    return NULL;
  }
  return (FindBubbles)(void (*)(void))byName;
#else
  void* module = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  void* entry;
  FindBubbles function;
  if (module == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", library, dlerror());
    return NULL;
  }
  entry = dlsym(module, "findPELKOBubbles");
  if (entry == NULL) {
    fprintf(stderr, "no findPELKOBubbles in %s\n", library);
    return NULL;
  }
  memcpy(&function, &entry, sizeof function);
  return function;
#endif
}

int main(int argc, char** argv) {
  static char line[kMaxLine];
  char program[] = "host";
  FILE *calls, *results;
  FindBubbles find;
  unsigned char* records;
  char* result;
  if (argc != 4) {
    fprintf(stderr, "usage: host LIBRARY CALLS RESULTS\n");
    return 2;
  }
  find = loadEntry(argv[1]);
  calls = fopen(argv[2], "r");
  results = fopen(argv[3], "wb");
  records = calloc(kMaxSectors, BUBBLEFINDER_HOST_RECORD_SIZE);
  result = malloc(kResultSize);
  if (find == NULL || calls == NULL || results == NULL || records == NULL || result == NULL) {
    fprintf(stderr, "host: cannot start\n");
    return 1;
  }
  while (fgets(line, sizeof line, calls) != NULL) {
    char* switches[kMaxSwitches];
    int count = 1;
    char* word;
    switches[0] = program;
    line[strcspn(line, "\r\n")] = '\0';
    for (word = strtok(line, " "); word != NULL && count < kMaxSwitches; word = strtok(NULL, " ")) {
      switches[count++] = word;
    }
    find(count, switches, records, result);
    fprintf(results, "%s\n", result);
  }
  fflush(stdout);
  if (fclose(results) != 0) return 1;
  fclose(calls);
  free(records);
  free(result);
  return 0;
}
