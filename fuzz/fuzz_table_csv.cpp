// One table file through the CSV reader, its cells read as each type the
// loaders ask for (and one cell past the end). Errors are fine; crashes, hangs
// and an error that does not name the file are not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/table_csv.h"
#include "data/table_enums.h"

namespace {

template <class Read>
void ReadAll(std::string_view text, Read read) {
  farm::TableCsv t;
  if (!t.Parse(text, "f.csv")) {
    if (t.error().rfind("f.csv", 0) != 0) std::abort();
    return;
  }
  const int columns = static_cast<int>(t.columns());
  for (size_t r = 0; r <= t.rows(); ++r)
    for (int c = 0; c <= columns; ++c) read(t, r, c);
  (void)t.CheckUnknownColumns();
  if (t.failed() && t.error().rfind("f.csv", 0) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadAll(text, [](farm::TableCsv& t, size_t r, int c) { (void)t.Int(r, c); });
  ReadAll(text, [](farm::TableCsv& t, size_t r, int c) { (void)t.Float(r, c); });
  ReadAll(text, [](farm::TableCsv& t, size_t r, int c) { (void)t.Str(r, c); });
  ReadAll(text, [](farm::TableCsv& t, size_t r, int c) { (void)t.Enum<farm::DialogCategory>(r, c); });
  return 0;
}
