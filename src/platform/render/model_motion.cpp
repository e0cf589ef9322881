#include "platform/render/model_motion.h"

#include <cctype>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <string>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"

namespace eng {

namespace {

constexpr float kTau = 6.28318530717958647692f;

bool Has(const std::string& lower, const char* word) { return lower.find(word) != std::string::npos; }

}  // namespace

ModelMotion::Kind ModelMotion::KindOf(const char* stateName) {
  std::string s = stateName ? stateName : "";
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (s.empty()) return Kind::None;
  // Order matters: "Run_Pickup" is still a run, "Stand_Pickup" an idle.
  if (Has(s, "walk") || Has(s, "run") || Has(s, "move")) return Kind::Bob;
  if (Has(s, "attack")) return Kind::Lunge;
  if (Has(s, "eat") || Has(s, "cook") || Has(s, "fertilizer")) return Kind::Nod;
  if (Has(s, "lay") && !Has(s, "play")) return Kind::Squash;
  if (Has(s, "produce")) return Kind::Squash;
  if (Has(s, "fear") || Has(s, "stun") || Has(s, "hit")) return Kind::Shake;
  if (Has(s, "die")) return Kind::Tip;
  if (Has(s, "dance") || Has(s, "play") || Has(s, "intro") || Has(s, "sell")) return Kind::Hop;
  if (Has(s, "idle") || Has(s, "stand") || Has(s, "wait")) return Kind::Breathe;
  return Kind::None;
}

Mat4 ModelMotion::Pose(Kind k, float phase, float a) {
  const Mat4 I(1.0f);
  float w = phase * kTau;
  switch (k) {
    case Kind::Bob: {
      float up = std::fabs(std::sin(w * 2.0f)) * 0.08f * a;
      return glm::translate(I, Vec3(0, up, 0)) * glm::mat4_cast(math::AngleAxis(5.0f, Vec3(1, 0, 0)));
    }
    case Kind::Nod: return glm::mat4_cast(math::AngleAxis(14.0f * (0.5f - 0.5f * std::cos(w * 2.0f)), Vec3(1, 0, 0)));
    case Kind::Squash: {
      float q = std::sin(w * 0.5f);  // one squeeze per loop
      return glm::scale(I, Vec3(1 + 0.1f * q * a, 1 - 0.18f * q * a, 1 + 0.1f * q * a));
    }
    case Kind::Shake:
      return glm::translate(I, Vec3(std::sin(w * 8.0f) * 0.04f * a, 0, 0)) *
             glm::mat4_cast(math::AngleAxis(std::sin(w * 6.0f) * 7.0f, Vec3(0, 1, 0)));
    case Kind::Lunge: return glm::translate(I, Vec3(0, 0, std::sin(w * 0.5f) * 0.25f * a));
    case Kind::Tip: return glm::mat4_cast(math::AngleAxis(90.0f * math::Clamp01(phase), Vec3(0, 0, 1)));
    case Kind::Hop: {
      float up = std::fabs(std::sin(w)) * 0.25f * a;
      return glm::translate(I, Vec3(0, up, 0)) * glm::mat4_cast(math::AngleAxis(std::sin(w) * 10.0f, Vec3(0, 1, 0)));
    }
    case Kind::Breathe: return glm::scale(I, Vec3(1, 1 + 0.025f * std::sin(w) * a, 1));
    default: return I;
  }
}

Animator* ModelMotion::FindAnimator() {
  // Looked up once: the animator stays with its model.
  if (Animator* a = animator_.get()) return a;
  Animator* a = GetComponent<Animator>();
  if (!a) a = gameObject()->GetComponentInChildren<Animator>(true);
  animator_ = a;
  return a;
}

void ModelMotion::ClearParts() {
  for (auto& r : parts_)
    if (r) r->ClearMotion();
  assigned_ = 0;
}

bool ModelMotion::Assigned(bool on) const {
  return assigned_ == RenderSystem::motionAssignments() && assignedOn_ == on;
}

void ModelMotion::Refresh() {
  ClearParts();
  parts_.clear();
  gameObject()->ForEachComponentInChildren<MeshRenderer>([this](MeshRenderer* r) { parts_.push_back(Ref<MeshRenderer>(r)); },
                                                         true);
  haveSerial_ = false;
}

void ModelMotion::Start() { Refresh(); }

void ModelMotion::LateUpdate() {
  // Motion is only ever seen in a picture.
  if (!RenderSystem::drawingThisFrame()) return;
  // Nor far out of view: the parts keep their last motion until it comes back.
  if (!RenderSystem::InMainView(transform()->position(), kViewMargin)) return;
  Animator* anim = FindAnimator();
  if (!anim || !anim->isActiveAndEnabled()) {
    if (kind_ != Kind::None) OnDisable();
    return;
  }
  if (!haveSerial_ || anim->stateSerial() != serial_) {
    serial_ = anim->stateSerial();
    haveSerial_ = true;
    kind_ = KindOf(anim->CurrentState().c_str());
  }
  if (kind_ == Kind::None) {
    if (!Assigned(false)) {
      ClearParts();
      assigned_ = RenderSystem::motionAssignments();
      assignedOn_ = false;
    }
    return;
  }
  float n = anim->NormalizedTime();
  float phase = anim->CurrentStateLoops() ? n - std::floor(n) : math::Clamp01(n);
  // The motion lives in the root's frame: C = root * pose * root^-1 in world space.
  const Mat4& root = transform()->localToWorldMatrix();
  if (entry_ < 0) entry_ = RenderSystem::NewMotion();
  RenderSystem::SetMotion(entry_, root * Pose(kind_, phase, amplitude) * glm::affineInverse(root));
  // A part a nested model shares goes to whichever moves it last, as before;
  // while no renderer anywhere changed entry, the parts are still on this one.
  if (!Assigned(true)) {
    for (auto& r : parts_)
      if (r) r->set_motion(entry_);
    assigned_ = RenderSystem::motionAssignments();
    assignedOn_ = true;
  }
}

void ModelMotion::OnDisable() {
  ClearParts();
  kind_ = Kind::None;
  haveSerial_ = false;
}

void ModelMotion::OnDestroy() {
  // Off the parts first: the entry goes to the next model that asks.
  ClearParts();
  RenderSystem::FreeMotion(entry_);
  entry_ = -1;
}

}  // namespace eng
