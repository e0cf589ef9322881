#pragma once
// The legacy clip player: named clips, one playing at a time. Clips with
// tracks move the object's (or a child's) transform; the others only report
// their names, lengths and whether they play, for the renderer and the game.
//
// Play restarts a clip that is already playing (as Animator::Play does).
// Unknown names are harmless: ignored, logged once per player and name.
// Time advances in Update with the scaled frame time x speed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace eng {

class GameObject;

class LegacyAnimation : public Component {
 public:
  std::string defaultClip;        // the clip Play() plays; may be empty
  bool playAutomatically = true;  // plays the default clip whenever it is enabled or shown
  float speed = 1.0f;

  void AddClip(AnimationClip clip);  // replaces a clip of the same name
  bool HasClip(std::string_view name) const;
  const std::vector<AnimationClip>& clips() const { return clips_; }

  // Plays the default clip "if it has one": false when there is none.
  bool Play();
  bool Play(std::string_view name);
  void Stop();
  void Stop(std::string_view name);
  bool isPlaying() const { return playing_ >= 0; }
  bool IsPlaying(std::string_view name) const;
  // 0 (logged once) for an unknown clip.
  float GetClipLength(std::string_view name) const;

  // Empty when nothing plays.
  const std::string& playingClip() const;
  float time() const { return static_cast<float>(time_); }
  float normalizedTime() const;

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void Update() override;

 private:
  int Find(std::string_view name) const;
  void Sample(const AnimationClip& clip, float t);
  void WarnOnce(const char* what, std::string_view name) const;

  std::vector<AnimationClip> clips_;
  // The objects a clip's tracks move, with their tracks, found on first play.
  struct Binding {
    Ref<GameObject> target;
    std::vector<int> tracks;
    bool rotates = false;
  };
  struct Bound {
    bool resolved = false;
    std::vector<Binding> bindings;
  };
  void Resolve(size_t clip);
  std::vector<Bound> bound_;
  int playing_ = -1;
  bool playedWhileOff_ = false;
  bool autoPending_ = false;
  double time_ = 0;  // summed like the game clock, so waits of a clip's length line up
  mutable std::vector<std::string> warned_;
};

}  // namespace eng
