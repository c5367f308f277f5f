// linejoin._linejoin: the library's conversions for Python, run with the GIL released; its
// failures raised as the exceptions of the linejoin package.
#include <pybind11/pybind11.h>

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "linejoin/linejoin.h"

namespace py = pybind11;

namespace {

// A text as Python gave it: the bytes of a str in UTF-8, or those of a bytes-like object, held
// for as long as this lives so that they stay put while the GIL is released.
class TextArgument {
 public:
  // A str lends the UTF-8 form that CPython keeps inside the object, so there is nothing to
  // release, but no reference is taken either: the caller's must outlive this. Anything else must
  // export a buffer, which is held until the destructor.
  explicit TextArgument(const py::handle& text) {
    if (PyUnicode_Check(text.ptr())) {
      Py_ssize_t size = 0;
      const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
      if (data == nullptr) {
        throw py::error_already_set();  // a str with lone surrogates has no UTF-8
      }
      isText_ = true;
      bytes_ = {data, static_cast<std::size_t>(size)};
      return;
    }
    if (PyObject_CheckBuffer(text.ptr()) == 0) {
      throw py::type_error("expected str or bytes, not " +
                           std::string(py::str(py::type::handle_of(text).attr("__name__"))));
    }
    // PyBUF_SIMPLE asks for one contiguous run of bytes. An object that cannot give one, such as a
    // memoryview taken with a step of 2, fails here with Python's own exception.
    if (PyObject_GetBuffer(text.ptr(), &view_, PyBUF_SIMPLE) != 0) {
      throw py::error_already_set();
    }
    viewHeld_ = true;
    bytes_ = {static_cast<const char*>(view_.buf), static_cast<std::size_t>(view_.len)};
  }
  // Releasing a buffer needs the GIL, so an instance must be destroyed outside the block that
  // gives it up, as in Unwrap and Explain.
  ~TextArgument() {
    if (viewHeld_) {
      PyBuffer_Release(&view_);
    }
  }
  TextArgument(const TextArgument&) = delete;
  TextArgument& operator=(const TextArgument&) = delete;

  std::string_view Bytes() const noexcept { return bytes_; }
  bool IsText() const noexcept { return isText_; }

 private:
  std::string_view bytes_;
  bool isText_ = false;
  Py_buffer view_{};
  // Stays false for a str, whose bytes are only borrowed; the destructor then has no buffer to
  // release.
  bool viewHeld_ = false;
};

// Writes the converted text straight into a bytes object made as large as the input, which the
// output of the automatic mode and of the fixed rule seldom passes; what does not fit waits in a
// string. Made and finished with the GIL held, written without it.
class BytesSink final : public linejoin::Sink {
 public:
  // With a null source the bytes object starts out uninitialised, so only its first used_ bytes
  // may be read. They are written in place before any other code sees the object, which Python
  // otherwise treats as immutable.
  explicit BytesSink(std::size_t capacity)
      : object_(py::reinterpret_steal<py::object>(
            PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(capacity)))),
        capacity_(capacity) {
    if (!object_) {
      throw py::error_already_set();
    }
    room_ = PyBytes_AS_STRING(object_.ptr());
  }

  // With a capacity of 10 and 8 bytes used, a run of 5 puts 2 into the object and 3 into
  // overflow_. From then on fits is 0 and each later run goes wholly to overflow_, which keeps the
  // bytes in order. No Python function is called here, as the GIL is not held.
  void Write(std::string_view bytes) override {
    const std::size_t fits = std::min(bytes.size(), capacity_ - used_);
    std::memcpy(room_ + used_, bytes.data(), fits);
    used_ += fits;
    overflow_.append(bytes.substr(fits));
  }

  // The bytes written, as one bytes object.
  py::bytes TakeBytes() {
    // Something overflowed, so the object is full and the rest follows it directly; the two parts
    // are joined by copying.
    if (!overflow_.empty()) {
      std::string whole(room_, used_);
      whole += overflow_;
      return py::bytes(whole);
    }
    // The reference is given up first because _PyBytes_Resize may move the object and writes the
    // new address back through the pointer. When it fails it has already freed the object, so
    // there is nothing left to release. Afterwards object_ is empty and room_ must not be used.
    PyObject* shrunk = object_.release().ptr();
    if (_PyBytes_Resize(&shrunk, static_cast<Py_ssize_t>(used_)) != 0) {
      throw py::error_already_set();
    }
    return py::reinterpret_steal<py::bytes>(shrunk);
  }

  // The bytes written, decoded from UTF-8 into a str.
  py::str TakeText() {
    std::string whole;
    // Without an overflow the text is decoded straight from the bytes object, with no copy in
    // between. Otherwise the view points into whole, which therefore has to live until the
    // decoding is done.
    std::string_view written(room_, used_);
    if (!overflow_.empty()) {
      whole.assign(room_, used_);
      whole += overflow_;
      written = whole;
    }
    // Strict decoding raises UnicodeDecodeError for output that is not UTF-8 instead of replacing
    // bytes silently.
    PyObject* text =
        PyUnicode_DecodeUTF8(written.data(), static_cast<Py_ssize_t>(written.size()), "strict");
    if (text == nullptr) {
      throw py::error_already_set();
    }
    return py::reinterpret_steal<py::str>(text);
  }

 private:
  py::object object_;
  char* room_ = nullptr;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::string overflow_;
};

// The options of a call from its keyword arguments, in the words of the command line. A value
// they cannot take raises OptionError with the library's message.
struct KeywordOptions {
  // The order of these fields matters: WithOptions and convert_file fill them by position, and
  // swapping two of the py::object ones would still compile while mixing up the options.
  py::object width = py::none();
  py::object layout = py::none();
  py::object markup = py::none();
  bool dehyphenate = false;
  bool fixed = false;
  py::object count = py::none();
  py::object eol = py::none();

  // None leaves an option empty. The callers run this before they look at the text or the file
  // names, so a bad option is reported ahead of a bad text. It reads Python objects and needs the
  // GIL.
  linejoin::Options Read() const {
    linejoin::Options options;
    options.fixed = fixed;
    options.dehyphenate = dehyphenate;
    if (!width.is_none()) {
      options.width = Width();
    }
    if (!layout.is_none()) {
      options.layout = linejoin::ParseLayout(Word(layout));
    }
    if (!markup.is_none()) {
      options.markup = linejoin::ParseMarkup(Word(markup));
    }
    if (!count.is_none()) {
      options.count = linejoin::ParseCount(Word(count));
    }
    if (!eol.is_none()) {
      options.eol = linejoin::ParseEol(Word(eol));
    }
    // Each word is valid by itself at this point; this catches what they combine to, such as
    // fixed=True with a width.
    linejoin::CheckOptions(options);
    return options;
  }

 private:
  std::size_t Width() const {
    // True is an int to Python, but no width.
    if (PyLong_Check(width.ptr()) && !PyBool_Check(width.ptr())) {
      // An int beyond long long sets overflow and leaves no Python error pending, so 2**70 ends in
      // the same message as 0, -5 or a str. A value that passes is at least 1, which makes the
      // cast to unsigned below exact.
      int overflow = 0;
      const long long value = PyLong_AsLongLongAndOverflow(width.ptr(), &overflow);
      if (overflow == 0 && value >= 1 &&
          static_cast<unsigned long long>(value) <= linejoin::kMaxWrapWidth) {
        return static_cast<std::size_t>(value);
      }
    }
    // The repr keeps the quotes of a str, so width='72' is reported as not '72' and can be told
    // from the number.
    throw linejoin::EOptionError("width takes a whole number from 1 to " +
                                 std::to_string(linejoin::kMaxWrapWidth) + ", not " +
                                 std::string(py::repr(width)));
  }

  // A value that is no str is passed on as its repr: layout=5 becomes the word 5, which
  // ParseLayout refuses with the message it has for any wrong word. That way the parsers need no
  // separate check of the type.
  static std::string Word(const py::object& value) {
    return PyUnicode_Check(value.ptr()) ? value.cast<std::string>() : std::string(py::repr(value));
  }
};

// A file name as the system takes it: str (in the file system's encoding), bytes or a path.
std::string FileName(const py::handle& name) {
  PyObject* encoded = nullptr;
  // The converter refuses a name with a null byte in it, which would otherwise be cut short when
  // handed to the system. On success it gives a new reference, which the py::bytes below takes
  // over and drops after the copy.
  if (PyUnicode_FSConverter(name.ptr(), &encoded) == 0) {
    throw py::error_already_set();
  }
  const py::bytes bytes = py::reinterpret_steal<py::bytes>(encoded);
  return std::string(bytes);
}

// An empty name means that the failure carries no file. Any other is decoded by the counterpart of
// the conversion in FileName, so that the caller sees the name in the form it would use itself.
py::object NameOrNone(const std::string& name) {
  if (name.empty()) {
    return py::none();
  }
  return py::reinterpret_steal<py::object>(
      PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
}

// The keys are what Python callers see and are listed in the docstring of explain, so the two have
// to change together. The GIL must be held.
py::dict AnalysisDict(const linejoin::Analysis& analysis) {
  // A pair (4, 68) becomes the entry 4: 68. The parameter is generic only to spare spelling out
  // the vector's type; margins and quoting levels use the same one.
  const auto widths = [](const auto& numbered) {
    py::dict listed;
    for (const auto& [index, width] : numbered) {
      listed[py::int_(index)] = width;
    }
    return listed;
  };
  py::dict found;
  found["width"] = analysis.width;
  found["unit"] = std::string(linejoin::Name(analysis.unit));
  found["layout"] = std::string(linejoin::Name(analysis.layout));
  found["encoding"] = std::string(linejoin::Name(analysis.encoding));
  found["byte_order_mark"] = analysis.byteOrderMark;
  found["line_endings"] = std::string(linejoin::Name(analysis.lineEnding));
  found["markup"] = std::string(linejoin::Name(analysis.markup));
  found["flowed"] = analysis.flowed;
  found["justified"] = analysis.justified;
  found["margin_widths"] = widths(analysis.marginWidths);
  found["quoted_widths"] = widths(analysis.quotedWidths);
  found["breaks_joined"] = analysis.breaksJoined;
  found["breaks_kept"] = analysis.breaksKept;
  found["found_no_width"] = analysis.FoundNoWidth();
  return found;
}

py::dict ReportDict(const linejoin::Report& report) {
  py::dict dict;
  dict["bytes_read"] = report.bytesRead;
  dict["bytes_written"] = report.bytesWritten;
  // The cast gives both branches of the conditional one type; a report without an analysis becomes
  // None.
  dict["analysis"] = report.analysis ? py::object(AnalysisDict(*report.analysis)) : py::none();
  return dict;
}

py::object Unwrap(const py::object& text, const KeywordOptions& keywords) {
  const linejoin::Options options = keywords.Read();
  const TextArgument input(text);
  BytesSink sink(input.Bytes().size());
  {
    // The GIL is released for the conversion alone. It is taken back at the end of this block,
    // also when the conversion throws, because the Take methods and the destructors of sink and
    // input work on Python objects.
    const py::gil_scoped_release released;
    linejoin::Unwrap(input.Bytes(), sink, options);
  }
  return input.IsText() ? py::object(sink.TakeText()) : py::object(sink.TakeBytes());
}

py::dict Explain(const py::object& text, const KeywordOptions& keywords) {
  const linejoin::Options options = keywords.Read();
  const TextArgument input(text);
  // Plain C++ data, so it can be assigned without the GIL; the dict is built from it only once the
  // GIL is held again.
  linejoin::Analysis analysis;
  {
    const py::gil_scoped_release released;
    analysis = linejoin::Explain(input.Bytes(), options);
  }
  return AnalysisDict(analysis);
}

py::dict ConvertFile(const py::object& source, const py::object& destination,
                     const KeywordOptions& keywords) {
  const linejoin::Options options = keywords.Read();
  // Both names are copied into C++ strings while the GIL is held, since the conversion below must
  // not call into Python.
  const std::string input = FileName(source);
  const std::string output = destination.is_none() ? std::string() : FileName(destination);
  linejoin::Report report;
  {
    const py::gil_scoped_release released;
    // None, not an empty name, selects the conversion in place: dst='' still goes to ConvertFile
    // with an empty output name. The test for None only compares pointers and needs no GIL.
    report = destination.is_none() ? linejoin::ConvertInPlace(input, options)
                                   : linejoin::ConvertFile(input, output, options);
  }
  return ReportDict(report);
}

// The name of the linejoin package's exception for `failure`: its most derived kind.
const char* KindName(const linejoin::Exception& failure) {
  // A dynamic_cast also succeeds for a base class, so a kind has to be tested before any class it
  // derives from, or the base's name would be returned. The names must be ones that the package's
  // _failure knows.
  if (dynamic_cast<const linejoin::EOptionError*>(&failure) != nullptr) {
    return "OptionError";
  }
  if (dynamic_cast<const linejoin::EEncodingError*>(&failure) != nullptr) {
    return "EncodingError";
  }
  if (dynamic_cast<const linejoin::EInOutError*>(&failure) != nullptr) {
    return "InOutError";
  }
  if (dynamic_cast<const linejoin::EFOpenError*>(&failure) != nullptr) {
    return "OpenError";
  }
  if (dynamic_cast<const linejoin::EInputIsOutputError*>(&failure) != nullptr) {
    return "InputIsOutputError";
  }
  if (dynamic_cast<const linejoin::EReadError*>(&failure) != nullptr) {
    return "ReadError";
  }
  if (dynamic_cast<const linejoin::EFileChangedError*>(&failure) != nullptr) {
    return "FileChangedError";
  }
  if (dynamic_cast<const linejoin::EFilerError*>(&failure) != nullptr) {
    return "FilerError";
  }
  if (dynamic_cast<const linejoin::EStreamError*>(&failure) != nullptr) {
    return "StreamError";
  }
  // A kind without a test of its own above is still raised, under the general name.
  return "Error";
}

// Sets the Python exception for `failure`, made by the package's _failure.
void RaiseFailure(const linejoin::Exception& failure) {
  // Only this kind has a numeric Code(); for the others the pointer is null and None is passed in
  // its place.
  const auto* inOut = dynamic_cast<const linejoin::EInOutError*>(&failure);
  // Looked up when a failure occurs and not when the module loads, so loading does not depend on
  // _failure being defined yet.
  const py::object make = py::module_::import("linejoin").attr("_failure");
  const py::object raised =
      make(KindName(failure), failure.Message(), NameOrNone(failure.FileName()),
           failure.SystemError() != 0 ? py::object(py::int_(failure.SystemError())) : py::none(),
           inOut != nullptr ? py::object(py::int_(inOut->Code())) : py::none(),
           linejoin::FailureText(failure));
  // The type is read from the object just made, so the pair always matches and _failure alone
  // decides on the class. PyErr_SetObject takes references of its own, so raised may go out of
  // scope.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(raised.ptr())), raised.ptr());
}

// Turns a function of a text and KeywordOptions into one with a parameter for each option.
// pybind11 pairs the py::arg names with these parameters by position, so their order must be the
// same here and in the definitions of unwrap and explain.
template <typename Function>
auto WithOptions(Function function) {
  return [function](const py::object& text, const py::object& width, const py::object& layout,
                    const py::object& markup, bool dehyphenate, bool fixed, const py::object& count,
                    const py::object& eol) {
    return function(text, KeywordOptions{width, layout, markup, dehyphenate, fixed, count, eol});
  };
}

}  // namespace

PYBIND11_MODULE(_linejoin, module) {
  module.doc() = "The conversions of the linejoin package; import linejoin to use them.";
  module.attr("__version__") = LINEJOIN_VERSION;

  // Applies to exceptions leaving this module's functions only. What is not a linejoin::Exception
  // escapes the try block again, and pybind11 passes it to its next translator; that is how the
  // TypeError for a wrong text and Python's own errors get through.
  py::register_local_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) {
        std::rethrow_exception(thrown);
      }
    } catch (const linejoin::Exception& failure) {
      RaiseFailure(failure);
    }
  });

  // After the text, options are taken by keyword only: unwrap(text, 72) is a TypeError. The
  // defaults repeat those of KeywordOptions, and since they are always passed on, these are the
  // ones that count.
  module.def(
      "unwrap", WithOptions(Unwrap), py::arg("text"), py::kw_only(), py::arg("width") = py::none(),
      py::arg("layout") = py::none(), py::arg("markup") = py::none(),
      py::arg("dehyphenate") = false, py::arg("fixed") = false, py::arg("count") = py::none(),
      py::arg("eol") = py::none(),
      R"(unwrap(text, *, width=None, layout=None, markup=None, dehyphenate=False, fixed=False, count=None, eol=None)

The converted text: str in, str out (UTF-8 inside); bytes (or any bytes-like object) in,
bytes out. The automatic mode reads the text's wrap width, layout, counting unit and markup;
width (1 to 100000), layout ("indent", "blank", "flush"), count ("chars", "bytes"), markup
("markdown", "none") say them instead, eol ("keep", "lf", "crlf") how kept breaks are written,
dehyphenate removes the hyphen of a word split across lines. fixed=True applies the window's
fixed rule, which takes none of those. Raises OptionError, and EncodingError for UTF-16 or
UTF-32 in the automatic mode.)");

  // The parameter fixed is there because WithOptions gives both functions one signature. The
  // docstring leaves it out, as Explain raises OptionError when it is set.
  module.def(
      "explain", WithOptions(Explain), py::arg("text"), py::kw_only(),
      py::arg("width") = py::none(), py::arg("layout") = py::none(), py::arg("markup") = py::none(),
      py::arg("dehyphenate") = false, py::arg("fixed") = false, py::arg("count") = py::none(),
      py::arg("eol") = py::none(),
      R"(explain(text, *, width=None, layout=None, markup=None, dehyphenate=False, count=None, eol=None)

What the automatic mode finds in the text and does with its breaks, as linejoin-cli --explain
says it: a dict of width (0: none found, nothing joined), unit, layout, encoding,
byte_order_mark, line_endings, markup, flowed, justified, margin_widths and quoted_widths
({indent or level: width} where they differ from the text's), breaks_joined, breaks_kept and
found_no_width. Takes the options of unwrap but fixed.)");

  // Written out instead of using WithOptions, which has room for one argument before the options,
  // while this takes two.
  module.def(
      "convert_file",
      [](const py::object& source, const py::object& destination, const py::object& width,
         const py::object& layout, const py::object& markup, bool dehyphenate, bool fixed,
         const py::object& count, const py::object& eol) {
        return ConvertFile(source, destination,
                           KeywordOptions{width, layout, markup, dehyphenate, fixed, count, eol});
      },
      py::arg("src"), py::arg("dst") = py::none(), py::kw_only(), py::arg("width") = py::none(),
      py::arg("layout") = py::none(), py::arg("markup") = py::none(),
      py::arg("dehyphenate") = false, py::arg("fixed") = false, py::arg("count") = py::none(),
      py::arg("eol") = py::none(),
      R"(convert_file(src, dst=None, **options)

Converts the file src into the file dst, or in place when dst is None: into a new file beside
it, which takes its place once whole, so that the original stays whole whatever fails. Names
are str, bytes or paths; streamed in constant memory. Takes the options of unwrap. Returns a
dict of bytes_read, bytes_written and analysis (what explain gives; None with fixed). Raises
the failures of linejoin-cli, each naming its file.)");
}
