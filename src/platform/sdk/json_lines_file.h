#pragma once
// An append-only file of JSON lines, one event per line, flushed per line so
// a reader (or a crash) sees every event written so far. Used by the SDK
// stand-ins.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/json/json_record.h"

namespace eng {

class JsonLinesFile {
 public:
  // A file above this size is moved aside to "<name>.1" when opened.
  static constexpr int64_t kRotateBytes = 4 * 1024 * 1024;

  JsonLinesFile() = default;
  ~JsonLinesFile();
  JsonLinesFile(const JsonLinesFile&) = delete;
  JsonLinesFile& operator=(const JsonLinesFile&) = delete;

  bool Open(const std::string& path, std::string* error = nullptr);
  void Close();
  bool isOpen() const { return f_ != nullptr; }
  const std::string& path() const { return path_; }
  // False when the write failed (reported once as a warning).
  bool Append(const std::string& line);

  // Every line of a file, without the line ends.
  static bool ReadLines(const std::string& path, std::vector<std::string>& lines, std::string* error = nullptr);
  // Every line read as a record; false on an unreadable file or line.
  template <class Record>
  static bool ReadRecords(const std::string& path, std::vector<Record>& out, std::string* error = nullptr) {
    std::vector<std::string> lines;
    if (!ReadLines(path, lines, error)) return false;
    std::vector<Record> records;
    records.reserve(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      Record r{};
      JsonError err;
      if (!FromJson(lines[i], r, &err)) {
        if (error) *error = path + " line " + std::to_string(i + 1) + ": " + err.message;
        return false;
      }
      records.push_back(std::move(r));
    }
    out = std::move(records);
    return true;
  }

 private:
  std::FILE* f_ = nullptr;
  std::string path_;
  bool warned_ = false;
};

}  // namespace eng
