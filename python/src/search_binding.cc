// One call of the library from Python: the search runs without the GIL, and
// the calling thread takes the GIL back briefly about every kPollMilliseconds
// to let Python handle a signal (Ctrl-C) and to tell the caller's progress
// callable. A signal's exception or the callable's ends the call: the
// progress callback throws, which stops the search as a cancel does, and the
// interface lets the exception out once the call has released everything it
// held, its threads included. The Python exception is raised after that.
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/stl.h>

#include "base/messages.h"
#include "bindings.h"

namespace bubblefinder::python {
namespace {

constexpr unsigned kPollMilliseconds = 20;

// Thrown by the progress callback to end a call whose caller has a Python
// exception to raise.
struct CallInterrupted {};

// Watches one call from its progress callback: polls for signals, calls the
// caller's callable and keeps the exception that either raised.
// REQUIRES: runs on the thread that made the call, which holds no GIL while
// the call runs.
class CallWatch {
 public:
  explicit CallWatch(py::object progress) : progress_(std::move(progress)) {}

  Control control() {
    Control control;
    control.progressMilliseconds = kPollMilliseconds;
    control.progress = [this](const Progress& p) { return onProgress(p); };
    return control;
  }

  // Raises the exception that stopped the call, if one did.
  // REQUIRES: the GIL is held.
  void raisePending() {
    if (pending_) {
      py::error_already_set error = std::move(*pending_);
      pending_.reset();
      throw error;
    }
  }

 private:
  bool onProgress(const Progress& p) {
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0) {
      pending_.emplace();
      throw CallInterrupted();
    }
    if (progress_.is_none()) return true;
    try {
      const py::object answer = progress_(p.seedsDone, p.seeds, p.bubblesFound);
      // None (a callable that returns nothing) goes on; any false value stops.
      return answer.is_none() || py::bool_(answer);
    } catch (py::error_already_set& error) {
      pending_.emplace(std::move(error));
    }
    throw CallInterrupted();
  }

  py::object progress_;
  std::optional<py::error_already_set> pending_;
};

// The map of a call: the Map itself, or a copy with what the call's
// keywords change (its sector count, what it does with extra warps).
// REQUIRES: the GIL is held.
class CallMap {
 public:
  CallMap(const Map& map, const py::dict& values) : map_(&map) {
    const py::object sectors = values["sectors"];
    const ExtraWarps extra = values["extra_warps"].cast<std::string>() == "drop"
                                 ? ExtraWarps::kDrop
                                 : ExtraWarps::kRefuse;
    if (sectors.is_none() && extra == map.extraWarps) return;
    changed_ = map;
    if (!sectors.is_none()) changed_->sectorCount = sectors.cast<int>();
    changed_->extraWarps = extra;
    map_ = &*changed_;
  }
  CallMap(const CallMap&) = delete;
  CallMap& operator=(const CallMap&) = delete;

  const Map& get() const { return *map_; }

 private:
  std::optional<Map> changed_;
  const Map* map_;
};

// One call: a Result, or the Error that ended it.
py::object find(const Map& map, const py::dict& values, py::object progress) {
  const CallMap callMap(map, values);
  const Options options = optionsOf(values);
  CallWatch watch(std::move(progress));
  const Control control = watch.control();
  std::optional<Expected<Result>> outcome;
  try {
    py::gil_scoped_release released;
    outcome.emplace(findBubbles(callMap.get(), options, control));
  } catch (const CallInterrupted&) {
  }
  watch.raisePending();
  if (!outcome->ok()) return errorObject(outcome->error());
  return py::cast(std::move(*outcome).value());
}

// Whether the options pass the library's checks on a map of sectorCount
// sectors: None, or the Error of the first that fails. Loads nothing and
// searches nothing.
py::object check(const py::dict& values, int sectorCount) {
  Map empty;
  empty.sectorCount = sectorCount;
  Options options = optionsOf(values);
  options.search = false;
  options.storePath.clear();
  const Expected<Result> outcome = findBubbles(empty, options);
  if (outcome.ok()) return py::none();
  return errorObject(outcome.error());
}

// The seconds each of `repeats` calls of the interface takes on the map,
// timed around findBubbles() alone, for the package's benchmark; with
// `withProgress`, a progress callback that answers true is polled as often
// as find() polls its own, which the interface's search pays for.
std::vector<double> timeFind(const Map& map, const py::dict& values, int repeats,
                             bool withProgress) {
  const CallMap callMap(map, values);
  const Options options = optionsOf(values);
  Control control;
  if (withProgress) {
    control.progressMilliseconds = kPollMilliseconds;
    control.progress = [](const Progress&) { return true; };
  }
  std::vector<double> seconds;
  py::gil_scoped_release released;
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const Expected<Result> outcome = findBubbles(callMap.get(), options, control);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!outcome.ok()) {
      py::gil_scoped_acquire gil;
      throw py::value_error(outcome.error().message);
    }
    seconds.push_back(took.count());
  }
  return seconds;
}

}  // namespace

Options optionsOf(const py::dict& values) {
  Options options;
  options.minSectors = values["min_interior"].cast<int>();
  options.maxSectors = values["max_sectors"].cast<int>();
  options.maxEntrances = values["max_entrances"].cast<int>();
  options.entranceMultiplier = values["entrance_multiplier"].cast<double>();
  options.maxBubbles = values["max_bubbles"].cast<uint32_t>();
  options.singleNeighbour = values["single_neighbour"].cast<bool>();
  options.exploredOnly = values["explored_only"].cast<bool>();
  options.oneWayEntry = values["one_way_entry"].cast<bool>();
  options.preallocate = values["preallocate"].cast<bool>();
  options.search = values["search"].cast<bool>();
  const py::object store = values["store"];
  if (!store.is_none()) options.storePath = store.cast<std::string>();
  options.threads = values["threads"].cast<unsigned>();
  return options;
}

void bindSearch(py::module_& module) {
  bindResult(module);
  module.def("find", &find, py::arg("map"), py::arg("values"), py::arg("progress"),
             "One call of the library without the GIL: a Result or an Error.");
  module.def("check", &check, py::arg("values"), py::arg("sector_count"),
             "None when the options pass the library's checks on a map of that many "
             "sectors, else the Error of the first that fails.");
  module.def(
      "option_message", [](int code, const std::string& text) { return OptionError(text, code); },
      py::arg("code"), py::arg("text"),
      "The library's message of a setting's code (1 to 14) for a value written as text.");
  module.def("time_find", &timeFind, py::arg("map"), py::arg("values"), py::arg("repeats"),
             py::arg("with_progress"),
             "The seconds of each of `repeats` calls of the C++ interface alone, with a "
             "progress callback polled as find() polls its own or without one.");
}

}  // namespace bubblefinder::python
