#include "platform/config/settings.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/device/app_info.h"
#include "platform/json/json_record.h"
#include "platform/log/log.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "settings.json";

bool Fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

const char* Env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v && *v ? v : nullptr;
}

// "0", "1", "0.5": the shortest text of a rule's bound.
std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t dot; (dot = path.find('.', from)) != std::string::npos; from = dot + 1)
    parts.push_back(path.substr(from, dot - from));
  parts.push_back(path.substr(from));
  return parts;
}

// The value at a dotted path: null when absent (or null); false with a
// path-named error when a level above it is not an object.
bool Locate(const OrderedJson& doc, const std::vector<std::string>& parts, const OrderedJson*& out, JsonError& err) {
  const OrderedJson* at = &doc;
  std::string where;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      if (at->is_null()) break;
      if (!at->is_object()) {
        json_detail::Fail(&err, "an object", *at);
        err.path = where;
        return false;
      }
    }
    auto it = at->find(parts[i]);
    if (it == at->end()) {
      out = nullptr;
      return true;
    }
    at = &*it;
    where += (i ? "." : "") + parts[i];
  }
  out = at->is_null() ? nullptr : at;
  return true;
}

// The file's value into the field; the JSON reader's message on a wrong kind.
bool ReadValue(const OrderedJson& j, SettingType type, void* field, JsonError& err) {
  using json_detail::FromValue;
  switch (type) {
    case SettingType::String:
      return FromValue(j, *static_cast<std::string*>(field), &err);
    case SettingType::Secret: {
      std::string bytes;
      if (!FromValue(j, bytes, &err)) return false;
      *static_cast<SecretKey*>(field) = SecretKey(std::move(bytes));
      return true;
    }
    case SettingType::Bool:
      return FromValue(j, *static_cast<bool*>(field), &err);
    case SettingType::Float:
      return FromValue(j, *static_cast<float*>(field), &err);
    case SettingType::Double:
      return FromValue(j, *static_cast<double*>(field), &err);
    case SettingType::Unsigned:
      return FromValue(j, *static_cast<uint64_t*>(field), &err);
  }
  return false;
}

// The variable's value into the field; messages name the variable, never the value.
bool ReadEnv(const std::string& name, const char* v, SettingType type, void* field, std::string* error) {
  switch (type) {
    case SettingType::String:
      *static_cast<std::string*>(field) = v;
      return true;
    case SettingType::Secret:
      *static_cast<SecretKey*>(field) = SecretKey(v);
      return true;
    case SettingType::Bool: {
      std::string s = v;
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      bool& out = *static_cast<bool*>(field);
      if (s == "1" || s == "true" || s == "yes" || s == "on") {
        out = true;
      } else if (s == "0" || s == "false" || s == "no" || s == "off") {
        out = false;
      } else {
        return Fail(error, name + " must be 0 or 1 (or true/false, yes/no, on/off)");
      }
      return true;
    }
    case SettingType::Float:
    case SettingType::Double: {
      errno = 0;
      char* end = nullptr;
      double d = std::strtod(v, &end);
      if (end == v || *end != '\0' || errno == ERANGE || !std::isfinite(d))
        return Fail(error, name + " must be a number");
      if (type == SettingType::Float)
        *static_cast<float*>(field) = static_cast<float>(d);
      else
        *static_cast<double*>(field) = d;
      return true;
    }
    case SettingType::Unsigned: {
      errno = 0;
      char* end = nullptr;
      unsigned long long u = std::strtoull(v, &end, 10);
      if (end == v || *end != '\0' || errno == ERANGE || v[0] == '-')
        return Fail(error, name + " must be a whole number of 0 or more");
      *static_cast<uint64_t*>(field) = u;
      return true;
    }
  }
  return false;
}

std::string_view TextOf(SettingType type, const void* field) {
  if (type == SettingType::Secret) return static_cast<const SecretKey*>(field)->bytes();
  if (type == SettingType::String) return *static_cast<const std::string*>(field);
  return {};
}

double NumberOf(SettingType type, const void* field) {
  switch (type) {
    case SettingType::Float: return *static_cast<const float*>(field);
    case SettingType::Double: return *static_cast<const double*>(field);
    case SettingType::Unsigned: return static_cast<double>(*static_cast<const uint64_t*>(field));
    default: return 0;
  }
}

// Warns of each key of an object that no declared key names. `prefix` is the
// object's own dotted path ("" for the top level).
void WarnUnknown(const OrderedJson& obj, const std::string& prefix, const std::deque<SettingKey>& keys,
                 const std::string& source) {
  if (!obj.is_object()) return;
  const std::string lead = prefix.empty() ? std::string() : prefix + ".";
  std::set<std::string> known, groups;
  for (const SettingKey& k : keys) {
    if (k.path().compare(0, lead.size(), lead) != 0) continue;
    const std::string rest = k.path().substr(lead.size());
    const size_t dot = rest.find('.');
    known.insert(rest.substr(0, dot));
    if (dot != std::string::npos) groups.insert(rest.substr(0, dot));
  }
  const std::string where = prefix.empty() ? source : source + " " + prefix;
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    if (!known.count(it.key()))
      Log::Warning(where + ": unknown setting \"" + it.key() + "\" ignored");
    else if (groups.count(it.key()))
      WarnUnknown(it.value(), lead + it.key(), keys, source);
  }
}

std::string ExecutableDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = '\0';
  return fs::path(buf).parent_path().string();
}

bool HasSettingsFile(const fs::path& assets) {
  std::error_code ec;
  return fs::is_regular_file(assets / "config" / kFileName, ec);
}

}  // namespace

SettingKey& SettingKey::Env(std::string variable) {
  env_ = std::move(variable);
  return *this;
}
SettingKey& SettingKey::Required() {
  Rule r;
  r.kind = Rule::Kind::Required;
  rules_.push_back(std::move(r));
  return *this;
}
SettingKey& SettingKey::NotEmpty() {
  Rule r;
  r.kind = Rule::Kind::NotEmpty;
  rules_.push_back(std::move(r));
  return *this;
}
SettingKey& SettingKey::AsciiLength(size_t length) {
  Rule r;
  r.kind = Rule::Kind::AsciiLength;
  r.length = length;
  rules_.push_back(std::move(r));
  return *this;
}
SettingKey& SettingKey::Between(double low, double high) {
  Rule r;
  r.kind = Rule::Kind::Between;
  r.low = low;
  r.high = high;
  rules_.push_back(std::move(r));
  return *this;
}
SettingKey& SettingKey::AtLeast(double low, std::string unit) {
  Rule r;
  r.kind = Rule::Kind::AtLeast;
  r.low = low;
  r.unit = std::move(unit);
  rules_.push_back(std::move(r));
  return *this;
}

SettingKey& SettingsSchemaBase::AddKey(std::string path, SettingType type, std::function<void*(void*)> field) {
  keys_.push_back(SettingKey(std::move(path), type, std::move(field)));
  steps_.push_back({static_cast<int>(keys_.size()) - 1, {}});
  return keys_.back();
}

void SettingsSchemaBase::AddCheck(Check check) { steps_.push_back({-1, std::move(check)}); }

bool SettingsSchemaBase::Fill(void* target, std::string_view jsonText, const std::string& sourceName,
                              std::string* error) const {
  OrderedJson doc;
  JsonError jerr;
  if (!ParseJsonText(jsonText, doc, &jerr)) return Fail(error, sourceName + ": " + jerr.message);
  if (!doc.is_object()) {
    json_detail::Fail(&jerr, "an object", doc);
    return Fail(error, sourceName + ": top level: " + jerr.message);
  }
  for (const SettingKey& k : keys_) {
    const OrderedJson* v = nullptr;
    jerr = JsonError{};
    if (!Locate(doc, Split(k.path_), v, jerr)) return Fail(error, sourceName + ": " + jerr.path + ": " + jerr.message);
    if (v && !ReadValue(*v, k.type_, k.field_(target), jerr))
      return Fail(error, sourceName + ": " + k.path_ + ": " + jerr.message);
  }
  WarnUnknown(doc, "", keys_, sourceName);

  std::vector<bool> fromEnv(keys_.size(), false);
  for (size_t i = 0; i < keys_.size(); ++i) {
    const SettingKey& k = keys_[i];
    if (k.env_.empty()) continue;
    const char* v = Env(k.env_);
    if (!v) continue;
    if (!ReadEnv(k.env_, v, k.type_, k.field_(target), error)) return false;
    fromEnv[i] = true;
  }

  for (const Step& step : steps_) {
    if (step.key < 0) {
      if (!step.check(target, error)) return false;
      continue;
    }
    const SettingKey& k = keys_[static_cast<size_t>(step.key)];
    const void* field = k.field_(target);
    const std::string from = fromEnv[static_cast<size_t>(step.key)] ? " (from " + k.env_ + ")" : std::string();
    for (const SettingKey::Rule& r : k.rules_) {
      using K = SettingKey::Rule::Kind;
      const std::string_view text = TextOf(k.type_, field);
      const double number = NumberOf(k.type_, field);
      switch (r.kind) {
        case K::Required:
          if (text.empty())
            return Fail(error, k.path_ + " is not set (put it in " + kFileName +
                                   (k.env_.empty() ? std::string() : " or " + k.env_) + ")");
          break;
        case K::NotEmpty:
          if (text.empty()) return Fail(error, k.path_ + " must not be empty");
          break;
        case K::AsciiLength:
          if (text.size() != r.length)
            return Fail(error, k.path_ + from + " must be " + std::to_string(r.length) + " ASCII characters; it has " +
                                   std::to_string(text.size()) + " bytes");
          for (unsigned char c : text)
            if (c < 0x20 || c > 0x7E) return Fail(error, k.path_ + from + " must hold only printable ASCII characters");
          break;
        case K::Between:
          if (!(number >= r.low && number <= r.high))
            return Fail(error, k.path_ + " must be between " + Number(r.low) + " and " + Number(r.high));
          break;
        case K::AtLeast:
          if (!(number >= r.low) || !std::isfinite(number))
            return Fail(error,
                        k.path_ + " must be " + Number(r.low) + (r.unit.empty() ? "" : " " + r.unit) + " or more");
          break;
      }
    }
  }
  return true;
}

std::string SettingsFilePath(const std::string& assetsDir) {
  return (fs::path(assetsDir) / "config" / kFileName).string();
}

bool ReadSettingsFile(const std::string& assetsDir, std::string& text, std::string* error) {
  if (assetsDir.empty()) return Fail(error, "no assets folder found (give one with --assets DIR)");
  const std::string path = SettingsFilePath(assetsDir);
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot read the settings file " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

std::string FindAssetsDir(const std::string& overrideDir) {
  if (!overrideDir.empty()) return overrideDir;
  std::string exe = ExecutableDir();
  if (!exe.empty()) {
    for (const char* rel : {"assets", "../assets", "../../assets"}) {
      fs::path p = fs::path(exe) / rel;
      if (HasSettingsFile(p)) return fs::weakly_canonical(p).string();
    }
  }
  const std::string& src = AppInfo::Identity().sourceAssetsDir;
  if (!src.empty() && HasSettingsFile(src)) return src;
  return "";
}

}  // namespace eng
