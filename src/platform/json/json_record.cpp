#include "platform/json/json_record.h"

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
