// The outcome of a call for Python: the interface's Result, with its
// bubbles made into the package's Bubble objects in the caller's labels.
#include <utility>
#include <vector>

#include "bindings.h"

namespace bubblefinder::python {
namespace {

// Makes the package's Bubble objects (a frozen dataclass with slots) from
// the interface's bubbles. It fills their slots directly instead of calling
// the class, whose generated __init__ costs about three times as much: a
// result may hold hundreds of thousands of bubbles. Each sector's label is
// looked up once per result.
// REQUIRES: the GIL is held; `type` is that Bubble class.
class BubbleMaker {
 public:
  BubbleMaker(const py::object& labels, const py::object& type, size_t sectors)
      : type_(reinterpret_cast<PyTypeObject*>(type.ptr())),
        labels_(labels.is_none() ? py::list() : py::list(labels)),
        cache_(sectors + 1) {}

  py::object make(const FoundBubble& bubble) {
    PyObject* made = type_->tp_alloc(type_, 0);
    if (made == nullptr) throw py::error_already_set();
    py::object result = py::reinterpret_steal<py::object>(made);
    set(result, seed_, label(bubble.seed));
    set(result, entrances_, setOf(bubble.entrances));
    set(result, interior_, setOf(bubble.interior));
    set(result, sectors_, tupleOf(bubble.sectors));
    set(result, enteredOneWay_, py::bool_(bubble.oneWayEntry));
    return result;
  }

 private:
  // The caller's label of sector s: labels[s - 1], or s itself when there
  // are no labels (or none for s, which only an enlarged map has).
  const py::object& label(Sector s) {
    py::object& cached = cache_.at(s);
    if (!cached) {
      if (s >= 1 && s <= labels_.size()) {
        cached = py::reinterpret_borrow<py::object>(PyList_GET_ITEM(labels_.ptr(), s - 1));
      } else {
        cached = py::int_(s);
      }
    }
    return cached;
  }

  py::tuple tupleOf(const std::vector<Sector>& sectors) {
    py::tuple items(sectors.size());
    for (size_t i = 0; i < sectors.size(); ++i) {
      PyTuple_SET_ITEM(items.ptr(), i, label(sectors[i]).inc_ref().ptr());
    }
    return items;
  }

  py::object setOf(const std::vector<Sector>& sectors) {
    const py::tuple items = tupleOf(sectors);
    PyObject* set = PyFrozenSet_New(items.ptr());
    if (set == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(set);
  }

  // Sets a slot past the class's __setattr__, which refuses every change.
  static void set(const py::object& bubble, const py::str& name, const py::object& value) {
    if (PyObject_GenericSetAttr(bubble.ptr(), name.ptr(), value.ptr()) != 0) {
      throw py::error_already_set();
    }
  }

  PyTypeObject* type_;
  py::list labels_;  // empty when the labels are the sector numbers
  std::vector<py::object> cache_;
  py::str seed_{"seed"}, entrances_{"entrances"}, interior_{"interior"}, sectors_{"sectors"},
      enteredOneWay_{"entered_one_way"};
};

// Python's cyclic garbage collector held off for the life of the object:
// the bubbles, their sets and tuples hold no cycles, and a result of many
// bubbles would otherwise set off a collection every few hundred of them,
// each of the older generations scanning every object made so far.
class CollectorPause {
 public:
  CollectorPause() : wasEnabled_(PyGC_Disable() != 0) {}
  ~CollectorPause() {
    if (wasEnabled_) PyGC_Enable();
  }
  CollectorPause(const CollectorPause&) = delete;
  CollectorPause& operator=(const CollectorPause&) = delete;

 private:
  bool wasEnabled_;
};

py::list bubblesOf(const Result& result, const py::object& labels, const py::object& type) {
  const CollectorPause pause;
  BubbleMaker maker(labels, type, result.sectorCount);
  py::list bubbles(result.bubbles.size());
  for (size_t i = 0; i < result.bubbles.size(); ++i) {
    PyList_SET_ITEM(bubbles.ptr(), i, maker.make(result.bubbles[i]).release().ptr());
  }
  return bubbles;
}

py::object stopCause(StopReason reason) {
  switch (reason) {
    case StopReason::kNone: return py::none();
    case StopReason::kFullList: return py::str("max_bubbles");
    case StopReason::kCancel: return py::str("cancelled");
  }
  return py::none();
}

py::list sectorWarps(const std::vector<SectorWarps>& list) {
  py::list pairs;
  for (const SectorWarps& s : list) pairs.append(py::make_tuple(s.sector, s.warps));
  return pairs;
}

}  // namespace

void bindResult(py::module_& module) {
  py::class_<Result>(module, "Result", "The outcome of a call that did not fail.")
      .def_readonly("text", &Result::text)
      .def_readonly("searched", &Result::searched)
      .def_readonly("complete", &Result::complete)
      .def_property_readonly("stopped_by", [](const Result& r) { return stopCause(r.stoppedBy); })
      .def_readonly("last_seed", &Result::lastSeed)
      .def_readonly("sector_count", &Result::sectorCount)
      .def_readonly("dropped_warps", &Result::droppedWarps)
      .def_property_readonly("dropped_from",
                             [](const Result& r) { return sectorWarps(r.droppedFrom); })
      .def("bubbles", &bubblesOf, py::arg("labels"), py::arg("type"),
           "The bubbles as objects of `type`, the package's Bubble, in the caller's labels "
           "(labels[s - 1] for sector s; the numbers when labels is None).");
}

}  // namespace bubblefinder::python
