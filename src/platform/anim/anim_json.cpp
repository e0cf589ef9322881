/*
 * Reads curves, controllers and clips from JSON and writes curves back to it. A Reader carries the
 * error pointer while the field path grows as the code descends, and the first check that fails
 * ends the read. Results are built in a local object and moved into the caller's only at the end.
 * ReadCurve serves both a curve on its own and the curve inside a clip track, so the two obey the
 * same rules. A controller has one more step: Validate judges the finished whole before it is
 * handed over.
 */
#include "platform/anim/anim_json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"

namespace eng {

using nlohmann::json;

namespace {

// Field checks that return true or report through Fail and return false, so callers can chain them
// with && and ||. The error pointer may be null; the checks then still decide, only without a
// text.
struct Reader {
  std::string* error;
  // Returns false in all cases, so "return Fail(...)" reports and leaves in one step. A later call
  // replaces the earlier message.
  bool Fail(const std::string& where, const std::string& what) {
    if (error) *error = where + ": " + what;
    return false;
  }
  // The type is tested first because key() works only on iterators of an object. Absent fields
  // pass here; the callers check for the required ones.
  bool Object(const json& j, const std::string& where, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) return Fail(where, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (const char* a : allowed) known = known || it.key() == a;
      if (!known) return Fail(where, "unknown field '" + it.key() + "'");
    }
    return true;
  }
  // A JSON number is wider than a float: 1e39 becomes infinite in the conversion and is refused.
  // By then out has been written, so callers pass fields of objects they drop on failure.
  bool Float(const json& j, const std::string& where, float& out) {
    if (j.is_number()) {
      out = j.get<float>();
      if (std::isfinite(out)) return true;
      return Fail(where, "number out of range");
    }
    return Fail(where, "expected a number");
  }
  // Tangents may be infinite (a step), written as "inf" / "-inf".
  bool Tangent(const json& j, const std::string& where, float& out) {
    // JSON has no number for infinity, hence the strings. Everything else goes through Float,
    // which refuses infinite values.
    if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      if (s == "inf") out = INFINITY;
      else if (s == "-inf") out = -INFINITY;
      else return Fail(where, "expected a number, \"inf\" or \"-inf\"");
      return true;
    }
    return Float(j, where, out);
  }
  bool String(const json& j, const std::string& where, std::string& out) {
    if (!j.is_string()) return Fail(where, "expected a string");
    out = j.get<std::string>();
    return true;
  }
  bool Bool(const json& j, const std::string& where, bool& out) {
    if (!j.is_boolean()) return Fail(where, "expected true or false");
    out = j.get<bool>();
    return true;
  }
  bool Wrap(const json& j, const std::string& where, WrapMode& out) {
    std::string s;
    if (!String(j, where, s)) return false;
    // ParseWrapMode sets the accepted names, so "default" and "once" are valid here too.
    if (!ParseWrapMode(s, out)) return Fail(where, "unknown wrap mode '" + s + "'");
    return true;
  }
};

// The shortest decimal that reads back as the same float, so 0.1f is written 0.1.
double ShortFloat(float f) {
  char buf[32];
  // Nine significant digits are enough to bring any finite float back, so the loop ends with a
  // matching text. For 0.1f, six digits give "0.1", which reads back equal, and the loop stops at
  // once.
  for (int p = 6; p <= 9; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  // Returned as the double nearest to the short text. Casting the float instead would make the
  // JSON show 0.10000000149011612 for 0.1f.
  return std::strtod(buf, nullptr);
}

// Infinities become the strings that Reader::Tangent understands; as plain numbers the library
// would dump them as null.
json FloatJson(float f) {
  if (std::isinf(f)) return f > 0 ? json("inf") : json("-inf");
  // NaN would be dumped as null as well, which the readers refuse as a number, so 0 stands in and
  // the log tells of the loss.
  if (std::isnan(f)) {
    Log::Warning("CurveToJson: a key holds NaN; written as 0");
    return json(0);
  }
  return json(ShortFloat(f));
}

// The where argument is the path so far, so a bad value in a clip is reported as, for example,
// "clip.tracks[2].curve.keys[0][1]".
bool ReadCurve(Reader& r, const json& j, const std::string& where, AnimationCurve& out) {
  if (!r.Object(j, where, {"keys", "pre", "post"})) return false;
  AnimationCurve c;
  // The contains test has to come before the [] access: on a const json, [] with a missing key is
  // undefined. An absent mode keeps the curve's own default, Clamp.
  if (j.contains("pre") && !r.Wrap(j["pre"], where + ".pre", c.preWrapMode)) return false;
  if (j.contains("post") && !r.Wrap(j["post"], where + ".post", c.postWrapMode)) return false;
  // The array is required but may be empty; such a curve evaluates to 0.
  if (!j.contains("keys") || !j["keys"].is_array()) return r.Fail(where + ".keys", "expected an array of keys");
  std::vector<Keyframe> keys;
  const json& ks = j["keys"];
  for (size_t i = 0; i < ks.size(); ++i) {
    const std::string at = where + ".keys[" + std::to_string(i) + "]";
    const json& k = ks[i];
    // Two numbers leave both tangents at 0, a flat key. Three are refused, since one tangent alone
    // would not say which side it belongs to.
    if (!k.is_array() || (k.size() != 2 && k.size() != 4))
      return r.Fail(at, "expected [time, value] or [time, value, inTangent, outTangent]");
    Keyframe kf;
    if (!r.Float(k[0], at + "[0]", kf.time) || !r.Float(k[1], at + "[1]", kf.value)) return false;
    if (k.size() == 4 && (!r.Tangent(k[2], at + "[2]", kf.inTangent) || !r.Tangent(k[3], at + "[3]", kf.outTangent)))
      return false;
    // Equal times are refused too: 0, 0.5, 0.5 fails at keys[2]. Float has already ruled out NaN,
    // which would slip through this comparison.
    if (!keys.empty() && kf.time <= keys.back().time) return r.Fail(at, "key times must increase");
    keys.push_back(kf);
  }
  c.SetKeys(std::move(keys));
  out = std::move(c);
  return true;
}

}  // namespace

bool CurveFromJson(const json& j, AnimationCurve& out, std::string* error) {
  Reader r{error};
  return ReadCurve(r, j, "curve", out);
}

// Writes four numbers for each key and both wrap modes even where they equal the defaults, so the
// output does not depend on them. Once and Clamp share one value, so "once" comes back as "clamp".
json CurveToJson(const AnimationCurve& c) {
  json keys = json::array();
  for (const Keyframe& k : c.keys())
    keys.push_back(json::array({FloatJson(k.time), FloatJson(k.value), FloatJson(k.inTangent), FloatJson(k.outTangent)}));
  json j = json::object();
  j["keys"] = std::move(keys);
  j["pre"] = WrapModeName(c.preWrapMode);
  j["post"] = WrapModeName(c.postWrapMode);
  return j;
}

bool CurveFromJsonText(const std::string& text, AnimationCurve& out, std::string* error) {
  // The arguments mean no callback and no exceptions: bad text yields a discarded value, which is
  // turned into an ordinary error below.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = "curve: not valid JSON";
    return false;
  }
  return CurveFromJson(j, out, error);
}

std::string CurveToJsonText(const AnimationCurve& c) { return CurveToJson(c).dump(); }

// Checks the shape field by field, then the whole with Validate. Optional fields that are absent
// keep the defaults of the description structs.
bool ControllerFromJson(const json& j, AnimatorController& out, std::string* error) {
  Reader r{error};
  const std::string w = "controller";
  if (!r.Object(j, w, {"default", "states", "parameters", "transitions"})) return false;
  AnimatorController c;
  if (j.contains("default") && !r.String(j["default"], w + ".default", c.defaultState)) return false;
  if (!j.contains("states") || !j["states"].is_array()) return r.Fail(w + ".states", "expected an array of states");
  for (size_t i = 0; i < j["states"].size(); ++i) {
    const json& s = j["states"][i];
    const std::string at = w + ".states[" + std::to_string(i) + "]";
    if (!r.Object(s, at, {"name", "clip", "length", "loop", "speed"})) return false;
    AnimatorStateDesc d;
    // An absent name and one of the wrong type end in the same message, because this Fail replaces
    // the one String wrote.
    if (!s.contains("name") || !r.String(s["name"], at + ".name", d.name)) return r.Fail(at + ".name", "required string");
    if (s.contains("clip") && !r.String(s["clip"], at + ".clip", d.clip)) return false;
    if (s.contains("length") && !r.Float(s["length"], at + ".length", d.length)) return false;
    if (s.contains("loop") && !r.Bool(s["loop"], at + ".loop", d.loop)) return false;
    if (s.contains("speed") && !r.Float(s["speed"], at + ".speed", d.speed)) return false;
    c.states.push_back(std::move(d));
  }
  if (j.contains("parameters")) {
    if (!j["parameters"].is_array()) return r.Fail(w + ".parameters", "expected an array");
    for (size_t i = 0; i < j["parameters"].size(); ++i) {
      const json& p = j["parameters"][i];
      const std::string at = w + ".parameters[" + std::to_string(i) + "]";
      if (!r.Object(p, at, {"name", "type", "default"})) return false;
      AnimatorParamDesc d;
      // A parameter without a type is a bool. For "bool" d.type is left as the struct sets it;
      // only "trigger" changes it.
      std::string type = "bool";
      if (!p.contains("name") || !r.String(p["name"], at + ".name", d.name)) return r.Fail(at + ".name", "required string");
      if (p.contains("type") && !r.String(p["type"], at + ".type", type)) return false;
      if (type == "trigger") d.type = AnimatorParamType::Trigger;
      else if (type != "bool") return r.Fail(at + ".type", "expected \"bool\" or \"trigger\"");
      if (p.contains("default") && !r.Bool(p["default"], at + ".default", d.defaultValue)) return false;
      c.parameters.push_back(std::move(d));
    }
  }
  if (j.contains("transitions")) {
    if (!j["transitions"].is_array()) return r.Fail(w + ".transitions", "expected an array");
    for (size_t i = 0; i < j["transitions"].size(); ++i) {
      const json& t = j["transitions"][i];
      const std::string at = w + ".transitions[" + std::to_string(i) + "]";
      if (!r.Object(t, at, {"from", "to", "when", "exitTime"})) return false;
      AnimatorTransitionDesc d;
      if (t.contains("from") && !r.String(t["from"], at + ".from", d.from)) return false;
      if (!t.contains("to") || !r.String(t["to"], at + ".to", d.to)) return r.Fail(at + ".to", "required string");
      if (t.contains("exitTime") && !r.Float(t["exitTime"], at + ".exitTime", d.exitTime)) return false;
      if (t.contains("when")) {
        if (!t["when"].is_object()) return r.Fail(at + ".when", "expected an object of parameter: value");
        // One condition per entry. The library walks an object in key order, not in the order of
        // the text; that does no harm, as a transition needs all its conditions to hold.
        for (auto it = t["when"].begin(); it != t["when"].end(); ++it) {
          AnimatorCondition cond;
          cond.parameter = it.key();
          if (!r.Bool(it.value(), at + ".when." + it.key(), cond.value)) return false;
          d.conditions.push_back(std::move(cond));
        }
      }
      c.transitions.push_back(std::move(d));
    }
  }
  std::string why;
  // Runs last because it needs the states, parameters and transitions together. Its reason is
  // reported under "controller" without a field path.
  if (!c.Validate(&why)) return r.Fail(w, why);
  out = std::move(c);
  return true;
}

bool ClipFromJson(const json& j, AnimationClip& out, std::string* error) {
  Reader r{error};
  const std::string w = "clip";
  if (!r.Object(j, w, {"name", "length", "wrap", "loop", "tracks"})) return false;
  AnimationClip c;
  // String must run before the empty test, since it fills c.name.
  if (!j.contains("name") || !r.String(j["name"], w + ".name", c.name) || c.name.empty())
    return r.Fail(w + ".name", "required, non-empty string");
  if (j.contains("length") && !r.Float(j["length"], w + ".length", c.length)) return false;
  // Zero is accepted; an absent length keeps the clip's default of 1.
  if (c.length < 0) return r.Fail(w + ".length", "must not be negative");
  // Both fields set wrapMode, so with both present one would silently override the other.
  if (j.contains("wrap") && j.contains("loop")) return r.Fail(w, "give either \"wrap\" or \"loop\", not both");
  if (j.contains("wrap") && !r.Wrap(j["wrap"], w + ".wrap", c.wrapMode)) return false;
  if (j.contains("loop")) {
    bool loop = false;
    if (!r.Bool(j["loop"], w + ".loop", loop)) return false;
    c.wrapMode = loop ? WrapMode::Loop : WrapMode::Once;
  }
  if (j.contains("tracks")) {
    if (!j["tracks"].is_array()) return r.Fail(w + ".tracks", "expected an array");
    for (size_t i = 0; i < j["tracks"].size(); ++i) {
      const json& t = j["tracks"][i];
      const std::string at = w + ".tracks[" + std::to_string(i) + "]";
      if (!r.Object(t, at, {"path", "property", "curve"})) return false;
      ClipTrack tr;
      std::string prop;
      if (t.contains("path") && !r.String(t["path"], at + ".path", tr.path)) return false;
      if (!t.contains("property") || !r.String(t["property"], at + ".property", prop))
        return r.Fail(at + ".property", "required string");
      // The property arrives as text such as "scale.x" and is stored as the enum, so a misspelt
      // one is caught on loading.
      if (!ParseClipProperty(prop, tr.property)) return r.Fail(at + ".property", "unknown property '" + prop + "'");
      if (!t.contains("curve")) return r.Fail(at + ".curve", "required");
      if (!ReadCurve(r, t["curve"], at + ".curve", tr.curve)) return false;
      c.tracks.push_back(std::move(tr));
    }
  }
  out = std::move(c);
  return true;
}

}  // namespace eng
