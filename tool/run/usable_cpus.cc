/*
 * Works out how many CPUs the process may use, starting from its affinity mask and falling back to
 * the hardware's count when the mask yields none. Outside Windows, usableCpus() then lowers that
 * number to the smallest quota cgroupQuota() finds while walking the cgroup files, whose text
 * cpusOfQuota() turns into CPUs. Text that is absent or malformed becomes "no cap" instead of an
 * error.
 */
#include "run/usable_cpus.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#endif

namespace bubblefinder::tools {
namespace {

// Trailing newlines and blanks are dropped first, as kernel files end in one. The rest must be a
// number to its last character, so "max", "12x" and "" all give none.
std::optional<long long> wholeNumber(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

#if !defined(_WIN32)
std::string fileText(const std::string& path) {
  // A file that cannot be opened gives an empty text, which the parsers read as no quota.
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The quota of the process's own cgroup or of any cgroup above it, the
// smallest; none when no cgroup caps it. Version 2 names the group on a
// line "0::/path" of /proc/self/cgroup, version 1 on a line that names the
// "cpu" controller.
std::optional<unsigned> cgroupQuota() {
  std::istringstream groups(fileText("/proc/self/cgroup"));
  std::optional<unsigned> least;
  const auto take = [&least](std::optional<unsigned> cpus) {
    if (cpus) least = least ? std::min(*least, *cpus) : *cpus;
  };
  for (std::string line; std::getline(groups, line);) {
    const size_t first = line.find(':');
    const size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    std::string group = line.substr(second + 1);
    const bool v2 = controllers.empty();
    // The added commas make the match a whole name: "cpu,cpuacct" matches, "cpuset" alone does
    // not.
    const bool v1 = ("," + controllers + ",").find(",cpu,") != std::string::npos;
    if (!v1 && !v2) continue;
    // Climbs one level a round, since a parent's cap binds its children too: "/a/b", "/a", then
    // "", where the root is read before the loop ends.
    while (true) {
      if (v2) {
        take(cpusOfQuota(fileText("/sys/fs/cgroup" + group + "/cpu.max")));
      } else {
        const std::string dir = "/sys/fs/cgroup/cpu" + group;
        take(
            cpusOfQuota(fileText(dir + "/cpu.cfs_quota_us"), fileText(dir + "/cpu.cfs_period_us")));
      }
      if (group.empty() || group == "/") break;
      group = group.substr(0, group.rfind('/'));
    }
  }
  return least;
}
#endif

}  // namespace

std::optional<unsigned> cpusOfQuota(std::string_view quota, std::string_view period) {
  const std::optional<long long> q = wholeNumber(quota);
  const std::optional<long long> p = wholeNumber(period);
  if (!q || !p || *q <= 0 || *p <= 0) return std::nullopt;
  // Adding the period less one rounds up: (150000 + 99999) / 100000 is 2.
  return static_cast<unsigned>(std::max<long long>(1, (*q + *p - 1) / *p));
}

std::optional<unsigned> cpusOfQuota(std::string_view cpuMax) {
  const size_t blank = cpuMax.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  return cpusOfQuota(cpuMax.substr(0, blank), cpuMax.substr(blank + 1));
}

unsigned usableCpus() {
#if defined(_WIN32)
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  unsigned cpus = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
    // Each round clears the lowest set bit, so the rounds count the CPUs in the mask.
    for (; process != 0; process &= process - 1) ++cpus;
  }
  if (cpus == 0) cpus = std::thread::hardware_concurrency();
  return std::max(cpus, 1u);
#else
  unsigned cpus = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = static_cast<unsigned>(CPU_COUNT(&set));
  // hardware_concurrency() may itself return 0, which the last line raises to 1.
  if (cpus == 0) cpus = std::thread::hardware_concurrency();
  if (const std::optional<unsigned> quota = cgroupQuota()) cpus = std::min(cpus, *quota);
  return std::max(cpus, 1u);
#endif
}

}  // namespace bubblefinder::tools
