#pragma once
// JSON of plain records, one object per record.
//
// Writing: fields in the order the record names them (json_fields.h); integers
// as integer numbers, floats in the shortest decimal that reads back to the
// same float (0.1f is written 0.1), lists as arrays, nested records as objects,
// strings escaped. An empty optional is left out. NaN and infinities are never
// written: they become 0. Invalid UTF-8 inside a string becomes U+FFFD.
//
// Reading: every field present in the text is filled; an absent field (or one
// that is null) keeps the value the record had, so pass a default-constructed
// record to get its defaults. Keys the record does not know are ignored. A
// syntax error names the line and column where the parser gave up; a value
// of the wrong kind names the field's path ("factoryList[2].matList[0].amount").
// On any error the record is left exactly as it was.
//
// No exceptions leave these functions.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/json/json_fields.h"

namespace eng {

struct JsonError {
  std::string message;  // one line, ready to log
  std::string path;     // field path of a type error, "" for syntax errors
  size_t offset = 0;    // byte offset of a syntax error
  int line = 0;         // 1-based line and column of a syntax error; 0 otherwise
  int column = 0;
};

using OrderedJson = nlohmann::ordered_json;

// Parses `text` into a document without throwing; false with a positioned
// error for malformed text.
bool ParseJsonText(std::string_view text, OrderedJson& out, JsonError* error);
// Compact text of a document (no exceptions; bad UTF-8 replaced).
std::string DumpJson(const OrderedJson& doc);
// The double whose shortest text names `f` (so 0.1f gives 0.1), 0 for non-finite.
double JsonFloat(float f);

namespace json_detail {

struct Probe {
  template <class F>
  void operator()(const char*, F&) {}
};

template <class T>
concept MemberFields = requires(T& t, Probe& p) { t.Fields(p); };
template <class T>
concept FreeFields = requires(T& t, Probe& p) { EngFields(p, t); };
template <class T>
concept Record = MemberFields<T> || FreeFields<T>;

template <class V, class T>
void Visit(V& v, T& rec) {
  if constexpr (MemberFields<T>)
    rec.Fields(v);
  else
    EngFields(v, rec);
}

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsStringMap : std::false_type {};
template <class T, class C, class A>
struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

template <class T>
OrderedJson ToValue(const T& v);

struct Writer {
  OrderedJson* obj;
  template <class F>
  void operator()(const char* name, F& field) {
    if constexpr (IsOptional<std::remove_const_t<F>>::value) {
      if (!field) return;
      obj->emplace(name, ToValue(*field));
    } else {
      obj->emplace(name, ToValue(field));
    }
  }
};

template <class T>
OrderedJson ToValue(const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    return OrderedJson(v);
  } else if constexpr (std::is_enum_v<T>) {
    return OrderedJson(static_cast<std::underlying_type_t<T>>(v));
  } else if constexpr (std::is_integral_v<T>) {
    return OrderedJson(v);
  } else if constexpr (std::is_same_v<T, float>) {
    return OrderedJson(JsonFloat(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    double d = static_cast<double>(v);
    return OrderedJson(std::isfinite(d) ? d : 0.0);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return OrderedJson(v);
  } else if constexpr (IsOptional<T>::value) {
    return v ? ToValue(*v) : OrderedJson(nullptr);
  } else if constexpr (IsVector<T>::value) {
    OrderedJson arr = OrderedJson::array();
    for (const auto& e : v) arr.push_back(ToValue(e));
    return arr;
  } else if constexpr (IsStringMap<T>::value) {
    OrderedJson obj = OrderedJson::object();
    for (const auto& [k, e] : v) obj.emplace(k, ToValue(e));
    return obj;
  } else {
    static_assert(Record<T>, "give the record a Fields member or an ENG_FIELDS list");
    OrderedJson obj = OrderedJson::object();
    Writer w{&obj};
    Visit(w, const_cast<T&>(v));
    return obj;
  }
}

bool Fail(JsonError* err, const char* expected, const OrderedJson& got);
void PrefixPath(JsonError* err, const std::string& segment);
void PrefixIndex(JsonError* err, size_t index);

template <class T>
bool FromValue(const OrderedJson& j, T& out, JsonError* err);

struct Reader {
  const OrderedJson* obj;
  JsonError* err;
  bool ok = true;
  template <class F>
  void operator()(const char* name, F& field) {
    if (!ok) return;
    auto it = obj->find(name);
    if (it == obj->end()) return;
    if constexpr (IsOptional<F>::value) {
      if (it->is_null()) {
        field.reset();
        return;
      }
      typename F::value_type v{};
      if (field) v = *field;
      ok = FromValue(*it, v, err);
      if (ok) field = std::move(v);
    } else {
      if (it->is_null()) return;
      ok = FromValue(*it, field, err);
    }
    if (!ok) PrefixPath(err, name);
  }
};

template <class T>
bool FromValue(const OrderedJson& j, T& out, JsonError* err) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return Fail(err, "true or false", j);
    out = j.get<bool>();
    return true;
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> u{};
    if (!FromValue(j, u, err)) return false;
    out = static_cast<T>(u);
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    using L = std::numeric_limits<T>;
    if (j.is_number_unsigned()) {
      uint64_t u = j.get<uint64_t>();
      if (u > static_cast<uint64_t>(L::max())) return Fail(err, "an integer in range", j);
      out = static_cast<T>(u);
      return true;
    }
    if (j.is_number_integer()) {
      int64_t i = j.get<int64_t>();
      if constexpr (std::is_signed_v<T>) {
        if (i < static_cast<int64_t>(L::min()) || i > static_cast<int64_t>(L::max()))
          return Fail(err, "an integer in range", j);
      } else {
        if (i < 0 || static_cast<uint64_t>(i) > static_cast<uint64_t>(L::max()))
          return Fail(err, "an integer in range", j);
      }
      out = static_cast<T>(i);
      return true;
    }
    if (j.is_number_float()) {
      // 3.0 is taken as 3; 3.5 is not an integer.
      double d = j.get<double>();
      if (std::trunc(d) != d || !(d >= static_cast<double>(L::min()) && d <= static_cast<double>(L::max())))
        return Fail(err, "an integer", j);
      out = static_cast<T>(d);
      return true;
    }
    return Fail(err, "an integer", j);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return Fail(err, "a number", j);
    double d = j.get<double>();
    T v = static_cast<T>(d);
    if (!std::isfinite(v)) return Fail(err, "a number in range", j);
    out = v;
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return Fail(err, "a string", j);
    out = j.get_ref<const std::string&>();
    return true;
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
      return true;
    }
    typename T::value_type v{};
    if (!FromValue(j, v, err)) return false;
    out = std::move(v);
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) return Fail(err, "a list", j);
    T list;
    list.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      typename T::value_type e{};
      if (!FromValue(j[i], e, err)) {
        PrefixIndex(err, i);
        return false;
      }
      list.push_back(std::move(e));
    }
    out = std::move(list);
    return true;
  } else if constexpr (IsStringMap<T>::value) {
    if (!j.is_object()) return Fail(err, "an object", j);
    T m;
    for (auto it = j.begin(); it != j.end(); ++it) {
      typename T::mapped_type e{};
      if (!FromValue(it.value(), e, err)) {
        PrefixPath(err, it.key());
        return false;
      }
      m[it.key()] = std::move(e);
    }
    out = std::move(m);
    return true;
  } else {
    static_assert(Record<T>, "give the record a Fields member or an ENG_FIELDS list");
    if (!j.is_object()) return Fail(err, "an object", j);
    Reader r{&j, err};
    Visit(r, out);
    return r.ok;
  }
}

// ---- direct text writer: no document, for records written often ----
void AppendJsonString(std::string_view s, std::string& out);
void AppendJsonFloat(float f, std::string& out);
void AppendJsonDouble(double d, std::string& out);
void AppendJsonInt(int64_t v, std::string& out);
void AppendJsonUInt(uint64_t v, std::string& out);

template <class T>
void AppendValue(const T& v, std::string& out);

struct TextWriter {
  std::string* out;
  bool first = true;
  template <class F>
  void operator()(const char* name, F& field) {
    if constexpr (IsOptional<std::remove_const_t<F>>::value) {
      if (!field) return;
    }
    if (!first) out->push_back(',');
    first = false;
    AppendJsonString(name, *out);
    out->push_back(':');
    if constexpr (IsOptional<std::remove_const_t<F>>::value) {
      AppendValue(*field, *out);
    } else {
      AppendValue(field, *out);
    }
  }
};

template <class T>
void AppendValue(const T& v, std::string& out) {
  if constexpr (std::is_same_v<T, bool>) {
    out += v ? "true" : "false";
  } else if constexpr (std::is_enum_v<T>) {
    AppendJsonInt(static_cast<int64_t>(static_cast<std::underlying_type_t<T>>(v)), out);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    AppendJsonInt(static_cast<int64_t>(v), out);
  } else if constexpr (std::is_integral_v<T>) {
    AppendJsonUInt(static_cast<uint64_t>(v), out);
  } else if constexpr (std::is_same_v<T, float>) {
    AppendJsonFloat(v, out);
  } else if constexpr (std::is_floating_point_v<T>) {
    AppendJsonDouble(static_cast<double>(v), out);
  } else if constexpr (std::is_same_v<T, std::string>) {
    AppendJsonString(v, out);
  } else if constexpr (IsOptional<T>::value) {
    if (v) {
      AppendValue(*v, out);
    } else {
      out += "null";
    }
  } else if constexpr (IsVector<T>::value) {
    out.push_back('[');
    bool first = true;
    for (const auto& e : v) {
      if (!first) out.push_back(',');
      first = false;
      AppendValue(e, out);
    }
    out.push_back(']');
  } else if constexpr (IsStringMap<T>::value) {
    out.push_back('{');
    bool first = true;
    for (const auto& [k, e] : v) {
      if (!first) out.push_back(',');
      first = false;
      AppendJsonString(k, out);
      out.push_back(':');
      AppendValue(e, out);
    }
    out.push_back('}');
  } else {
    static_assert(Record<T>, "give the record a Fields member or an ENG_FIELDS list");
    out.push_back('{');
    TextWriter w{&out};
    Visit(w, const_cast<T&>(v));
    out.push_back('}');
  }
}

}  // namespace json_detail

// Compact text of the record appended to `out`, written straight from the field
// list (same rules as ToJson; numbers may be spelled differently, e.g. 1e+09).
// Reusing `out` keeps a frequent save free of allocations.
template <class T>
void AppendJson(const T& rec, std::string& out) {
  json_detail::AppendValue(rec, out);
}

// The record as a JSON document / as compact text.
template <class T>
OrderedJson ToJsonDoc(const T& rec) {
  return json_detail::ToValue(rec);
}
template <class T>
std::string ToJson(const T& rec) {
  return DumpJson(json_detail::ToValue(rec));
}

// Fills `rec` from a document or from text (see the top of this file).
template <class T>
bool FromJsonDoc(const OrderedJson& doc, T& rec, JsonError* error = nullptr) {
  JsonError local;
  JsonError* err = error ? error : &local;
  *err = JsonError{};
  T tmp = rec;
  if (!json_detail::FromValue(doc, tmp, err)) {
    err->message = (err->path.empty() ? std::string("top level") : err->path) + ": " + err->message;
    return false;
  }
  rec = std::move(tmp);
  return true;
}
template <class T>
bool FromJson(std::string_view text, T& rec, JsonError* error = nullptr) {
  OrderedJson doc;
  if (!ParseJsonText(text, doc, error)) return false;
  return FromJsonDoc(doc, rec, error);
}

}  // namespace eng
