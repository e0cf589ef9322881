#include "ui/game_sound.h"

#include <cmath>
#include <cstdint>

#include "core/game_message_process.h"
#include "data/user_data_manager.h"
#include "platform/audio/audio_mixer.h"
#include "platform/time/time.h"

namespace farm {

namespace {

constexpr float kRate = static_cast<float>(eng::AudioMixer::kRate);
constexpr float kTwoPi = 6.2831853f;

std::vector<float> Silence(float seconds) { return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.0f); }

// A sine note with a fast attack and an exponential decay, added at `at`.
void Note(std::vector<float>& out, float at, float freq, float seconds, float gain, float decay, float harmonic = 0.3f) {
  size_t start = static_cast<size_t>(at * kRate);
  size_t n = static_cast<size_t>(seconds * kRate);
  if (out.size() < start + n) out.resize(start + n, 0.0f);
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float env = std::min(1.0f, t * 400.0f) * std::exp(-t * decay);
    float s = std::sin(kTwoPi * freq * t) + harmonic * std::sin(kTwoPi * 2 * freq * t);
    out[start + i] += gain * env * s;
  }
}

// A frequency sweep (pops and thuds).
void Sweep(std::vector<float>& out, float f0, float f1, float seconds, float gain, float decay) {
  size_t n = static_cast<size_t>(seconds * kRate);
  out.resize(std::max(out.size(), n), 0.0f);
  float phase = 0;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kRate;
    float f = f0 + (f1 - f0) * (t / seconds);
    phase += kTwoPi * f / kRate;
    float env = std::min(1.0f, t * 800.0f) * std::exp(-t * decay);
    out[i] += gain * env * std::sin(phase);
  }
}

// Deterministic noise, so every start makes the same samples.
struct Noise {
  uint32_t s = 0x12345678u;
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

std::vector<float> Ambience() {
  // Four seconds of soft wind (low-passed noise, slow swell) with bird chirps.
  const float seconds = 4;
  std::vector<float> out = Silence(seconds);
  Noise noise;
  float lp = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    lp += 0.02f * (noise.Next() - lp);
    float swell = 0.6f + 0.4f * std::sin(kTwoPi * t / seconds);
    out[i] = lp * 0.9f * swell;
  }
  // The loop's two ends fade through silence, so the join never clicks.
  const size_t fade = static_cast<size_t>(0.05f * kRate);
  for (size_t i = 0; i < fade; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(fade);
    out[i] *= k;
    out[out.size() - 1 - i] *= k;
  }
  for (float at : {1.1f, 1.25f, 2.9f}) {
    std::vector<float> chirp;
    Sweep(chirp, 2600, 3400, 0.09f, 0.05f, 30);
    size_t s = static_cast<size_t>(at * kRate);
    for (size_t i = 0; i < chirp.size() && s + i < out.size(); ++i) out[s + i] += chirp[i];
  }
  return out;
}

}  // namespace

const char* GameSound::ClipName(SoundEffect effect) {
  switch (effect) {
    case SoundEffect::Coin: return "sfx.coin";
    case SoundEffect::PayTick: return "sfx.pay_tick";
    case SoundEffect::Unlock: return "sfx.unlock";
    case SoundEffect::LevelUp: return "sfx.level_up";
    case SoundEffect::Bell: return "sfx.bell";
    case SoundEffect::Pop: return "sfx.pop";
    case SoundEffect::Thud: return "sfx.thud";
    case SoundEffect::Click: return "sfx.click";
    case SoundEffect::Ambience: return "sfx.ambience";
    case SoundEffect::Count: break;
  }
  return "";
}

std::vector<float> GameSound::Synthesise(SoundEffect effect) {
  std::vector<float> out;
  switch (effect) {
    case SoundEffect::Coin:  // two bright steps up
      Note(out, 0.0f, 1318.5f, 0.08f, 0.35f, 20);
      Note(out, 0.06f, 1975.5f, 0.25f, 0.35f, 14);
      break;
    case SoundEffect::PayTick:
      Note(out, 0.0f, 2093.0f, 0.04f, 0.18f, 90, 0.1f);
      break;
    case SoundEffect::Unlock:  // C E G C, the last one held
      Note(out, 0.00f, 523.3f, 0.3f, 0.3f, 8);
      Note(out, 0.12f, 659.3f, 0.3f, 0.3f, 8);
      Note(out, 0.24f, 784.0f, 0.3f, 0.3f, 8);
      Note(out, 0.36f, 1046.5f, 0.8f, 0.35f, 4);
      break;
    case SoundEffect::LevelUp:  // a quick rising run
      for (int i = 0; i < 6; ++i) Note(out, 0.06f * i, 440.0f * std::pow(2.0f, i * 2 / 12.0f), 0.35f, 0.22f, 10);
      Note(out, 0.36f, 880.0f, 0.7f, 0.3f, 4);
      break;
    case SoundEffect::Bell:  // inharmonic partials ring like metal
      Note(out, 0.0f, 1200.0f, 1.4f, 0.3f, 3, 0);
      Note(out, 0.0f, 1200.0f * 2.76f, 0.8f, 0.12f, 6, 0);
      Note(out, 0.0f, 1200.0f * 5.4f, 0.4f, 0.06f, 10, 0);
      break;
    case SoundEffect::Pop:
      Sweep(out, 300, 900, 0.07f, 0.4f, 40);
      break;
    case SoundEffect::Thud: {
      Sweep(out, 140, 45, 0.18f, 0.6f, 25);
      Noise noise;
      for (size_t i = 0; i < out.size() && i < 600; ++i) out[i] += 0.15f * noise.Next() * (1.0f - i / 600.0f);
      break;
    }
    case SoundEffect::Click:
      Note(out, 0.0f, 1800.0f, 0.025f, 0.25f, 160, 0);
      break;
    case SoundEffect::Ambience:
      out = Ambience();
      break;
    case SoundEffect::Count:
      break;
  }
  return out;
}

void GameSound::Awake() {
  SceneSingleton<GameSound>::Awake();
  if (m_Instance != this) return;
  eng::AudioMixer& mixer = eng::AudioMixer::Main();
  for (int i = 0; i < static_cast<int>(SoundEffect::Count); ++i) {
    auto e = static_cast<SoundEffect>(i);
    // Made on first play: a headless run, heard by no one, makes none.
    if (mixer.FindClip(ClipName(e)) < 0) mixer.AddClip(ClipName(e), [e] { return Synthesise(e); });
  }
  eng::Ref<GameSound> self(this);
  listener_ = GameMessageProcess::instance()->AddListener(
      [self](const GameMessage& m) {
        GameSound* s = self.get();
        if (!s) return;
        if (m.messageID == MessageDefine::UpgradePlayerLv) s->Play(SoundEffect::LevelUp);
        if (m.messageID == MessageDefine::SetFacilityState && m.param2 == 1) s->Play(SoundEffect::Unlock);
      },
      this);
}

void GameSound::OnDestroy() {
  if (auto* bus = GameMessageProcess::Find(); bus && listener_) bus->RemoveListener(listener_);
  listener_ = 0;
  eng::AudioMixer::Main().Stop(ambienceVoice_);
  ambienceVoice_ = -1;
  ambienceStarted_ = false;
  SceneSingleton<GameSound>::OnDestroy();
}

void GameSound::Play(SoundEffect effect) {
  if (effect == SoundEffect::Count) return;
  if (effect == SoundEffect::PayTick) {
    double now = eng::Time::time;
    if (lastTick_ >= 0 && now - lastTick_ < 0.07 && now >= lastTick_) return;
    lastTick_ = now;
  }
  ++played_[static_cast<int>(effect)];
  eng::AudioMixer::Main().Play(ClipName(effect), effect == SoundEffect::Ambience ? 0.5f : 1.0f,
                               effect == SoundEffect::Ambience);
}

void GameSound::ApplyStored() {
  UserDataManager* udm = UserDataManager::Find();
  SetMuted(udm && udm->GetSoundState() != 0);
  // Once: into the dummy driver the loop gets no voice, and must not count again.
  if (!ambienceStarted_) {
    ambienceStarted_ = true;
    ambienceVoice_ = eng::AudioMixer::Main().Play(ClipName(SoundEffect::Ambience), 0.5f, true);
    ++played_[static_cast<int>(SoundEffect::Ambience)];
  }
}

void GameSound::SetMuted(bool muted) { eng::AudioMixer::Main().SetMuted(muted); }

bool GameSound::muted() const { return eng::AudioMixer::Main().muted(); }

int GameSound::playedCount(SoundEffect effect) const {
  return effect == SoundEffect::Count ? 0 : played_[static_cast<int>(effect)];
}

}  // namespace farm
