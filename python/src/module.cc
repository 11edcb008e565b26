// bubblefinder._native: the library's C++ interface for the Python package.
#include <pybind11/pybind11.h>

#include "bindings.h"

PYBIND11_MODULE(_native, module) {
  module.doc() =
      "The library's C++ interface for the bubblefinder package; use the package, not this.";
  module.attr("__version__") = BUBBLEFINDER_VERSION;
  bubblefinder::python::bindMap(module);
  bubblefinder::python::bindSearch(module);
}
