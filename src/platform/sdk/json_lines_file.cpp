/*
 * Keeps an append-only text file of one record per line and reads such files back. Open() rotates
 * an oversized file before opening it, Append() writes and flushes a line, and ReadLines() works
 * on a path alone, without an open object.
 */
#include "platform/sdk/json_lines_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/log/log.h"

namespace eng {

JsonLinesFile::~JsonLinesFile() { Close(); }

bool JsonLinesFile::Open(const std::string& path, std::string* error) {
  Close();
  namespace fs = std::filesystem;
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  // A missing file sets the error code and skips rotation. Exactly 4194304 bytes still stays; one
  // byte more moves the file aside.
  if (!ec && size > static_cast<uintmax_t>(kRotateBytes)) fs::rename(path, path + ".1", ec);
  f_ = std::fopen(path.c_str(), "ab");
  if (!f_) {
    if (error) *error = "cannot open " + path + " for writing: " + std::strerror(errno);
    return false;
  }
  path_ = path;
  warned_ = false;
  return true;
}

void JsonLinesFile::Close() {
  if (f_) std::fclose(f_);
  // Clearing the pointer makes a repeated Close() harmless, as when the destructor follows an
  // explicit one.
  f_ = nullptr;
}

bool JsonLinesFile::Append(const std::string& line) {
  if (!f_) return false;
  bool ok = std::fwrite(line.data(), 1, line.size(), f_) == line.size() && std::fputc('\n', f_) != EOF &&
            std::fflush(f_) == 0;
  if (!ok && !warned_) {
    warned_ = true;
    // A warning, not an error: error lines are forwarded to analytics, which
    // may be what is failing here.
    Log::Warning("cannot write to " + path_);
  }
  return ok;
}

bool JsonLinesFile::ReadLines(const std::string& path, std::vector<std::string>& lines, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  lines.clear();
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the carriage return of a CRLF line end, so it is removed here before the
    // blank-line test.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return true;
}

}  // namespace eng
