#pragma once
// Sound: clips of mono float samples registered once, played on a fixed set of
// voices and mixed into SDL2's audio callback (the dummy driver when there is
// no sound card or no window). Playing never allocates; Mix is what the device
// hears, so tests render samples without a device.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

class AudioMixer {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kVoices = 16;
  using ClipMaker = std::function<std::vector<float>()>;

  // The program's mixer (the one the device plays).
  static AudioMixer& Main();

  AudioMixer() = default;
  // The device's thread reads the clips: it stops before they go.
  ~AudioMixer() { CloseDevice(); }
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  // Registers a clip (mono, kRate); the same name replaces the samples. Returns its id.
  int AddClip(const std::string& name, std::vector<float> samples);
  // Registers a clip whose samples `make` produces on its first play. Into the
  // dummy driver nothing is heard, so there it is never made and never plays.
  int AddClip(const std::string& name, ClipMaker make);
  // -1 when unknown.
  int FindClip(const std::string& name) const;
  int clipCount() const { return static_cast<int>(clips_.size()); }
  // 0 for a clip not made yet.
  size_t clipLength(int id) const;
  // The device is the dummy driver: nobody hears what is mixed.
  bool playsIntoNothing() const { return device_ != 0 && driver_ == "dummy"; }

  // Starts a clip on a free voice (the oldest one-shot when all are busy);
  // returns the voice, or -1 for an unknown or empty clip. A clip's first
  // play makes its samples when it has a maker (this one play allocates).
  int Play(int clip, float volume = 1, bool loop = false);
  int Play(const std::string& name, float volume = 1, bool loop = false) { return Play(FindClip(name), volume, loop); }
  void Stop(int voice);
  void StopAll();
  int activeVoices() const;

  // Muted: everything is silent at once (voices go on so a loop is in step when
  // unmuted). The switch survives nothing by itself; the game stores it.
  void SetMuted(bool muted) { muted_.store(muted); }
  bool muted() const { return muted_.load(); }
  float masterVolume = 0.8f;

  // Adds the next `frames` samples of every voice into `out` (mono), then
  // advances; writes zeros when muted.
  void Mix(float* out, int frames);

  // The SDL device. `dummy` (or no window): no sound card is used. Falls back
  // to the dummy driver when no real device opens. False (logged) otherwise.
  bool OpenDevice(bool dummy);
  void CloseDevice();
  bool deviceOpen() const { return device_ != 0; }
  const std::string& driver() const { return driver_; }

 private:
  struct Clip {
    std::string name;
    std::vector<float> samples;
    ClipMaker make;
  };
  int SetClip(const std::string& name, std::vector<float> samples, ClipMaker make);
  struct Voice {
    int clip = -1;
    size_t pos = 0;
    float volume = 1;
    bool loop = false;
    uint64_t started = 0;
  };
  void Lock();
  void Unlock();
  static void Callback(void* self, uint8_t* stream, int len);

  std::vector<Clip> clips_;
  Voice voices_[kVoices];
  uint64_t playCount_ = 0;
  std::atomic<bool> muted_{false};
  uint32_t device_ = 0;
  bool subsystem_ = false;
  std::string driver_;
};

}  // namespace eng
