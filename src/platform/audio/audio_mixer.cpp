#include "platform/audio/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/log/log.h"

namespace eng {

AudioMixer& AudioMixer::Main() {
  static AudioMixer m;
  return m;
}

void AudioMixer::Lock() {
  if (device_) SDL_LockAudioDevice(device_);
}

void AudioMixer::Unlock() {
  if (device_) SDL_UnlockAudioDevice(device_);
}

int AudioMixer::AddClip(const std::string& name, std::vector<float> samples) {
  return SetClip(name, std::move(samples), nullptr);
}

int AudioMixer::AddClip(const std::string& name, ClipMaker make) { return SetClip(name, {}, std::move(make)); }

int AudioMixer::SetClip(const std::string& name, std::vector<float> samples, ClipMaker make) {
  Lock();
  int id = FindClip(name);
  if (id >= 0) {
    // A voice on the old samples would read past their end.
    for (Voice& v : voices_)
      if (v.clip == id) v.clip = -1;
    clips_[id].samples = std::move(samples);
    clips_[id].make = std::move(make);
  } else {
    clips_.push_back({name, std::move(samples), std::move(make)});
    id = static_cast<int>(clips_.size()) - 1;
  }
  Unlock();
  return id;
}

int AudioMixer::FindClip(const std::string& name) const {
  for (size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i].name == name) return static_cast<int>(i);
  return -1;
}

size_t AudioMixer::clipLength(int id) const {
  return id >= 0 && id < clipCount() ? clips_[id].samples.size() : 0;
}

int AudioMixer::Play(int clip, float volume, bool loop) {
  if (clip < 0 || clip >= clipCount()) return -1;
  if (clips_[clip].make && !playsIntoNothing()) {
    // Made outside the lock: the device's thread only reads other clips meanwhile.
    std::vector<float> made = clips_[clip].make();
    Lock();
    clips_[clip].samples = std::move(made);
    clips_[clip].make = nullptr;
    Unlock();
  }
  if (clips_[clip].samples.empty()) return -1;
  Lock();
  int pick = -1;
  for (int i = 0; i < kVoices && pick < 0; ++i)
    if (voices_[i].clip < 0) pick = i;
  if (pick < 0) {
    // Every voice busy: the oldest one-shot gives way (loops keep playing).
    uint64_t oldest = UINT64_MAX;
    for (int i = 0; i < kVoices; ++i)
      if (!voices_[i].loop && voices_[i].started < oldest) {
        oldest = voices_[i].started;
        pick = i;
      }
  }
  if (pick >= 0) voices_[pick] = Voice{clip, 0, volume, loop, ++playCount_};
  Unlock();
  return pick;
}

void AudioMixer::Stop(int voice) {
  if (voice < 0 || voice >= kVoices) return;
  Lock();
  voices_[voice].clip = -1;
  Unlock();
}

void AudioMixer::StopAll() {
  Lock();
  for (Voice& v : voices_) v.clip = -1;
  Unlock();
}

int AudioMixer::activeVoices() const {
  int n = 0;
  for (const Voice& v : voices_) n += v.clip >= 0;
  return n;
}

void AudioMixer::Mix(float* out, int frames) {
  std::fill(out, out + frames, 0.0f);
  const bool silent = muted_.load();
  for (Voice& v : voices_) {
    if (v.clip < 0) continue;
    const std::vector<float>& s = clips_[v.clip].samples;
    const float gain = v.volume * masterVolume;
    for (int i = 0; i < frames; ++i) {
      if (v.pos >= s.size()) {
        if (!v.loop) {
          v.clip = -1;
          break;
        }
        v.pos = 0;
      }
      if (!silent) out[i] += s[v.pos] * gain;
      ++v.pos;
    }
  }
  if (silent) return;
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void AudioMixer::Callback(void* self, uint8_t* stream, int len) {
  static_cast<AudioMixer*>(self)->Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

bool AudioMixer::OpenDevice(bool dummy) {
  if (device_) return true;
  auto tryOpen = [this](const char* driverName) -> bool {
    if (subsystem_) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      subsystem_ = false;
    }
    if (driverName) SDL_SetHint(SDL_HINT_AUDIODRIVER, driverName);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &AudioMixer::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) return false;
    const char* d = SDL_GetCurrentAudioDriver();
    driver_ = d ? d : "";
    SDL_PauseAudioDevice(device_, 0);
    return true;
  };
  // Without a window (headless runs, tests) no sound card is tried.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) dummy = true;
  if (!dummy && tryOpen(nullptr)) return true;
  if (tryOpen("dummy")) return true;
  Log::Warning(std::string("No audio device: ") + SDL_GetError());
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  return false;
}

void AudioMixer::CloseDevice() {
  if (device_) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
  driver_.clear();
}

}  // namespace eng
