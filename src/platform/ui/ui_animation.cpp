#include "platform/ui/ui_animation.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_registry.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

float Bounce(float t) {
  const float n1 = 7.5625f, d1 = 2.75f;
  if (t < 1 / d1) return n1 * t * t;
  if (t < 2 / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

const std::pair<const char*, UIEase> kEases[] = {
    {"linear", UIEase::Linear},       {"step", UIEase::Step},         {"inQuad", UIEase::InQuad},
    {"outQuad", UIEase::OutQuad},     {"inOutQuad", UIEase::InOutQuad}, {"inCubic", UIEase::InCubic},
    {"outCubic", UIEase::OutCubic},   {"inOutCubic", UIEase::InOutCubic}, {"inBack", UIEase::InBack},
    {"outBack", UIEase::OutBack},     {"inOutBack", UIEase::InOutBack}, {"outElastic", UIEase::OutElastic},
    {"outBounce", UIEase::OutBounce}, {"smooth", UIEase::Smooth},
};

const std::pair<const char*, UIProperty> kProps[] = {
    {"scale", UIProperty::Scale},         {"scaleX", UIProperty::ScaleX},       {"scaleY", UIProperty::ScaleY},
    {"position", UIProperty::Position},   {"positionX", UIProperty::PositionX}, {"positionY", UIProperty::PositionY},
    {"alpha", UIProperty::Alpha},         {"rotation", UIProperty::Rotation},
};

struct Library {
  std::unordered_map<std::string, std::shared_ptr<const UIClip>> clips;
};
Library& Lib() {
  static Library l;
  return l;
}

void WarnOnce(const std::string& msg) {
  static std::set<std::string> seen;
  if (seen.insert(msg).second) Log::Warning(msg);
}

}  // namespace

float ApplyEase(UIEase e, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  switch (e) {
    case UIEase::Linear: return t;
    case UIEase::Step: return t < 1 ? 0.0f : 1.0f;
    case UIEase::InQuad: return t * t;
    case UIEase::OutQuad: return 1 - (1 - t) * (1 - t);
    case UIEase::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case UIEase::InCubic: return t * t * t;
    case UIEase::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case UIEase::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case UIEase::InBack: return c3 * t * t * t - c1 * t * t;
    case UIEase::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case UIEase::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case UIEase::OutElastic:
      if (t == 0 || t == 1) return t;
      return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    case UIEase::OutBounce: return Bounce(t);
    case UIEase::Smooth: return t * t * (3 - 2 * t);
  }
  return t;
}

bool ParseEase(const std::string& name, UIEase& out) {
  for (const auto& e : kEases)
    if (name == e.first) {
      out = e.second;
      return true;
    }
  return false;
}

Vec2 UITrack::Evaluate(float t) const {
  if (keys.empty()) return Vec2(0);
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    const UIKey& a = keys[i];
    const UIKey& b = keys[i + 1];
    if (t < b.time) {
      const float span = b.time - a.time;
      const float u = span > 0 ? (t - a.time) / span : 1.0f;
      const float e = ApplyEase(a.ease, u);
      return a.value + (b.value - a.value) * e;
    }
  }
  return keys.back().value;
}

float UIClip::Length() const {
  if (length > 0) return length;
  float l = 0;
  for (const UITrack& t : tracks)
    if (!t.keys.empty()) l = std::max(l, t.keys.back().time);
  return l;
}

bool UIClip::FromJson(const std::string& text, std::vector<UIClip>& out, std::string* error) {
  using nlohmann::json;
  auto fail = [&](const std::string& m) {
    if (error) *error = m;
    return false;
  };
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return fail("not valid JSON");
  if (!j.is_object() || !j.contains("clips") || !j["clips"].is_array()) return fail("expected {\"clips\": [...]}");
  std::vector<UIClip> clips;
  for (size_t ci = 0; ci < j["clips"].size(); ++ci) {
    const json& cj = j["clips"][ci];
    if (!cj.is_object() || !cj.contains("name") || !cj["name"].is_string())
      return fail("clip " + std::to_string(ci) + ": needs a \"name\"");
    UIClip clip;
    clip.name = cj["name"].get<std::string>();
    const std::string where = "clip '" + clip.name + "'";
    if (cj.contains("wrap")) {
      if (!cj["wrap"].is_string()) return fail(where + ": bad wrap");
      std::string w = cj["wrap"].get<std::string>();
      if (w == "once") clip.wrap = UIClip::Wrap::Once;
      else if (w == "loop") clip.wrap = UIClip::Wrap::Loop;
      else if (w == "pingpong") clip.wrap = UIClip::Wrap::PingPong;
      else if (w == "clampForever") clip.wrap = UIClip::Wrap::ClampForever;
      else return fail(where + ": unknown wrap \"" + w + "\"");
    }
    if (cj.contains("length")) {
      if (!cj["length"].is_number() || cj["length"].get<float>() < 0) return fail(where + ": bad length");
      clip.length = cj["length"].get<float>();
    }
    if (!cj.contains("tracks") || !cj["tracks"].is_array()) return fail(where + ": needs \"tracks\"");
    for (size_t ti = 0; ti < cj["tracks"].size(); ++ti) {
      const json& tj = cj["tracks"][ti];
      const std::string tw = where + ", track " + std::to_string(ti);
      if (!tj.is_object() || !tj.contains("property") || !tj["property"].is_string()) return fail(tw + ": needs a \"property\"");
      UITrack track;
      std::string prop = tj["property"].get<std::string>();
      bool found = false;
      for (const auto& p : kProps)
        if (prop == p.first) {
          track.property = p.second;
          found = true;
        }
      if (!found) return fail(tw + ": unknown property \"" + prop + "\"");
      if (tj.contains("path")) {
        if (!tj["path"].is_string()) return fail(tw + ": bad path");
        track.path = tj["path"].get<std::string>();
      }
      if (!tj.contains("keys") || !tj["keys"].is_array() || tj["keys"].empty()) return fail(tw + ": needs \"keys\"");
      for (size_t ki = 0; ki < tj["keys"].size(); ++ki) {
        const json& kj = tj["keys"][ki];
        const std::string kw = tw + ", key " + std::to_string(ki);
        if (!kj.is_array() || kj.size() < 2) return fail(kw + ": expected [time, value, ...]");
        UIKey key;
        size_t n = kj.size();
        if (kj[n - 1].is_string()) {
          if (!ParseEase(kj[n - 1].get<std::string>(), key.ease)) return fail(kw + ": unknown easing");
          --n;
        }
        if (n < 2 || n > 3) return fail(kw + ": expected [time, value] or [time, x, y]");
        for (size_t k = 0; k < n; ++k)
          if (!kj[k].is_number()) return fail(kw + ": numbers expected");
        key.time = kj[0].get<float>();
        key.value = Vec2(kj[1].get<float>(), n == 3 ? kj[2].get<float>() : kj[1].get<float>());
        if (key.time < 0 || (!track.keys.empty() && key.time < track.keys.back().time))
          return fail(kw + ": times must not decrease");
        track.keys.push_back(key);
      }
      clip.tracks.push_back(std::move(track));
    }
    clips.push_back(std::move(clip));
  }
  for (UIClip& c : clips) out.push_back(std::move(c));
  return true;
}

void UIClipLibrary::Register(UIClip clip) {
  std::string name = clip.name;
  Lib().clips[name] = std::make_shared<const UIClip>(std::move(clip));
}

bool UIClipLibrary::RegisterJson(const std::string& json, std::string* error) {
  std::vector<UIClip> clips;
  if (!UIClip::FromJson(json, clips, error)) return false;
  for (UIClip& c : clips) Register(std::move(c));
  return true;
}

std::shared_ptr<const UIClip> UIClipLibrary::Find(const std::string& name) {
  auto it = Lib().clips.find(name);
  return it == Lib().clips.end() ? nullptr : it->second;
}

void UIClipLibrary::Clear() { Lib().clips.clear(); }

// ---- UIAnimation ----

void UIAnimation::AddClip(UIClip clip) { clips_.push_back(std::make_shared<const UIClip>(std::move(clip))); }
void UIAnimation::AddClip(std::shared_ptr<const UIClip> clip) {
  if (clip) clips_.push_back(std::move(clip));
}

std::shared_ptr<const UIClip> UIAnimation::GetClip(const std::string& name) const {
  for (const auto& c : clips_)
    if (c->name == name) return c;
  return UIClipLibrary::Find(name);
}

const std::string& UIAnimation::defaultClipName() const {
  static const std::string kNone;
  if (!defaultClip_.empty()) return defaultClip_;
  return clips_.empty() ? kNone : clips_.front()->name;
}

const std::string& UIAnimation::currentClip() const {
  static const std::string kNone;
  return playing_ ? playing_->name : kNone;
}

float UIAnimation::GetClipLength(const std::string& name) const {
  auto c = GetClip(name);
  return c ? c->Length() : 0.0f;
}

bool UIAnimation::Play() { return Play(defaultClipName()); }

bool UIAnimation::Play(const std::string& name) {
  auto clip = GetClip(name);
  if (!clip) {
    WarnOnce("UI animation: no clip named '" + name + "' on " + gameObject()->name());
    return false;
  }
  if (!isActiveAndEnabled()) return false;
  if (playing_ != clip) bound_.clear();
  playing_ = clip;
  time_ = 0;
  fresh_ = true;
  Apply(*clip, 0);
  return true;
}

void UIAnimation::Stop() {
  playing_.reset();
  fresh_ = false;
}

void UIAnimation::Sample(const std::string& name, float t) {
  auto clip = GetClip(name);
  if (clip) Apply(*clip, t);
}

void UIAnimation::Advance(float dt, float unscaledDt) {
  if (!playing_) return;
  if (fresh_) {
    fresh_ = false;
    return;
  }
  std::shared_ptr<const UIClip> clip = playing_;
  time_ += useUnscaledTime ? unscaledDt : dt;
  const float len = clip->Length();
  float t = time_;
  switch (clip->wrap) {
    case UIClip::Wrap::Once:
      if (time_ >= len) {
        t = len;
        playing_.reset();
      }
      break;
    case UIClip::Wrap::Loop:
      t = len > 0 ? std::fmod(time_, len) : 0;
      break;
    case UIClip::Wrap::PingPong: {
      if (len <= 0) {
        t = 0;
        break;
      }
      float m = std::fmod(time_, 2 * len);
      t = m <= len ? m : 2 * len - m;
      break;
    }
    case UIClip::Wrap::ClampForever:
      t = std::min(time_, len);
      break;
  }
  Apply(*clip, t);
}

RectTransform* UIAnimation::Resolve(const std::string& path) {
  for (const Bound& b : bound_)
    if (b.path == path) return b.rt.get();
  Transform* t = gameObject()->transform();
  size_t start = 0;
  while (t && start < path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    Transform* next = nullptr;
    for (Transform* ch : t->children())
      if (ch->gameObject()->name() == part) {
        next = ch;
        break;
      }
    t = next;
    start = slash == std::string::npos ? path.size() : slash + 1;
  }
  RectTransform* rt = t ? t->gameObject()->GetComponent<RectTransform>() : nullptr;
  if (!rt) WarnOnce("UI animation: no node '" + path + "' under " + gameObject()->name());
  bound_.push_back(Bound{path, Ref<RectTransform>(rt)});
  return rt;
}

void UIAnimation::Apply(const UIClip& clip, float t) {
  for (const UITrack& track : clip.tracks) {
    RectTransform* rt = Resolve(track.path);
    if (!rt) continue;
    const Vec2 v = track.Evaluate(t);
    Transform* tr = rt->gameObject()->transform();
    switch (track.property) {
      case UIProperty::Scale: {
        Vec3 s = tr->localScale();
        tr->setLocalScale(Vec3(v.x, v.x, s.z));
        break;
      }
      case UIProperty::ScaleX: {
        Vec3 s = tr->localScale();
        tr->setLocalScale(Vec3(v.x, s.y, s.z));
        break;
      }
      case UIProperty::ScaleY: {
        Vec3 s = tr->localScale();
        tr->setLocalScale(Vec3(s.x, v.x, s.z));
        break;
      }
      case UIProperty::Position: rt->anchoredPosition = v; break;
      case UIProperty::PositionX: rt->anchoredPosition.x = v.x; break;
      case UIProperty::PositionY: rt->anchoredPosition.y = v.x; break;
      case UIProperty::Alpha: {
        CanvasGroup* g = rt->canvasGroup();
        if (!g) g = rt->gameObject()->GetComponent<CanvasGroup>();
        if (!g) g = rt->gameObject()->AddComponent<CanvasGroup>();
        g->alpha = v.x;
        break;
      }
      case UIProperty::Rotation:
        tr->setLocalRotation(math::AngleAxis(v.x, Vec3(0, 0, 1)));
        break;
    }
  }
}

void UIAnimation::OnEnable() {
  UIRegistry<UIAnimation>::Add(this);
  if (playAutomatically) Play();
}

void UIAnimation::OnDisable() {
  UIRegistry<UIAnimation>::Remove(this);
  Stop();
}

}  // namespace eng
