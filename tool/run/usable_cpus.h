// How many CPUs this process may run on: the default number of threads of
// the search. A process pinned to some cores (taskset), or in a container
// whose CPU time is capped (a cgroup quota), gets no more threads than it
// can run at once; more would only share the same cores and cost memory.
#ifndef BUBBLEFINDER_TOOL_USABLE_CPUS_H_
#define BUBBLEFINDER_TOOL_USABLE_CPUS_H_

#include <optional>
#include <string_view>

namespace bubblefinder::tools {

// The CPUs of the process's affinity, capped by its CPU quota where the
// system sets one; at least 1.
unsigned usableCpus();

// The CPUs a cgroup quota allows, rounded up, from the text of a cgroup v2
// "cpu.max" file ("150000 100000": 2) or of v1's quota and period files
// ("150000" and "100000"); none for "max", a quota of -1 or a text that is
// not one.
std::optional<unsigned> cpusOfQuota(std::string_view cpuMax);
std::optional<unsigned> cpusOfQuota(std::string_view quota, std::string_view period);

}  // namespace bubblefinder::tools

#endif  // BUBBLEFINDER_TOOL_USABLE_CPUS_H_
