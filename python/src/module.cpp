// The compiled part of the docstruct Python package: the page
// description, the analysed page and its nodes as Python objects over the
// tool library's own readers, analysis and writers, and the raw path that
// hands a buffer of records straight to the C entry point.
//
// Every call that reads, analyses or renders a page releases the GIL, so
// threads analyse pages in parallel. Failures surface as C++ exceptions of
// the types below and are turned into the package's Python exceptions
// (docstruct._errors) by one translator.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Evaluate.h"
#include "GeometricOrder.h"
#include "ImageRef.h"
#include "InputReader.h"
#include "NodeFile.h"
#include "PageJson.h"
#include "SamplePage.h"
#include "Structure.h"
#include "StructureWriters.h"
#include "ToolCommon.h"
#include "docstruct/docstruct.h"
#include "platform/QPMemory.h"

namespace py = pybind11;
using namespace dstool;

namespace {

// ---- Failures ---------------------------------------------------------------

// A page that could not be read: `name` is where it came from, `error` the
// reader's "LINE:COL: what" or "byte N: what".
struct InputFailure {
  std::string name;
  std::string error;
};

// A result code of the library other than success.
struct LibraryFailure {
  // A DS_ERR_ value taken from a finished run; TranslateFailure picks the Python exception class
  // by it.
  int32_t code;
};

// Rethrows the stored exception to recover its C++ type, then sets the matching Python error.
// Types without a handler, such as py::value_error or py::index_error, escape from here, and
// pybind11 passes them on to its other translators, so those keep their usual Python classes.
void TranslateFailure(std::exception_ptr p) {
  try {
    if (p) std::rethrow_exception(p);
  } catch (const InputFailure& f) {
    // The class is looked up at the moment of failure, which needs the GIL; Python serves repeated
    // imports from its module cache.
    py::object cls = py::module_::import("docstruct._errors").attr("InputError");
    py::object err = cls.attr("_from_reader")(f.name, f.error, InputErrorMessage(f.name, f.error));
    // PyErr_SetObject takes references of its own, so cls and err may release theirs when this
    // handler ends.
    PyErr_SetObject(cls.ptr(), err.ptr());
  } catch (const LibraryFailure& f) {
    // Exhausted memory becomes Python's built-in MemoryError, set from a plain C string without
    // importing or building a package exception. Other codes go to AnalysisError, which receives
    // both the number and its text.
    if (f.code == DS_ERR_NO_MEMORY) {
      PyErr_SetString(PyExc_MemoryError, LibraryErrorText(f.code));
      return;
    }
    py::object cls = py::module_::import("docstruct._errors").attr("AnalysisError");
    py::object err = cls(f.code, LibraryErrorText(f.code));
    PyErr_SetObject(cls.ptr(), err.ptr());
  }
}

// ---- Records as NumPy arrays ------------------------------------------------

// The package's record dtype, looked up when the module loads and kept for
// the life of the interpreter (never released, so nothing runs at shutdown).
const py::dtype* g_nodeDtype = nullptr;

// Returns a new reference to the shared dtype, so the caller must hold the GIL. The pointer is
// null until module initialisation sets it, so nothing may call this earlier.
py::dtype NodeDtype() { return *g_nodeDtype; }

// A C-contiguous view of any buffer-protocol object, released on scope exit.
// Non-contiguous views (a strided memoryview or array) are refused with
// Python's own error rather than read as if they were one run of bytes.
class ContiguousBytes {
 public:
  explicit ContiguousBytes(const py::object& obj) {
    // When the request fails Python has already set its error, which error_already_set carries
    // onwards. Throwing from the constructor also means the destructor does not run, so a view
    // that was never acquired is not released.
    if (PyObject_GetBuffer(obj.ptr(), &view_, PyBUF_C_CONTIGUOUS) != 0) {
      throw py::error_already_set();
    }
  }
  // Releasing a buffer needs the GIL. Callers therefore declare this object outside the block that
  // drops the GIL, so that the lock is held again by the time this runs.
  ~ContiguousBytes() { PyBuffer_Release(&view_); }
  // A copy would release the same view twice.
  ContiguousBytes(const ContiguousBytes&) = delete;
  ContiguousBytes& operator=(const ContiguousBytes&) = delete;

  const void* data() const { return view_.buf; }
  // The length of a Py_buffer counts bytes whatever the item type: an array of 3 records of 32
  // bytes gives 96, not 3.
  size_t size() const { return static_cast<size_t>(view_.len); }
  // The view borrows the exporter's memory and is valid only while this object lives.
  std::string_view bytes() const { return {static_cast<const char*>(view_.buf), size()}; }

 private:
  // While this view is held, an exporter such as bytearray refuses to resize, so the address stays
  // valid even when other Python threads run.
  Py_buffer view_;
};

// An array of `count` records at `data`, owned by `base`, read-only.
py::array RecordArray(const QP_NODE_T* data, size_t count, py::handle base) {
  // Passing a base makes pybind11 wrap the memory instead of copying it, and the array holds a
  // reference to that base. The base must therefore keep the records alive, and at the same
  // address, for as long as it exists itself.
  py::array a(NodeDtype(), {static_cast<py::ssize_t>(count)},
              {static_cast<py::ssize_t>(sizeof(QP_NODE_T))}, data, base);
  // pybind11 marks such an array writeable by default. The flag is cleared because the memory may
  // be shared with a Result, whose nodes are read from the same records.
  py::detail::array_proxy(a.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return a;
}

// ---- Page description -------------------------------------------------------

struct Page {
  PageDescription desc;
  std::string source;  // file name, "sample", or what the caller named it
};

// Turns any contiguous buffer into a Page. The format name is checked before the buffer is
// acquired, and overrides left as nullopt are handed on as they are for the reader to handle.
std::shared_ptr<Page> ParsePage(const py::object& data, const std::string& format,
                                std::optional<int32_t> resolution, std::optional<int32_t> width,
                                std::optional<int32_t> height, const std::string& source) {
  const std::optional<InputFormat> fmt = InputFormatFromName(format);
  if (!fmt) throw py::value_error("unknown input format: " + format);
  // Must outlive `bytes`, which points into it, and so stays in scope across the whole read.
  const ContiguousBytes buffer(data);
  const std::string_view bytes = buffer.bytes();
  auto page = std::make_shared<Page>();
  page->source = source;
  std::string error;
  bool ok = false;
  {
    // Only C++ values are touched until this block ends; the buffer was acquired before it and is
    // released after it, both with the GIL held.
    py::gil_scoped_release unlocked;
    ok = ReadPageInput(bytes, *fmt, PageOverrides{resolution, width, height}, page->desc, error);
  }
  // Thrown once the GIL is held again. The partly filled page is dropped with its last shared
  // pointer, so Python never sees it.
  if (!ok) throw InputFailure{source, error};
  return page;
}

std::shared_ptr<Page> Sample() {
  auto page = std::make_shared<Page>();
  page->desc = SamplePage();
  page->source = "sample";
  return page;
}

// Builds the records anew on each access and gives them to the returned array, so the array does
// not depend on the Page staying alive and two accesses give two separate arrays.
py::array PageNodes(const std::shared_ptr<Page>& page) {
  // The vector sits on the heap because its lifetime passes to a Python capsule; moving the vector
  // object itself there keeps the records at one address.
  auto records = std::make_unique<std::vector<QP_NODE_T>>(BuildRequestNodes(page->desc, false));
  // Kept because the unique_ptr is empty after release(), while the data pointer and size are
  // still needed below.
  std::vector<QP_NODE_T>* raw = records.get();
  py::capsule owner(records.release(),
                    [](void* p) { delete static_cast<std::vector<QP_NODE_T>*>(p); });
  // The array references the capsule, so the vector is deleted once the last array or view on it
  // has gone.
  return RecordArray(raw->data(), raw->size(), owner);
}

std::string PageJson(const Page& page) {
  std::ostringstream os;
  WritePageJson(os, page.desc);
  return os.str();
}

// ---- Analysis ---------------------------------------------------------------

// The settings of one analysis, named as the tool's options. A further
// option of the tool becomes one more field here and one more keyword of
// docstruct.analyze.
struct AnalyzeSettings {
  // Both switches are combined with the page's own option word by RunOptionWord, which yields the
  // single 16-bit word given to the library.
  bool keepRegions = false;
  bool koreanWords = false;
  // Kept wider than the 16-bit word so that a value that is too large arrives intact and can be
  // refused rather than silently cut.
  std::optional<uint32_t> options;  // the whole option word, replacing the page's
  std::string order = "library";     // "library", or "geometric": siblings reordered by their boxes
};

struct Result {
  // Holds the output records and the structure derived from them. Nodes and record arrays point
  // into it, so its vectors must not be resized or replaced once it has been handed to Python.
  AnalyzedPage a;
};

// Checks the settings first, while the GIL is held, then analyses without it and raises only after
// taking it back. A Result reaches Python only when the library reported success.
std::shared_ptr<Result> AnalyzeObject(const std::shared_ptr<Page>& page,
                                      const AnalyzeSettings& settings) {
  // Without this check 65536 would become 0 when narrowed to 16 bits and run as a different,
  // valid-looking request.
  if (settings.options && *settings.options > 0xFFFFu) {
    throw py::value_error("options must lie between 0 and 65535");
  }
  // An unknown order is refused here, since the test after the analysis looks only for "geometric"
  // and would treat a misspelling as "library".
  if (settings.order != "library" && settings.order != "geometric") {
    throw py::value_error("order must be 'library' or 'geometric'");
  }
  auto result = std::make_shared<Result>();
  {
    py::gil_scoped_release unlocked;
    const uint16_t word = RunOptionWord(page->desc.options, settings.options, settings.keepRegions,
                                        settings.koreanWords);
    result->a = AnalyzePage(page->desc, page->source, word);
    // Reordering needs a complete result, so it is skipped after a failure; the status is then
    // reported below.
    if (result->a.result.status == DS_OK && settings.order == "geometric") {
      ApplyGeometricOrder(result->a);
    }
  }
  if (result->a.result.status != DS_OK) throw LibraryFailure{result->a.result.status};
  return result;
}

// For the benchmark: seconds per call of the tool's analysis of `page`
// (what analyze runs, without Python), the median of `rounds` rounds of
// `repeat` calls.
double TimeNativeAnalysis(const std::shared_ptr<Page>& page, const AnalyzeSettings& settings,
                          int32_t repeat, int32_t rounds) {
  // Held off for the whole function, since nothing in it touches a Python object; it is taken back
  // on return, before pybind11 converts the number.
  py::gil_scoped_release unlocked;
  // Worked out once, outside the timed loops, in the same way as AnalyzeObject does it.
  const uint16_t word = RunOptionWord(page->desc.options, settings.options, settings.keepRegions,
                                      settings.koreanWords);
  std::vector<double> perCall;
  // A count below 1 is raised to 1, so perCall holds at least one entry and the median lookup
  // below has something to read.
  for (int32_t r = 0; r < std::max(rounds, 1); ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < std::max(repeat, 1); ++i) {
      // The result is destroyed at the end of each pass, so the time to free it is part of the
      // measurement.
      AnalyzedPage a = AnalyzePage(page->desc, page->source, word);
      if (a.result.status != DS_OK) break;
    }
    // Elapsed seconds divided by the calls in a round: 20 calls in 0.5 s give 0.025. The steady
    // clock is unaffected by changes to the system time.
    perCall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                      std::max(repeat, 1));
  }
  std::sort(perCall.begin(), perCall.end());
  // The middle entry of the sorted list. With 5 rounds that is index 2, the true median; with 4
  // rounds it is also index 2, the larger of the two middle values.
  return perCall[perCall.size() / 2];
}

// `image` is referred to as the tool refers to it: relative to the folder
// of `output` (the current folder when empty, as for standard output).
py::object Render(const Result& r, const std::string& format, const std::string& image,
                  const std::string& output) {
  // Refused before any work starts, so the writer below is only given a name that IsOutputFormat
  // accepts.
  if (!IsOutputFormat(format)) throw py::value_error("unknown output format: " + format);
  std::string out;
  {
    py::gil_scoped_release unlocked;
    std::ostringstream os;
    // An empty image name stays empty, and the current folder is then not looked up at all.
    const std::string href =
        image.empty() ? std::string() : RelativeImageRef(image, output, std::filesystem::current_path());
    RenderStructure(format, r.a, SvgOptions{href}, os);
    out = os.str();
  }
  // The nodes format is raw record data, and py::str would try to decode it as UTF-8; the other
  // formats are text.
  if (format == "nodes") return py::bytes(out);
  return py::str(out);
}

// The scores of an analysed page against a ground-truth PAGE XML page, as
// the JSON that `docstruct evaluate --json` writes for one page.
std::string EvaluateResult(const Result& r, const py::bytes& truthBytes, const std::string& truthName,
                           bool inputOrder) {
  // Copies the truth page out of the Python object while the GIL is held, so the block below works
  // on C++ memory alone.
  const std::string bytes = truthBytes;
  std::string json;
  {
    py::gil_scoped_release unlocked;
    TruthPage truth;
    std::string error;
    // Throwing inside the unlocked block is allowed: unwinding destroys `unlocked` first, which
    // takes the GIL back before the translator creates Python objects.
    if (!ReadTruthPage(bytes, truth, error)) throw InputFailure{truthName, error};
    PageScores scores = EvaluatePage(r.a, truth, inputOrder);
    // The names are filled in after scoring, from the analysed page's source and the caller's name
    // for the truth page, so that the JSON can identify both.
    scores.result = r.a.source;
    scores.truth = truthName;
    std::ostringstream os;
    // The writer takes a list of pages, so the single score is wrapped in a list of one.
    WriteEvaluationJson(os, {scores}, inputOrder);
    json = os.str();
  }
  return json;
}

// One node of an analysed page: a view of record `index`.
struct Node {
  // Shared ownership keeps the whole result alive while any node of it exists, even after Python
  // has dropped the Result itself.
  std::shared_ptr<Result> result;
  int32_t index = 0;

  // S and Q use the same index on two parallel arrays: entry i of the structure describes record i
  // of the output. Neither checks the range, so whoever creates a Node must supply a valid index.
  const StructNode& S() const { return result->a.structure.nodes[static_cast<size_t>(index)]; }
  const QP_NODE_T& Q() const { return result->a.result.nodes[static_cast<size_t>(index)]; }
};

using Rect = std::tuple<int32_t, int32_t, int32_t, int32_t>;

Rect ToTuple(const Box& b) { return {b.left, b.top, b.right, b.bottom}; }
Rect ToTuple(const QP_RECT_T& r) { return {r.left, r.top, r.right, r.bottom}; }

// The record's own rectangle, for the kinds that carry one.
std::optional<Rect> OwnRect(const QP_NODE_T& q) {
  // The record's payload is a union, so the kind decides which member may be read; reading another
  // one would interpret unrelated bytes as a rectangle.
  switch (q.kind) {
    case NODE_ZONE:
      // A columns zone stores column data in the nested union where other zones keep their
      // rectangle, so it reports none.
      if (q.u.zone.zoneKind == ZONE_COLUMNS) return std::nullopt;
      return ToTuple(q.u.zone.u.rect);
    case NODE_REGION:
      return ToTuple(q.u.region.rect);
    case NODE_CELL:
      return ToTuple(q.u.cell.rect);
    case NODE_CHAR:
      return ToTuple(q.u.chr.rect);
    case NODE_WORD:
      return ToTuple(q.u.word.rect);
    // Pages, paragraphs and lines end up here; their extent is available as the node's outline
    // instead.
    default:
      return std::nullopt;
  }
}

// Follows Python's indexing rules for negative numbers. With 10 nodes, -1 becomes 9, while -11
// becomes -1 and raises IndexError. An empty result raises for every index, including the 0 used
// by the `page` property.
Node NodeAt(const std::shared_ptr<Result>& r, py::ssize_t i) {
  const auto n = static_cast<py::ssize_t>(r->a.result.nodes.size());
  if (i < 0) i += n;
  if (i < 0 || i >= n) throw py::index_error("node index out of range");
  return Node{r, static_cast<int32_t>(i)};
}

// Scans all records on each call and returns fresh views in array order, so code that needs the
// list repeatedly does better to keep it.
std::vector<Node> NodesOfKind(const std::shared_ptr<Result>& r, uint16_t kind) {
  std::vector<Node> out;
  const std::vector<QP_NODE_T>& nodes = r->a.result.nodes;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].kind == kind) out.push_back(Node{r, static_cast<int32_t>(i)});
  }
  return out;
}

std::vector<Node> Children(const Node& n) {
  std::vector<Node> out;
  // Child entries are indices into the same result, so each view shares this node's result
  // pointer.
  for (int32_t c : n.S().children) out.push_back(Node{n.result, c});
  return out;
}

std::string NodeRepr(const Node& n) {
  std::string s = "<docstruct.Node " + std::to_string(n.index) + " " + NodeKindName(n.Q().kind);
  const Box& o = n.S().outline;
  s += " " + BoxToString(o);
  if (!n.S().text.empty()) {
    // The cut is at 40 bytes, not characters, and may split one. With 3-byte characters, 13 take
    // 39 bytes and the last byte is the start of the 14th; decoding with "replace" turns that
    // remnant into a replacement mark instead of raising.
    std::string t = n.S().text.substr(0, 40);
    s += " " + py::repr(py::str(py::bytes(t).attr("decode")("utf-8", "replace"))).cast<std::string>();
  }
  return s + ">";
}

// ---- Raw path ---------------------------------------------------------------

// Runs the C entry point on a buffer of 32-byte input records; returns the
// output array itself, freed with SafeFreeNodes when the array goes.
py::array AnalyzeNodes(const py::object& data, int32_t width, int32_t height, int32_t resolution,
                       uint32_t options) {
  if (options > 0xFFFFu) throw py::value_error("options must lie between 0 and 65535");
  const ContiguousBytes buffer(data);
  const size_t size = buffer.size();
  // The reader of node files is run here only for its error text, so both paths word the failure
  // alike; its page is thrown away. A buffer of 100 bytes, for example, leaves 4 over after three
  // records.
  if (size % sizeof(QP_NODE_T) != 0) {
    PageDescription unused;
    std::string error;
    ParseNodeFile(buffer.bytes(), unused, error);
    throw InputFailure{"<buffer>", error};
  }
  const size_t count = size / sizeof(QP_NODE_T);
  // The request stores the count as a signed 32-bit number, so a larger one could not be passed on
  // correctly.
  if (count > static_cast<size_t>(INT32_MAX)) throw InputFailure{"<buffer>", "too many nodes"};

  tagDSREQUEST request;
  // Clears every field, including the output pointer and count, so none that is left unset below
  // holds stray stack data.
  std::memset(&request, 0, sizeof request);
  int32_t status = DS_OK;
  {
    py::gil_scoped_release unlocked;
    // The records are read in place unless the buffer is not aligned for them.
    // The library never writes to its input nodes.
    std::vector<QP_NODE_T> aligned;
    // The cast removes const only because the request's pointer type demands it; see the note
    // above on the library not writing there.
    auto* nodes = static_cast<QP_NODE_T*>(const_cast<void*>(buffer.data()));
    // A memoryview slice can start at any byte. Reading records through a misaligned pointer is
    // undefined in C++, whereas memcpy accepts any address, so such input is copied first. The
    // copy is declared in this block so that it outlives the library call.
    if (reinterpret_cast<uintptr_t>(buffer.data()) % alignof(QP_NODE_T) != 0) {
      aligned.resize(count);
      // An empty buffer may have a null address, which memcpy must not be given even for zero
      // bytes.
      if (size > 0) std::memcpy(aligned.data(), buffer.data(), size);
      nodes = aligned.data();
    }
    // No records are passed as a null pointer with a count of 0, whatever address the empty buffer
    // reported.
    request.nodes = count == 0 ? nullptr : nodes;
    request.nodeCount = static_cast<int32_t>(count);
    request.resolution = resolution;
    request.pageWidth = width;
    request.pageHeight = height;
    // Nothing is lost in this cast, as values above 0xFFFF were refused at the top.
    request.options = static_cast<uint16_t>(options);
    status = UnderstandDocStruct(&request);
  }
  // The output fields are read only after success.
  if (status != DS_OK) throw LibraryFailure{status};
  QP_NODE_T* out = request.outNodes;
  // From here the capsule owns the output; the array refers to the capsule, and slices of the
  // array keep it alive in turn.
  py::capsule owner(out, [](void* p) { SafeFreeNodes(static_cast<QP_NODE_T*>(p)); });
  return RecordArray(out, static_cast<size_t>(request.outNodeCount), owner);
}

}  // namespace

// Runs once on import. The dtype has to be in place before any function that returns records can
// be called; the rest binds the types, functions and constants.
PYBIND11_MODULE(_docstruct, m) {
  m.doc() = "The compiled core of docstruct; use the docstruct package instead.";
  // pybind11 tries the most recently registered translator first, so this one sees a failure
  // before the built-in handling does.
  py::register_exception_translator(&TranslateFailure);
  // A failing lookup makes the import of this module fail too. It runs while this module is still
  // being set up, so docstruct._records cannot rely on anything defined below.
  g_nodeDtype = new py::dtype(
      py::module_::import("docstruct._records").attr("NODE_DTYPE").cast<py::dtype>());

  // The shared_ptr holder matches what ParsePage and Sample return and what AnalyzeObject accepts,
  // so Python and C++ share one count.
  py::class_<Page, std::shared_ptr<Page>>(m, "Page", "A page description: the input of an analysis.")
      .def_property_readonly("resolution", [](const Page& p) { return p.desc.resolution; },
                             "Resolution in dots per inch.")
      .def_property_readonly("width", [](const Page& p) { return p.desc.width; }, "Width in pixels.")
      .def_property_readonly("height", [](const Page& p) { return p.desc.height; },
                             "Height in pixels.")
      .def_property_readonly("options", [](const Page& p) { return p.desc.options; },
                             "The option word stored with the page, or None.")
      .def_property_readonly("source", [](const Page& p) { return p.source; },
                             "Where the page came from; the writers name it.")
      .def_property_readonly("warnings", [](const Page& p) { return p.desc.warnings; },
                             "Notes of the reader, e.g. character boxes it had to estimate.")
      .def_property_readonly("nodes", &PageNodes,
                             "The input records as a read-only NODE_DTYPE array (a copy).")
      .def("__len__", [](const Page& p) { return p.desc.nodes.size(); }, "Number of input nodes.")
      .def("to_json", &PageJson, "The page as a JSON page description.")
      .def("to_nodes",
           [](const Page& p) {
             std::ostringstream os;
             WritePageNodes(os, p.desc);
             return py::bytes(os.str());
           },
           "The input records as raw bytes (32 bytes a node).")
      .def("__repr__", [](const Page& p) {
        return "<docstruct.Page " + py::repr(py::str(p.source)).cast<std::string>() + " " +
               std::to_string(p.desc.width) + "x" + std::to_string(p.desc.height) + " at " +
               std::to_string(p.desc.resolution) + " dpi, " + std::to_string(p.desc.nodes.size()) +
               " nodes>";
      });

  py::class_<AnalyzeSettings>(m, "AnalyzeSettings", "Settings of one analysis.")
      .def(py::init<>())
      .def_readwrite("keep_regions", &AnalyzeSettings::keepRegions)
      .def_readwrite("korean_words", &AnalyzeSettings::koreanWords)
      .def_readwrite("options", &AnalyzeSettings::options)
      .def_readwrite("order", &AnalyzeSettings::order);

  // Each access creates a new Python object, so two views of one record are not identical under
  // `is`; the comparison and hash defined below make them equal.
  py::class_<Node>(m, "Node", "One node of an analysed page (a view of one output record).")
      .def_property_readonly("index", [](const Node& n) { return n.index; },
                             "Place of the record in the output array.")
      .def_property_readonly("kind", [](const Node& n) { return NodeKindName(n.Q().kind); },
                             "page, zone, region, cell, para, line, char or word.")
      .def_property_readonly("kind_code", [](const Node& n) { return n.Q().kind; },
                             "The record's kind code (NODE_*).")
      .def_property_readonly("rect", [](const Node& n) { return OwnRect(n.Q()); },
                             "The record's own rectangle (left, top, right, bottom), or None "
                             "for kinds without one.")
      .def_property_readonly("outline", [](const Node& n) { return ToTuple(n.S().outline); },
                             "The node's extent: its rectangle, or the union of its content.")
      .def_property_readonly(
          "text", [](const Node& n) { return py::bytes(n.S().text).attr("decode")("utf-8", "replace"); },
          "Text of a character, word or line; empty for other kinds.")
      .def_property_readonly("order",
                             [](const Node& n) -> std::optional<int32_t> {
                               // Other kinds give None rather than whatever the structure holds
                               // for them.
                               if (n.Q().kind != NODE_REGION) return std::nullopt;
                               return n.S().order;
                             },
                             "Regions: 1-based place in reading order; None otherwise.")
      .def_property_readonly("region_kind",
                             [](const Node& n) -> std::optional<std::string> {
                               // The kind is tested before the union is read, since regionKind is
                               // meaningful only in a region record.
                               if (n.Q().kind != NODE_REGION) return std::nullopt;
                               return RegionKindName(n.Q().u.region.regionKind);
                             },
                             "Regions: htext, vtext, table or picture; None otherwise.")
      .def_property_readonly("zone_kind",
                             [](const Node& n) -> std::optional<std::string> {
                               if (n.Q().kind != NODE_ZONE) return std::nullopt;
                               return ZoneKindName(n.Q().u.zone.zoneKind);
                             },
                             "Zones: columns, header, footer, title or ruling; None otherwise.")
      .def_property_readonly("in_header", [](const Node& n) { return n.S().inHeader; },
                             "Whether the node lies in a header zone.")
      .def_property_readonly("in_footer", [](const Node& n) { return n.S().inFooter; },
                             "Whether the node lies in a footer zone.")
      .def_property_readonly("parent",
                             [](const Node& n) -> std::optional<Node> {
                               // A negative parent index marks a node without an enclosing one.
                               if (n.S().parent < 0) return std::nullopt;
                               return Node{n.result, n.S().parent};
                             },
                             "The enclosing node, or None for the page.")
      .def_property_readonly("children", &Children, "The nodes directly inside, in array order.")
      .def_property_readonly(
          "record",
          [](const Node& n) -> py::object {
            // Wraps the single record as a one-element array whose base is the Result, then takes
            // element 0. That scalar still refers to the shared memory, which the base keeps
            // alive.
            const py::array one = RecordArray(&n.Q(), 1, py::cast(n.result));
            return one[py::int_(0)];
          },
          "The output record with every field by name (a NODE_DTYPE scalar).")
      .def("__len__", [](const Node& n) { return n.S().children.size(); })
      .def("__iter__", [](const Node& n) { return py::iter(py::cast(Children(n))); })
      .def("__getitem__",
           [](const Node& n, py::ssize_t i) {
             // The index counts this node's children, not output records: item 0 may well be
             // record 5. Negative values count from the end, as in NodeAt.
             const auto count = static_cast<py::ssize_t>(n.S().children.size());
             if (i < 0) i += count;
             if (i < 0 || i >= count) throw py::index_error("child index out of range");
             return Node{n.result, n.S().children[static_cast<size_t>(i)]};
           })
      .def("__eq__",
           [](const Node& a, const Node& b) { return a.result == b.result && a.index == b.index; })
      .def("__hash__",
           [](const Node& n) {
             // Built from the same two values that equality compares, so equal nodes hash alike.
             // The address cannot be reused while a node exists, because the node keeps its result
             // alive.
             return py::hash(py::make_tuple(reinterpret_cast<uintptr_t>(n.result.get()), n.index));
           })
      .def("__repr__", &NodeRepr);

  // The shared_ptr holder is required here: many bindings take the pointer itself and store it in
  // the nodes they return.
  py::class_<Result, std::shared_ptr<Result>>(m, "Result",
                                              "An analysed page: its nodes and writers.")
      .def_property_readonly("source", [](const Result& r) { return r.a.source; },
                             "Where the page came from.")
      .def_property_readonly("options", [](const Result& r) { return r.a.options; },
                             "The option word the analysis ran with.")
      .def_property_readonly("seconds", [](const Result& r) { return r.a.result.seconds; },
                             "Time spent in the library.")
      .def_property_readonly(
          "nodes",
          [](const std::shared_ptr<Result>& r) {
            // The Python Result becomes the array's base, so the records stay valid after the
            // caller has dropped its own reference to it.
            return RecordArray(r->a.result.nodes.data(), r->a.result.nodes.size(), py::cast(r));
          },
          "The output records as a read-only NODE_DTYPE array, exactly what the C entry point "
          "returns (no copy).")
      .def_property_readonly("page", [](const std::shared_ptr<Result>& r) { return NodeAt(r, 0); },
                             "The page node, root of the structure.")
      .def_property_readonly("zones", [](const std::shared_ptr<Result>& r) { return NodesOfKind(r, NODE_ZONE); },
                             "Zone nodes in array order.")
      .def_property_readonly("regions", [](const std::shared_ptr<Result>& r) { return NodesOfKind(r, NODE_REGION); },
                             "Region nodes in reading order.")
      .def_property_readonly("cells", [](const std::shared_ptr<Result>& r) { return NodesOfKind(r, NODE_CELL); },
                             "Table cell nodes.")
      .def_property_readonly("paragraphs", [](const std::shared_ptr<Result>& r) { return NodesOfKind(r, NODE_PARA); },
                             "Paragraph nodes.")
      .def_property_readonly("lines", [](const std::shared_ptr<Result>& r) { return NodesOfKind(r, NODE_LINE); },
                             "Line nodes.")
      .def_property_readonly("words", [](const std::shared_ptr<Result>& r) { return NodesOfKind(r, NODE_WORD); },
                             "Word nodes.")
      .def_property_readonly("chars", [](const std::shared_ptr<Result>& r) { return NodesOfKind(r, NODE_CHAR); },
                             "Character nodes.")
      .def("__len__", [](const Result& r) { return r.a.result.nodes.size(); })
      .def("__getitem__", &NodeAt)
      .def("__iter__",
           [](const std::shared_ptr<Result>& r) {
             // All views are created up front and the iterator runs over that list; stopping early
             // saves no work.
             std::vector<Node> all;
             for (size_t i = 0; i < r->a.result.nodes.size(); ++i) all.push_back(Node{r, static_cast<int32_t>(i)});
             return py::iter(py::cast(all));
           })
      .def("render", &Render, py::arg("format"), py::arg("image") = "", py::arg("output") = "",
           "The page in an output format of the tool (text json nodes svg html alto page hocr); "
           "bytes for nodes, else str. The page image of svg and html is referred to relative "
           "to the folder of `output` (the current folder when empty), as the tool does.")
      .def("to_text", [](const Result& r) { return Render(r, "text", "", ""); },
           "The indented tree the tool prints.")
      .def("to_json", [](const Result& r) { return Render(r, "json", "", ""); },
           "The JSON structure: the nested tree and the flat records.")
      .def("to_alto", [](const Result& r) { return Render(r, "alto", "", ""); },
           "The structure as ALTO XML.")
      .def("to_page_xml", [](const Result& r) { return Render(r, "page", "", ""); },
           "The structure as PAGE XML.")
      .def("to_hocr", [](const Result& r) { return Render(r, "hocr", "", ""); },
           "The structure as hOCR.")
      .def("to_nodes", [](const Result& r) { return Render(r, "nodes", "", ""); },
           "The output records as bytes, 32 a node.")
      .def("to_svg",
           [](const Result& r, std::optional<std::string> image) {
             // None turns into the empty name, which Render takes as no image. The empty output
             // means a given image is referred to relative to the current folder.
             return Render(r, "svg", image.value_or(""), "");
           },
           py::arg("image") = py::none(),
           "The SVG picture of the structure, with the page image file `image` drawn behind it.")
      .def("to_html",
           [](const Result& r, std::optional<std::string> image) {
             return Render(r, "html", image.value_or(""), "");
           },
           py::arg("image") = py::none(),
           "The interactive HTML view of the structure, with the page image file `image` behind it.")
      .def("__repr__", [](const Result& r) {
        return "<docstruct.Result " + py::repr(py::str(r.a.source)).cast<std::string>() + " " +
               std::to_string(r.a.result.nodes.size()) + " nodes>";
      });

  // No argument has a default, so callers must pass each one, using None for a resolution, width
  // or height they do not want to override.
  m.def("parse", &ParsePage, py::arg("data"), py::arg("format"), py::arg("resolution"),
        py::arg("width"), py::arg("height"), py::arg("source"),
        "Reads a page description from bytes in a format (auto json nodes hocr alto page).");
  m.def("sample", &Sample, "The embedded sample page.");
  m.def("analyze", &AnalyzeObject, py::arg("page"), py::arg("settings"), "Analyses a page.");
  m.def("analyze_nodes", &AnalyzeNodes, py::arg("data"), py::arg("width"), py::arg("height"),
        py::arg("resolution"), py::arg("options"),
        "Runs the C entry point on a buffer of 32-byte input records.");
  m.def("evaluate", &EvaluateResult, py::arg("result"), py::arg("truth"), py::arg("truth_name"),
        py::arg("input_order"), "Scores an analysed page against ground truth (JSON text).");
  m.def("output_formats", &OutputFormatNames, "The output format names.");
  m.def("output_extension", [](const std::string& f) { return OutputExtension(f); },
        "The file name ending of a format's output.");
  m.def("output_stems", &OutputStems, "The output file stems of a batch of inputs.");
  m.def("error_text", &LibraryErrorText, "The meaning of a library result code.");

  // Fault simulation of the memory service, for tests: the n-th allocation
  // of the calling thread from now fails (and every later one when
  // persistent); n <= 0 turns it off.
  m.def("_fail_after", &QP_FailAfter, py::arg("n"), py::arg("persistent") = false);

  m.def("_time_native_analysis", &TimeNativeAnalysis, py::arg("page"), py::arg("settings"),
        py::arg("repeat"), py::arg("rounds"));

  m.attr("NODE_SIZE") = sizeof(QP_NODE_T);
// Uses the C name as the Python name: NODE_PAGE expands to m.attr("NODE_PAGE") = NODE_PAGE, so the
// two cannot drift apart. A new constant needs one more line below.
#define DOCSTRUCT_CONSTANT(name) m.attr(#name) = name
  DOCSTRUCT_CONSTANT(NODE_PAGE);
  DOCSTRUCT_CONSTANT(NODE_ZONE);
  DOCSTRUCT_CONSTANT(NODE_REGION);
  DOCSTRUCT_CONSTANT(NODE_CELL);
  DOCSTRUCT_CONSTANT(NODE_PARA);
  DOCSTRUCT_CONSTANT(NODE_LINE);
  DOCSTRUCT_CONSTANT(NODE_CHAR);
  DOCSTRUCT_CONSTANT(NODE_WORD);
  DOCSTRUCT_CONSTANT(REGION_HTEXT);
  DOCSTRUCT_CONSTANT(REGION_VTEXT);
  DOCSTRUCT_CONSTANT(REGION_TABLE);
  DOCSTRUCT_CONSTANT(REGION_PICTURE);
  DOCSTRUCT_CONSTANT(ZONE_COLUMNS);
  DOCSTRUCT_CONSTANT(ZONE_HEADER);
  DOCSTRUCT_CONSTANT(ZONE_FOOTER);
  DOCSTRUCT_CONSTANT(ZONE_TITLE);
  DOCSTRUCT_CONSTANT(ZONE_RULING);
  DOCSTRUCT_CONSTANT(OPTION_KEEP_REGIONS);
  DOCSTRUCT_CONSTANT(OPTION_KOREAN_WORDS);
#undef DOCSTRUCT_CONSTANT
  // Offsets of the record fields, for checking the exported dtype.
  py::dict offsets;
  // The keys are the names the Python side looks up, while the values come from the compiler's
  // actual layout. Entries may overlap because the payload is a union: zone_rect and column_gap,
  // for instance, lie in the same nested one.
  offsets["page_info"] = offsetof(QP_NODE_T, u.page.pageInfo);
  offsets["resolution"] = offsetof(QP_NODE_T, u.page.resolution);
  offsets["zone_rect"] = offsetof(QP_NODE_T, u.zone.u.rect);
  offsets["column_gap"] = offsetof(QP_NODE_T, u.zone.u.columns.columnGap);
  offsets["region_kind"] = offsetof(QP_NODE_T, u.region.regionKind);
  offsets["first_indent"] = offsetof(QP_NODE_T, u.para.firstIndent);
  offsets["column_end"] = offsetof(QP_NODE_T, u.line.columnEnd);
  offsets["char_rect"] = offsetof(QP_NODE_T, u.chr.rect);
  offsets["char_info_b"] = offsetof(QP_NODE_T, u.chr.charInfoB);
  offsets["char_info_a"] = offsetof(QP_NODE_T, u.chr.charInfoA);
  offsets["word_rect"] = offsetof(QP_NODE_T, u.word.rect);
  m.attr("_FIELD_OFFSETS") = offsets;
}
