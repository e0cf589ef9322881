#include "platform/json/json_record.h"

#include <charconv>

namespace eng {

namespace {

// The document builder, told not to throw; it keeps the first syntax error.
class QuietDomParser : public nlohmann::detail::json_sax_dom_parser<OrderedJson> {
 public:
  explicit QuietDomParser(OrderedJson& root) : json_sax_dom_parser(root, false) {}
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
    failed = true;
    bytePosition = position;
    lastToken = token;
    what = ex.what();
    return false;
  }
  bool failed = false;
  size_t bytePosition = 0;
  std::string lastToken;
  std::string what;
};

const char* KindName(const OrderedJson& j) {
  switch (j.type()) {
    case OrderedJson::value_t::null: return "null";
    case OrderedJson::value_t::object: return "an object";
    case OrderedJson::value_t::array: return "a list";
    case OrderedJson::value_t::string: return "a string";
    case OrderedJson::value_t::boolean: return "true/false";
    case OrderedJson::value_t::number_integer:
    case OrderedJson::value_t::number_unsigned: return "an integer";
    case OrderedJson::value_t::number_float: return "a number";
    default: return "something else";
  }
}

}  // namespace

bool ParseJsonText(std::string_view text, OrderedJson& out, JsonError* error) {
  OrderedJson doc;
  QuietDomParser sax(doc);
  bool ok = OrderedJson::sax_parse(text.begin(), text.end(), &sax);
  if (ok && !sax.failed) {
    out = std::move(doc);
    if (error) *error = JsonError{};
    return true;
  }
  if (!error) return false;
  *error = JsonError{};
  // The parser counts characters read; the fault is the last one of them.
  size_t off = sax.bytePosition > 0 ? sax.bytePosition - 1 : 0;
  if (off > text.size()) off = text.size();
  int line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < off; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  error->offset = off;
  error->line = line;
  error->column = static_cast<int>(off - lineStart) + 1;
  std::string detail = sax.what;
  // nlohmann's text starts with "[json.exception.parse_error.101] parse error at line 1, column 2: ".
  auto colon = detail.find(": ");
  if (colon != std::string::npos && detail.compare(0, 1, "[") == 0) {
    auto second = detail.find(": ", colon + 2);
    detail = second != std::string::npos ? detail.substr(second + 2) : detail.substr(colon + 2);
  }
  error->message = "malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(error->column) +
                   (detail.empty() ? std::string() : ": " + detail);
  return false;
}

std::string DumpJson(const OrderedJson& doc) {
  return doc.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

double JsonFloat(float f) {
  if (!std::isfinite(f)) return 0.0;
  // The fewest significant digits that come back as the same float, read as a
  // double so the JSON writer prints exactly those digits.
  char buf[40];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    double d = std::strtod(buf, nullptr);
    if (static_cast<float>(d) == f) return d;
  }
  return static_cast<double>(f);
}

namespace json_detail {

bool Fail(JsonError* err, const char* expected, const OrderedJson& got) {
  err->path.clear();
  err->message = std::string("expected ") + expected + ", found " + KindName(got);
  return false;
}

namespace {
void Prefix(JsonError* err, std::string segment) {
  if (!err->path.empty() && err->path[0] != '[') segment.push_back('.');
  err->path.insert(0, segment);
}
}  // namespace

void PrefixPath(JsonError* err, const std::string& segment) { Prefix(err, segment); }
void PrefixIndex(JsonError* err, size_t index) { Prefix(err, "[" + std::to_string(index) + "]"); }

}  // namespace json_detail

}  // namespace eng

// ---- direct text writer ----

namespace eng::json_detail {

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 when it is not one.
size_t Utf8SeqLen(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  if (n == 2 && c < 0xC2) return 0;  // overlong
  if (n == 3) {
    unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return 0;  // overlong, surrogate
  }
  if (n == 4) {
    unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
    if ((c == 0xF0 && c1 < 0x90) || c > 0xF4 || (c == 0xF4 && c1 >= 0x90)) return 0;
  }
  return n;
}

template <class F>
void AppendShortestDigits(F v, int maxDigits, std::string& out) {
  char buf[64];
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
  (void)maxDigits;
#else
  for (int p = 1; p <= maxDigits; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, static_cast<double>(v));
    if (static_cast<F>(std::strtod(buf, nullptr)) == v) break;
  }
  out += buf;
#endif
}

template <class F>
void AppendShortest(F v, int maxDigits, std::string& out) {
  const size_t start = out.size();
  AppendShortestDigits(v, maxDigits, out);
  // "1.0", not "1": keeps the number a float for readers (and -0.0 negative).
  if (out.find_first_of(".eE", start) == std::string::npos) out += ".0";
}

}  // namespace

void AppendJsonString(std::string_view s, std::string& out) {
  static const char* kHex = "0123456789abcdef";
  out.push_back('"');
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      size_t n = Utf8SeqLen(s, i);
      if (n == 0) {
        out += "\xEF\xBF\xBD";  // U+FFFD for a broken byte
        ++i;
      } else {
        out.append(s.data() + i, n);
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xF]);
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
    ++i;
  }
  out.push_back('"');
}

void AppendJsonFloat(float f, std::string& out) {
  if (!std::isfinite(f)) {
    out.push_back('0');
    return;
  }
  AppendShortest(f, 9, out);
}

void AppendJsonDouble(double d, std::string& out) {
  if (!std::isfinite(d)) {
    out.push_back('0');
    return;
  }
  AppendShortest(d, 17, out);
}

void AppendJsonInt(int64_t v, std::string& out) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void AppendJsonUInt(uint64_t v, std::string& out) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace eng::json_detail
