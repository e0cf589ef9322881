#pragma once
// Reader of one design-table file: UTF-8 CSV (RFC 4180 quoting) with a header
// row of column names. Columns are found by name, in any order. Every problem
// becomes one message "file:line: column Name: what", the first one wins and
// later reads return defaults, so a loader can check once per row.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_enums.h"

namespace farm {

class TableCsv {
 public:
  // Splits `text` into records. `display` names the file in messages.
  bool Parse(std::string_view text, std::string display);
  // Reads the file at `path`. A file that does not exist sets `*missing`
  // (when given) and fails with "display: missing table file".
  bool ReadFile(const std::string& path, std::string display, bool* missing = nullptr);

  // Position of a column the loader expects; a missing one fails the table.
  int Column(std::string_view name);
  // After every Column call: a header name no loader asked for is an error,
  // except names starting with '#', which are designers' notes.
  bool CheckUnknownColumns();

  size_t rows() const { return rowCount_; }
  size_t columns() const { return header_.size(); }
  int line(size_t row) const;  // physical line where the row starts (header = 1)

  // Typed cells. Numbers are plain decimal text; an empty cell is an error, as
  // is anything that does not fit the type, and so is a cell outside the
  // table. Strings are taken as written (every cell is UTF-8: Parse checks).
  int Int(size_t row, int col);
  float Float(size_t row, int col);
  const std::string& Str(size_t row, int col);
  template <class E>
  E Enum(size_t row, int col) {
    E v{};
    if (failed() || col < 0) return v;
    const std::string& s = Str(row, col);
    if (!ParseEnum(s, &v)) Fail(row, col, "unknown value \"" + s + "\"");
    return v;
  }

  // "file:line: column Name: message", then stops further reads.
  void Fail(size_t row, int col, const std::string& message);
  void FailFile(const std::string& message);  // "file: message"
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }
  const std::string& columnName(int col) const { return header_[static_cast<size_t>(col)]; }

 private:
  bool Readable(size_t row, int col);  // false (and failed) outside the table
  const std::string& Cell(size_t row, int col) const;
  int CellLine(size_t row, int col) const;

  std::string display_;
  std::vector<std::string> header_;
  std::vector<bool> used_;
  std::vector<std::string> cells_;  // row-major, header excluded
  std::vector<int> cellLines_;      // line each cell starts on
  std::vector<int> rowLines_;
  size_t rowCount_ = 0;
  std::string error_;
};

// Two-character "\" + "n" pairs become line breaks.
std::string ReplaceLineBreaks(std::string s);

}  // namespace farm
