#include "platform/fx/particle_effect.h"

#include <cmath>

#include "platform/render/render_system.h"
#include "platform/time/time.h"

namespace eng {

namespace {

uint64_t Mix(uint64_t x) {  // splitmix64 finaliser
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

float Unit(uint64_t h) { return static_cast<float>(h >> 40) / static_cast<float>(1u << 24); }  // [0, 1)

}  // namespace

void ParticleEffect::Play() {
  playing_ = true;
  elapsed_ = 0;
  ++playCount_;
}

void ParticleEffect::Stop() {
  playing_ = false;
  elapsed_ = 0;
}

void ParticleEffect::OnEnable() {
  RenderSystem::Register(this);
  if (playOnAwake) Play();
}

void ParticleEffect::OnDisable() {
  Stop();
  RenderSystem::Unregister(this);
}

void ParticleEffect::Update() {
  if (!playing_) return;
  elapsed_ += Time::deltaTime;
  if (elapsed_ < duration) return;
  if (loop && duration > 0) {
    elapsed_ = std::fmod(elapsed_, static_cast<double>(duration));
    ++playCount_;  // a new cycle scatters anew
  } else {
    Stop();
  }
}

Vec3 ParticleEffect::ParticleOffset(int i) const {
  const uint64_t h0 = Mix((static_cast<uint64_t>(seed) << 32) ^ playCount_);
  const uint64_t h1 = Mix(h0 ^ static_cast<uint64_t>(static_cast<uint32_t>(i)));
  const uint64_t h2 = Mix(h1);
  // A direction on the upper half sphere, spread evenly, and a speed of 50-100 %.
  const float yaw = Unit(h1) * 6.2831853f;
  const float up = Unit(h2);
  const float flat = std::sqrt(1.0f - up * up);
  const Vec3 dir(flat * std::cos(yaw), up, flat * std::sin(yaw));
  const float v = speed * (0.5f + 0.5f * Unit(Mix(h2)));
  const float t = static_cast<float>(elapsed_);
  return dir * (v * t) - Vec3(0, 0.5f * gravity * t * t, 0);
}

float ParticleEffect::ParticleSize() const {
  if (!playing_ || !(duration > 0)) return 0.0f;
  return size * (1.0f - math::Clamp01(static_cast<float>(elapsed_) / duration));
}

}  // namespace eng
