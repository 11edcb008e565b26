// The map of a call as the interface takes it, made once from the Python
// layer's sources and never changed afterwards, so that calls on several
// threads may read it at once without the GIL.
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bindings.h"
#include "edge_list.h"

namespace bubblefinder::python {
namespace {

// The sector numbers of a one-dimensional buffer of unsigned 16-bit items,
// such as array("H"), copied.
std::vector<Sector> sectorsOf(const py::buffer& buffer, const char* name) {
  const py::buffer_info info = buffer.request();
  if (info.ndim != 1 || info.itemsize != sizeof(Sector) ||
      py::format_descriptor<Sector>::format() != info.format.substr(info.format.size() - 1)) {
    throw py::type_error(std::string(name) + " must be a buffer of unsigned 16-bit integers");
  }
  std::vector<Sector> sectors(static_cast<size_t>(info.size));
  const auto* bytes = static_cast<const unsigned char*>(info.ptr);
  for (size_t i = 0; i < sectors.size(); ++i) {
    std::memcpy(&sectors[i], bytes + static_cast<size_t>(info.strides[0]) * i, sizeof(Sector));
  }
  return sectors;
}

Map makeMap(const py::buffer& sources, const py::buffer& targets, const py::bytes& hostRecords,
            std::string sectorFilePath, std::string plotDataPath, int sectorCount) {
  const std::vector<Sector> from = sectorsOf(sources, "sources");
  const std::vector<Sector> to = sectorsOf(targets, "targets");
  if (from.size() != to.size()) throw py::value_error("sources and targets differ in length");
  Map map;
  map.warps.resize(from.size());
  for (size_t i = 0; i < from.size(); ++i) map.warps[i] = {from[i], to[i]};
  const std::string records = hostRecords;
  map.hostRecords.assign(records.begin(), records.end());
  map.sectorFilePath = std::move(sectorFilePath);
  map.plotDataPath = std::move(plotDataPath);
  map.sectorCount = sectorCount;
  return map;
}

// The map of a networkx graph's adjacency, its dict of dicts G._adj: sector
// s is node labels[s - 1], and its warps go to the sectors of the keys of
// adjacency[labels[s - 1]], in their order (an undirected graph holds each
// edge at both its ends, a multigraph its parallel edges as one key).
// REQUIRES: labels are the graph's nodes, at most 65,535.
Map adjacencyMap(const py::list& labels, const py::dict& adjacency) {
  const size_t count = labels.size();
  py::dict index;
  for (size_t i = 0; i < count; ++i) index[labels[i]] = py::int_(i + 1);
  Map map;
  map.sectorCount = static_cast<int>(count);
  for (size_t i = 0; i < count; ++i) {
    const auto from = static_cast<Sector>(i + 1);
    PyObject* neighbours = PyDict_GetItemWithError(adjacency.ptr(), labels[i].ptr());
    if (neighbours == nullptr || !PyDict_Check(neighbours)) {
      if (PyErr_Occurred()) throw py::error_already_set();
      throw py::type_error("the adjacency of a node is not a dict");
    }
    Py_ssize_t position = 0;
    PyObject* neighbour = nullptr;
    PyObject* data = nullptr;
    while (PyDict_Next(neighbours, &position, &neighbour, &data)) {
      PyObject* sector = PyDict_GetItemWithError(index.ptr(), neighbour);
      if (sector == nullptr) {
        if (PyErr_Occurred()) throw py::error_already_set();
        throw py::key_error("a neighbour is no node of the graph");
      }
      map.warps.push_back({from, static_cast<Sector>(PyLong_AsUnsignedLong(sector))});
    }
  }
  return map;
}

// The map of igraph's edge list (Graph.get_edgelist(), a list of (a, b)
// vertex pairs): vertex v is sector v + 1; each edge is a warp from a to b,
// or both ways. The map keeps a sector's warps in the order of the edges and
// each warp once, as it keeps any list of warps or links.
// REQUIRES: vertices from 0 to vertexCount - 1, vertexCount at most 65,535.
Map edgeListMap(const py::list& edges, int vertexCount, bool bothWays) {
  Map map;
  map.sectorCount = vertexCount;
  std::vector<Warp>& warps = bothWays ? map.links : map.warps;
  warps.reserve(edges.size());
  const auto sectorOf = [vertexCount](PyObject* vertex) {
    const long v = PyLong_AsLong(vertex);
    if (v < 0 || v >= vertexCount) {
      if (PyErr_Occurred()) throw py::error_already_set();
      throw py::value_error("an edge names no vertex of the graph");
    }
    return static_cast<Sector>(v + 1);
  };
  for (size_t i = 0; i < edges.size(); ++i) {
    PyObject* edge = PyList_GET_ITEM(edges.ptr(), static_cast<Py_ssize_t>(i));
    if (!PyTuple_Check(edge) || PyTuple_GET_SIZE(edge) != 2) {
      throw py::type_error("an edge is not a pair of vertices");
    }
    warps.push_back({sectorOf(PyTuple_GET_ITEM(edge, 0)), sectorOf(PyTuple_GET_ITEM(edge, 1))});
  }
  return map;
}

// The edge list in the text, read as the tool reads its --edges file: a map
// of its warps as host records, its largest sector as the sector count; or
// every bad line as (line number, problem).
py::tuple parseEdgeList(const py::bytes& text) {
  std::istringstream in(static_cast<std::string>(text));
  const tools::EdgeListParse parse = tools::parseEdgeList(in);
  if (!parse.problems.empty()) {
    py::list problems;
    for (const tools::EdgeListProblem& p : parse.problems) {
      problems.append(py::make_tuple(p.line, p.problem));
    }
    return py::make_tuple(py::none(), problems);
  }
  Map map;
  const uint16_t largest = parse.edges.largestSector();
  map.hostRecords = parse.edges.hostRecords(largest);
  map.sectorCount = largest;
  return py::make_tuple(std::move(map), py::list());
}

}  // namespace

py::object errorObject(Error error) { return py::cast(std::move(error)); }

void bindMap(py::module_& module) {
  py::class_<Map>(module, "Map",
                  "The sources of a map, as the library loads them; never changed once made.")
      .def_property_readonly("warp_count", [](const Map& m) { return m.warps.size(); })
      .def_property_readonly("sector_file_path", [](const Map& m) { return m.sectorFilePath; })
      .def_property_readonly("plot_data_path", [](const Map& m) { return m.plotDataPath; })
      .def_property_readonly("sector_count", [](const Map& m) { return m.sectorCount; });
  module.def("make_map", &makeMap, py::arg("sources"), py::arg("targets"), py::arg("host_records"),
             py::arg("sector_file_path"), py::arg("plot_data_path"), py::arg("sector_count"),
             "A map of the warps sources[i] -> targets[i], host records, a sector file and "
             "plot data by path, and a sector count (0: the map's own).");
  module.def("adjacency_map", &adjacencyMap, py::arg("labels"), py::arg("adjacency"),
             "The map of a networkx graph's dict of dicts, sector s being labels[s - 1].");
  module.def("edge_list_map", &edgeListMap, py::arg("edges"), py::arg("vertex_count"),
             py::arg("both_ways"),
             "The map of igraph's list of (a, b) vertex pairs, vertex v being sector v + 1.");
  module.def("parse_edge_list", &parseEdgeList, py::arg("text"),
             "(map, []) for a good edge list, (None, [(line, problem), ...]) for a bad one.");

  py::class_<Error>(module, "Error", "A failure of a call: the library's message and code.")
      .def_property_readonly("code", [](const Error& e) { return static_cast<int>(e.code); })
      .def_readonly("message", &Error::message)
      .def_property_readonly("sectors", [](const Error& e) {
        py::list sectors;
        for (const SectorWarps& s : e.sectors) sectors.append(py::make_tuple(s.sector, s.warps));
        return sectors;
      });
}

}  // namespace bubblefinder::python
