/*
 * Plays one named clip at a time and writes its curve values into the transforms of the object and
 * its children. clips_ and bound_ run in parallel, and playing_ is an index into both, or -1. The
 * first Sample of a clip has Resolve group its tracks by target object, and later samples reuse
 * the groups. Play resets the clock and poses time zero; Update advances the clock, maps it
 * through the wrap mode and samples again.
 */
#include "platform/anim/legacy_animation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/time/time.h"

namespace eng {

namespace {
const std::string kNone;
// Indexed by the numeric value of ClipProperty, so the order must follow the enum. Sample depends
// on the same order: 0 to 2 are position, 3 to 5 rotation, 6 to 8 scale.
const char* const kPropNames[] = {"position.x", "position.y", "position.z", "rotation.x", "rotation.y",
                                  "rotation.z", "scale.x",    "scale.y",    "scale.z"};
}  // namespace

const char* ClipPropertyName(ClipProperty p) { return kPropNames[static_cast<int>(p)]; }

bool ParseClipProperty(const std::string& s, ClipProperty& out) {
  for (int i = 0; i < 9; ++i)
    if (s == kPropNames[i]) {
      out = static_cast<ClipProperty>(i);
      return true;
    }
  return false;
}

// The name alone is the key: after one warning about a name, a different warning about the same
// name stays silent too.
void LegacyAnimation::WarnOnce(const char* what, std::string_view name) const {
  for (const std::string& w : warned_)
    if (w == name) return;
  warned_.emplace_back(name);
  Log::Warning(std::string("LegacyAnimation on '") + (gameObject() ? gameObject()->name() : std::string()) +
               "': " + what + " '" + std::string(name) + "'");
}

int LegacyAnimation::Find(std::string_view name) const {
  for (size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].name == name) return static_cast<int>(i);
  return -1;
}

// A replaced clip keeps its index but loses its bindings, since the new tracks may differ; the
// next Sample rebuilds them. Playback ends only if that very clip was playing. Adding may move the
// storage, which playing_ survives because it is an index.
void LegacyAnimation::AddClip(AnimationClip clip) {
  const int i = Find(clip.name);
  if (i >= 0) {
    if (playing_ == i) playing_ = -1;
    clips_[static_cast<size_t>(i)] = std::move(clip);
    bound_[static_cast<size_t>(i)] = Bound{};
  } else {
    clips_.push_back(std::move(clip));
    bound_.emplace_back();
  }
}

bool LegacyAnimation::HasClip(std::string_view name) const { return Find(name) >= 0; }

void LegacyAnimation::Resolve(size_t c) {
  Bound& b = bound_[c];
  b.resolved = true;
  b.bindings.clear();
  const AnimationClip& clip = clips_[c];
  for (size_t t = 0; t < clip.tracks.size(); ++t) {
    const ClipTrack& tr = clip.tracks[t];
    GameObject* target = gameObject();
    if (!tr.path.empty()) {
      Transform* found = transform()->Find(tr.path);
      target = found ? found->gameObject() : nullptr;
      // The track is left out and the clip still counts as resolved, so a child added later is not
      // picked up until AddClip replaces the clip.
      if (!target) {
        WarnOnce("no child for a track of clip", clip.name);
        continue;
      }
    }
    auto it = std::find_if(b.bindings.begin(), b.bindings.end(),
                           [&](const Binding& x) { return x.target.get() == target; });
    if (it == b.bindings.end()) {
      b.bindings.push_back(Binding{Ref<GameObject>(target), {}, false});
      it = b.bindings.end() - 1;
    }
    it->tracks.push_back(static_cast<int>(t));
    const int p = static_cast<int>(tr.property);
    if (p >= static_cast<int>(ClipProperty::RotationX) && p <= static_cast<int>(ClipProperty::RotationZ))
      it->rotates = true;
  }
}

void LegacyAnimation::Sample(const AnimationClip& clip, float t) {
  if (clip.tracks.empty()) return;
  // The index comes from pointer arithmetic, so clip must be an element of clips_ itself, not a
  // copy.
  const size_t c = static_cast<size_t>(&clip - clips_.data());
  if (!bound_[c].resolved) Resolve(c);
  // One write per object, so several rotation tracks never fight over Euler angles.
  for (const Binding& b : bound_[c].bindings) {
    GameObject* go = b.target.get();
    if (!go) continue;
    Transform* tf = go->transform();
    // Whole vectors are read first so that components without a track keep their value: a clip
    // with only position.y leaves x and z alone.
    Vec3 pos = tf->localPosition(), scale = tf->localScale();
    Vec3 euler = b.rotates ? tf->localEulerAngles() : Vec3(0);
    for (int ti : b.tracks) {
      const ClipTrack& tr = clip.tracks[static_cast<size_t>(ti)];
      const float v = tr.curve.Evaluate(t);
      const int p = static_cast<int>(tr.property);
      if (p < 3) pos[p] = v;
      else if (p < 6) euler[p - 3] = v;
      else scale[p - 6] = v;
    }
    tf->setLocalPosition(pos);
    tf->setLocalScale(scale);
    if (b.rotates) tf->setLocalEulerAngles(euler);
  }
}

bool LegacyAnimation::Play() {
  if (defaultClip.empty()) return false;
  return Play(defaultClip);
}

bool LegacyAnimation::Play(std::string_view name) {
  const int i = Find(name);
  if (i < 0) {
    WarnOnce("no clip", name);
    return false;
  }
  playing_ = i;
  time_ = 0;
  autoPending_ = false;
  // Remembered so that OnEnable does not replace this clip with the default one.
  if (!isActiveAndEnabled()) playedWhileOff_ = true;
  Sample(clips_[static_cast<size_t>(i)], 0.0f);
  return true;
}

void LegacyAnimation::Stop() {
  playing_ = -1;
  time_ = 0;
  autoPending_ = false;
}

void LegacyAnimation::Stop(std::string_view name) {
  if (IsPlaying(name)) Stop();
}

bool LegacyAnimation::IsPlaying(std::string_view name) const {
  return playing_ >= 0 && clips_[static_cast<size_t>(playing_)].name == name;
}

float LegacyAnimation::GetClipLength(std::string_view name) const {
  const int i = Find(name);
  if (i < 0) {
    WarnOnce("no clip", name);
    return 0.0f;
  }
  return clips_[static_cast<size_t>(i)].length;
}

const std::string& LegacyAnimation::playingClip() const {
  return playing_ >= 0 ? clips_[static_cast<size_t>(playing_)].name : kNone;
}

// Not wrapped: a 2 s clip that loops reads 2.5 after 5 s. A clip without length counts as
// finished.
float LegacyAnimation::normalizedTime() const {
  if (playing_ < 0) return 0.0f;
  const float len = clips_[static_cast<size_t>(playing_)].length;
  return len > 0 ? static_cast<float>(time_ / len) : 1.0f;
}

void LegacyAnimation::OnEnable() {
  if (playedWhileOff_) {
    playedWhileOff_ = false;  // the last explicit Play wins
    return;
  }
  if (!playAutomatically) return;
  if (HasClip(defaultClip)) {
    Play(defaultClip);
  } else {
    autoPending_ = true;  // clips may still be added before Start
  }
}

// Second chance for a default clip that was added after OnEnable; a clip started in the meantime
// is left running.
void LegacyAnimation::Start() {
  if (autoPending_ && playing_ < 0 && HasClip(defaultClip)) Play(defaultClip);
  autoPending_ = false;
}

void LegacyAnimation::OnDisable() { Stop(); }

void LegacyAnimation::Update() {
  if (playing_ < 0) return;
  const AnimationClip& clip = clips_[static_cast<size_t>(playing_)];
  // The clamp makes a negative speed stop at the start of the clip.
  time_ = std::max(0.0, time_ + static_cast<double>(Time::deltaTime) * speed);
  const double len = clip.length;
  double t = time_;
  // Also keeps a zero length out of fmod, which would return NaN.
  if (!(len > 0)) {
    t = 0;
  } else if (clip.wrapMode == WrapMode::Loop) {
    t = std::fmod(time_, len);
  } else if (clip.wrapMode == WrapMode::PingPong) {
    // One cycle is there and back: with len 2, a time of 7 gives 3, folded back to 1.
    t = std::fmod(time_, 2 * len);
    if (t > len) t = 2 * len - t;
  } else {
    t = std::min(time_, len);
  }
  // Comes before the Stop below: t is capped at len, so the final pose is written even when a
  // frame overshoots the end.
  Sample(clip, static_cast<float>(t));
  // Once (and default): done at the end, holding its last pose.
  const bool once = !clip.loops() && clip.wrapMode != WrapMode::ClampForever;
  if (once && time_ >= len) Stop();
}

}  // namespace eng
