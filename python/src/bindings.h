// The parts of the native module bubblefinder._native, each of which adds
// its classes and functions to the module. The module wraps the library's
// C++ interface (bubblefinder/finder.h) for the package's Python code, which
// turns the caller's graphs into maps and the results into the caller's
// labels; nothing here knows of labels beyond mapping sector numbers to them.
//
// Conventions: sector numbers cross as Python ints; failures of the library
// come back as values (an Error object), never as Python exceptions, so that
// the Python layer names the caller's keywords and nodes in its own error.
#ifndef BUBBLEFINDER_PYTHON_BINDINGS_H_
#define BUBBLEFINDER_PYTHON_BINDINGS_H_

#include <pybind11/pybind11.h>

#include "bubblefinder/finder.h"

namespace bubblefinder::python {

namespace py = pybind11;

// The classes Map and Error, and the edge list reader.
void bindMap(py::module_& module);
// The calls: find, check, option_message and time_find.
void bindSearch(py::module_& module);
// The class Result, which find() gives.
void bindResult(py::module_& module);

// The interface's options of a call, from the dict of checked keyword values
// that the Python layer passes (see _finder.py for the keys).
Options optionsOf(const py::dict& values);

// The Error as a Python object of the class bindMap() added.
py::object errorObject(Error error);

}  // namespace bubblefinder::python

#endif  // BUBBLEFINDER_PYTHON_BINDINGS_H_
