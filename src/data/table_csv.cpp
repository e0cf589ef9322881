#include "data/table_csv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/crypto/utf8.h"

namespace farm {

namespace {

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

const std::string kEmpty;

}  // namespace

std::string ReplaceLineBreaks(std::string s) {
  size_t w = 0;
  for (size_t r = 0; r < s.size(); ++r) {
    if (s[r] == '\\' && r + 1 < s.size() && s[r + 1] == 'n') {
      s[w++] = '\n';
      ++r;
    } else {
      s[w++] = s[r];
    }
  }
  s.resize(w);
  return s;
}

bool TableCsv::ReadFile(const std::string& path, std::string display, bool* missing) {
  if (missing) *missing = false;
  display_ = std::move(display);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    bool absent = errno == ENOENT;
    if (missing) *missing = absent;
    FailFile(absent ? "missing table file" : "cannot open table file");
    return false;
  }
  std::string text;
  char buf[16384];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) {
    FailFile("cannot read table file");
    return false;
  }
  std::string d = std::move(display_);
  return Parse(text, std::move(d));
}

bool TableCsv::Parse(std::string_view text, std::string display) {
  display_ = std::move(display);
  header_.clear();
  used_.clear();
  cells_.clear();
  cellLines_.clear();
  rowLines_.clear();
  rowCount_ = 0;
  error_.clear();

  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    text.remove_prefix(3);

  std::vector<std::string> record;
  std::vector<int> recordLines;
  std::string field;
  int line = 1;
  size_t i = 0;
  const size_t n = text.size();
  bool first = true;
  size_t columns = 0;

  auto fail = [&](int at, const std::string& msg) {
    error_ = display_ + ":" + std::to_string(at) + ": " + msg;
    return false;
  };

  while (i < n || !record.empty()) {
    // One field.
    int fieldLine = line;
    field.clear();
    bool quoted = false;
    if (i < n && text[i] == '"') {
      quoted = true;
      ++i;
      for (;;) {
        if (i >= n) return fail(fieldLine, "unterminated quoted field");
        char c = text[i];
        if (c == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (c == '\n') ++line;
        // Line breaks inside a cell read the same whichever way the file ends its lines.
        if (!(c == '\r' && i + 1 < n && text[i + 1] == '\n')) field += c;
        ++i;
      }
      if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
        return fail(line, "text after a closing quote");
    } else {
      while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
        if (text[i] == '"') return fail(line, "quote inside an unquoted field");
        field += text[i++];
      }
    }
    record.push_back(field);
    recordLines.push_back(fieldLine);

    bool endOfRecord = true;
    if (i < n && text[i] == ',') {
      ++i;
      endOfRecord = false;
      if (i >= n) {  // a trailing comma at the very end still ends with one empty field
        record.emplace_back();
        recordLines.push_back(line);
      }
    } else if (i < n && text[i] == '\r') {
      ++i;
      if (i < n && text[i] == '\n') ++i;
      ++line;
    } else if (i < n && text[i] == '\n') {
      ++i;
      ++line;
    }
    if (!endOfRecord && i < n) continue;

    // A record is complete. Blank lines carry no row.
    bool blank = record.size() == 1 && record[0].empty() && !quoted;
    if (!blank) {
      int recordLine = recordLines.front();
      // Names and texts go to the screen as they are: anything else than UTF-8
      // would draw as garbage (or not at all), so it stops the load here.
      for (size_t c = 0; c < record.size(); ++c) {
        if (eng::IsValidUtf8(record[c])) continue;
        if (first) return fail(recordLines[c], "not UTF-8 text in the header");
        if (c < columns) return fail(recordLines[c], "column " + header_[c] + ": not UTF-8 text");
      }
      if (first) {
        for (auto& h : record) header_.emplace_back(Trim(h));
        columns = header_.size();
        used_.assign(columns, false);
        for (size_t a = 0; a < columns; ++a) {
          if (header_[a].empty()) return fail(recordLine, "empty column name in the header");
          for (size_t b = 0; b < a; ++b)
            if (header_[a] == header_[b]) return fail(recordLine, "column " + header_[a] + ": named twice in the header");
        }
        first = false;
      } else {
        if (record.size() != columns)
          return fail(recordLine, "expected " + std::to_string(columns) + " fields, found " +
                                      std::to_string(record.size()));
        for (size_t c = 0; c < columns; ++c) {
          cells_.push_back(std::move(record[c]));
          cellLines_.push_back(recordLines[c]);
        }
        rowLines_.push_back(recordLine);
        ++rowCount_;
      }
    }
    record.clear();
    recordLines.clear();
  }
  if (first) {
    error_ = display_ + ": no header row";
    return false;
  }
  return true;
}

int TableCsv::Column(std::string_view name) {
  for (size_t c = 0; c < header_.size(); ++c) {
    if (header_[c] == name) {
      used_[c] = true;
      return static_cast<int>(c);
    }
  }
  if (!failed()) error_ = display_ + ":1: column " + std::string(name) + ": missing";
  return -1;
}

bool TableCsv::CheckUnknownColumns() {
  if (failed()) return false;
  for (size_t c = 0; c < header_.size(); ++c) {
    if (!used_[c] && header_[c][0] != '#') {
      error_ = display_ + ":1: column " + header_[c] + ": unknown column";
      return false;
    }
  }
  return true;
}

int TableCsv::line(size_t row) const { return row < rowLines_.size() ? rowLines_[row] : 0; }

const std::string& TableCsv::Cell(size_t row, int col) const {
  if (col < 0 || row >= rowCount_) return kEmpty;
  return cells_[row * header_.size() + static_cast<size_t>(col)];
}

int TableCsv::CellLine(size_t row, int col) const {
  if (col < 0 || row >= rowCount_) return line(row);
  return cellLines_[row * header_.size() + static_cast<size_t>(col)];
}

bool TableCsv::Readable(size_t row, int col) {
  if (failed() || col < 0) return false;
  // Only a loader's slip reads outside the table; it must not pass for an empty cell.
  if (row >= rowCount_ || static_cast<size_t>(col) >= header_.size()) {
    FailFile("cell (row " + std::to_string(row + 1) + ", column " + std::to_string(col + 1) +
             ") read past the table's " + std::to_string(rowCount_) + " rows of " +
             std::to_string(header_.size()) + " columns");
    return false;
  }
  return true;
}

const std::string& TableCsv::Str(size_t row, int col) {
  if (!Readable(row, col)) return kEmpty;
  return Cell(row, col);
}

int TableCsv::Int(size_t row, int col) {
  if (!Readable(row, col)) return 0;
  std::string_view s = Trim(Cell(row, col));
  if (s.empty()) {
    Fail(row, col, "empty cell, expected a whole number");
    return 0;
  }
  size_t p = 0;
  bool neg = false;
  if (s[0] == '-' || s[0] == '+') {
    neg = s[0] == '-';
    p = 1;
  }
  if (p == s.size()) {
    Fail(row, col, "not a whole number: \"" + std::string(s) + "\"");
    return 0;
  }
  int64_t v = 0;
  for (; p < s.size(); ++p) {
    char c = s[p];
    if (c < '0' || c > '9') {
      Fail(row, col, "not a whole number: \"" + std::string(s) + "\"");
      return 0;
    }
    v = v * 10 + (c - '0');
    if (v > static_cast<int64_t>(std::numeric_limits<int>::max()) + 1) break;
  }
  if (neg) v = -v;
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) {
    Fail(row, col, "number out of range: \"" + std::string(s) + "\"");
    return 0;
  }
  return static_cast<int>(v);
}

float TableCsv::Float(size_t row, int col) {
  if (!Readable(row, col)) return 0;
  std::string_view s = Trim(Cell(row, col));
  if (s.empty()) {
    Fail(row, col, "empty cell, expected a number");
    return 0;
  }
  // Plain decimal text only: no hex, no inf/nan, nothing else strtod would take.
  bool ok = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      ok = true;
    } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
      ok = false;
      break;
    }
  }
  std::string tmp(s);
  char* end = nullptr;
  double v = ok ? std::strtod(tmp.c_str(), &end) : 0.0;
  if (!ok || end != tmp.c_str() + tmp.size()) {
    Fail(row, col, "not a number: \"" + tmp + "\"");
    return 0;
  }
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
    Fail(row, col, "number out of range: \"" + tmp + "\"");
    return 0;
  }
  return static_cast<float>(v);
}

void TableCsv::Fail(size_t row, int col, const std::string& message) {
  if (failed()) return;
  error_ = display_ + ":" + std::to_string(CellLine(row, col)) + ": ";
  if (col >= 0 && static_cast<size_t>(col) < header_.size()) error_ += "column " + header_[static_cast<size_t>(col)] + ": ";
  error_ += message;
}

void TableCsv::FailFile(const std::string& message) {
  if (failed()) return;
  error_ = display_ + ": " + message;
}

}  // namespace farm
