#pragma once
// Named UI animation clips: tracks of keys that tween a node's (or a
// descendant's) scale, anchored position, alpha (through a CanvasGroup, so the
// whole subtree fades) or rotation. Clips are data: built in code, loaded from
// JSON, or shared by name through UIClipLibrary. UIAnimation plays them on a
// node; values are applied in the layout pass (after the game's LateUpdate),
// so while a clip plays, its properties win over the game's writes.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/ui/ui_component.h"
#include "platform/ui/ui_types.h"

namespace eng {

class RectTransform;

enum class UIEase {
  Linear, Step, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
  InBack, OutBack, InOutBack, OutElastic, OutBounce, Smooth,
};
float ApplyEase(UIEase e, float t);
bool ParseEase(const std::string& name, UIEase& out);

enum class UIProperty { Scale, ScaleX, ScaleY, Position, PositionX, PositionY, Alpha, Rotation };

struct UIKey {
  float time = 0;
  Vec2 value{0, 0};  // scalars use x; Scale sets both axes from x
  UIEase ease = UIEase::Linear;  // curve from this key to the next
};

struct UITrack {
  std::string path;  // "" the node itself, else a descendant: "Panel/Icon"
  UIProperty property = UIProperty::Scale;
  std::vector<UIKey> keys;  // by time
  // Value at time t (before the first key: the first value; after the last: the last).
  Vec2 Evaluate(float t) const;
};

struct UIClip {
  enum class Wrap { Once, Loop, PingPong, ClampForever };
  std::string name;
  Wrap wrap = Wrap::Once;
  float length = 0;  // 0: the last key's time
  std::vector<UITrack> tracks;

  float Length() const;
  // Clips from JSON: {"clips":[{"name":"Pop","wrap":"once","length":0.4,
  // "tracks":[{"path":"","property":"scale","keys":[[0,0,"outBack"],[0.3,1]]}]}]}
  // A key is [time, value] or [time, x, y], optionally ending with an easing
  // name. False with the first problem in *error; nothing is returned then.
  static bool FromJson(const std::string& json, std::vector<UIClip>& out, std::string* error);
};

// Clips shared by name (the default banner, shake, pop ... clips).
class UIClipLibrary {
 public:
  static void Register(UIClip clip);
  static bool RegisterJson(const std::string& json, std::string* error);
  static std::shared_ptr<const UIClip> Find(const std::string& name);
  static void Clear();
};

class UIAnimation : public UIComponent {
 public:
  // Plays the default clip when the node is shown.
  bool playAutomatically = false;
  bool useUnscaledTime = false;

  void AddClip(UIClip clip);
  void AddClip(std::shared_ptr<const UIClip> clip);
  // A clip by name: this node's own first, then the shared library.
  std::shared_ptr<const UIClip> GetClip(const std::string& name) const;
  // The default clip is the one named here, else the first added.
  void SetDefaultClip(const std::string& name) { defaultClip_ = name; }
  const std::string& defaultClipName() const;

  // False when the clip is unknown or the node is not active.
  bool Play();
  bool Play(const std::string& name);
  // Stops where it is; the values stay as they are.
  void Stop();
  bool IsPlaying() const { return playing_ != nullptr; }
  bool IsPlaying(const std::string& name) const { return playing_ && playing_->name == name; }
  const std::string& currentClip() const;
  float time() const { return time_; }
  // Seconds; 0 for an unknown clip.
  float GetClipLength(const std::string& name) const;
  // Applies a clip at a time without playing it (tools, tests).
  void Sample(const std::string& name, float t);

  // Advances the playing clip (the layout pass calls it).
  void Advance(float dt, float unscaledDt);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply(const UIClip& clip, float t);
  RectTransform* Resolve(const std::string& path);
  std::vector<std::shared_ptr<const UIClip>> clips_;
  std::string defaultClip_;
  std::shared_ptr<const UIClip> playing_;
  float time_ = 0;
  bool fresh_ = false;  // started this frame: its first advance is skipped
  struct Bound {
    std::string path;
    Ref<RectTransform> rt;
  };
  std::vector<Bound> bound_;
};

}  // namespace eng
