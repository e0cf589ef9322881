/*
 * Moves an object along a corner path by writing its transform once per Update. Plan fills the
 * corners and the tail lengths, and Update spends each frame's travel on them, replanning first if
 * the transform was moved from outside or the mesh version changed. lastWritten_ ties the two
 * together: every position the agent sets must also be stored there, or the next Update takes it
 * for an outside move. A path stays set after arrival, until it is reset or a replan fails.
 */
#include "platform/nav/nav_agent.h"

#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/time/time.h"

namespace eng {

namespace {
enum WarnBits : uint32_t {
  kWarnInactive = 1u << 0,
  kWarnNoMesh = 1u << 1,
  kWarnNoPath = 1u << 2,
  kWarnOffMesh = 1u << 3,
};
// A transform further than this from where the agent left it was moved by
// someone else: the path is re-planned from the new spot.
constexpr float kMovedEpsilon = 1e-3f;
}  // namespace

// Each bit silences its own kind of warning for good, since ResetPath leaves warned_ alone; a
// condition that recurs every frame logs one line.
void NavAgent::WarnOnce(uint32_t bit, const char* what) {
  if (warned_ & bit) return;
  warned_ |= bit;
  Log::Warning(std::string("NavAgent on '") + (gameObject() ? gameObject()->name() : std::string()) + "': " + what);
}

NavMeshSystem* NavAgent::System() {
  // Systems live as long as the scene, so the first one found stays valid.
  if (!system_ && scene()) system_ = scene()->GetSystem<NavMeshSystem>();
  return system_;
}

const NavMesh* NavAgent::Mesh() {
  NavMeshSystem* s = System();
  return s ? s->mesh() : nullptr;
}

void NavAgent::Awake() {
  corners_.reserve(NavMesh::kMaxCorners);
  tail_.reserve(NavMesh::kMaxCorners);
}

void NavAgent::OnEnable() {
  // Picks up from wherever scripted moves left the object.
  if (const NavMesh* m = Mesh()) {
    Vec3 p;
    if (m->FindNearestPoint(transform()->position(), p)) {
      transform()->setPosition(p);
    } else {
      WarnOnce(kWarnOffMesh, "no navigation mesh near the object; it stays where it is");
    }
  }
  // Read back after the snap, so the jump to the mesh does not count as an outside move.
  lastWritten_ = transform()->position();
}

void NavAgent::OnDisable() {
  ResetPath();
}

void NavAgent::ResetPath() {
  corners_.clear();
  tail_.clear();
  next_ = 0;
  hasPath_ = false;
  status_ = NavPathStatus::Invalid;
  velocity_ = Vec3(0);
  currentSpeed_ = 0;
}

// Any status but Invalid is walked as long as there are corners. On failure the old path is gone
// as well, so Update idles until the next successful SetDestination.
bool NavAgent::Plan(const Vec3& from) {
  const NavMesh* m = Mesh();
  NavMeshSystem* s = System();
  meshVersion_ = s ? s->version() : 0;
  if (m) {
    status_ = m->FindPath(from, destination_, corners_);
  } else {
    WarnOnce(kWarnNoMesh, "the scene has no navigation mesh; walking straight");
    corners_.clear();
    corners_.push_back(from);
    corners_.push_back(destination_);
    status_ = NavPathStatus::Complete;
  }
  if (status_ == NavPathStatus::Invalid || corners_.empty()) {
    WarnOnce(kWarnNoPath, "no path to the destination (start or goal is off the mesh)");
    ResetPath();
    return false;
  }
  tail_.resize(corners_.size());
  tail_.back() = 0;
  // Runs backwards from the last corner, whose tail is 0. Corners at 0, 3 and 7 on a line give
  // tails 7, 4, 0; with a single corner the body never runs.
  for (size_t i = corners_.size() - 1; i-- > 0;) tail_[i] = tail_[i + 1] + math::Distance(corners_[i], corners_[i + 1]);
  next_ = 0;
  hasPath_ = true;
  // The first corner may differ from `from`, so the gap between them counts as distance to walk.
  remaining_ = math::Distance(from, corners_[0]) + tail_[0];
  // Needed for a stopped agent: Update returns before its own write, and without this line a moved
  // object would be replanned every frame.
  lastWritten_ = from;
  return true;
}

bool NavAgent::SetDestination(const Vec3& target) {
  if (!isActiveAndEnabled()) {
    WarnOnce(kWarnInactive, "SetDestination on an agent that is switched off is ignored");
    return false;
  }
  destination_ = target;
  return Plan(transform()->position());
}

// Without a mesh `pos` is used as given. On failure both the transform and the current path stay
// as they were.
bool NavAgent::Warp(const Vec3& pos) {
  Vec3 p = pos;
  bool ok = true;
  if (const NavMesh* m = Mesh()) ok = m->FindNearestPoint(pos, p);
  if (!ok) {
    WarnOnce(kWarnOffMesh, "Warp target has no navigation mesh nearby");
    return false;
  }
  ResetPath();
  transform()->setPosition(p);
  lastWritten_ = p;
  return true;
}

float NavAgent::remainingDistance() const { return hasPath_ ? remaining_ : INFINITY; }

bool NavAgent::HasArrived(float tolerance) const {
  return hasPath_ && remaining_ <= std::max(stoppingDistance, tolerance);
}

bool NavAgent::isOnNavMesh() const {
  // A const method cannot fill the cache as System() does, so it looks the system up without
  // storing it.
  const NavMeshSystem* s = system_ ? system_ : (scene() ? scene()->GetSystem<NavMeshSystem>() : nullptr);
  const NavMesh* m = s ? s->mesh() : nullptr;
  return m && m->IsOnMesh(transform()->position());
}

void NavAgent::Update() {
  if (!hasPath_) return;
  Vec3 pos = transform()->position();
  NavMeshSystem* s = System();
  const bool moved = math::Distance(pos, lastWritten_) > kMovedEpsilon;
  if (moved || (s && s->version() != meshVersion_)) {
    if (!Plan(pos)) return;
  }
  const float dt = Time::deltaTime;
  if (isStopped || dt <= 0) {
    velocity_ = Vec3(0);
    currentSpeed_ = 0;
    return;
  }
  const float toStop = remaining_ - stoppingDistance;
  if (toStop <= 0) {
    velocity_ = Vec3(0);
    currentSpeed_ = 0;
    return;
  }
  float sp = speed;
  if (acceleration > 0) {
    // Speed up towards `speed`, and brake so the agent halts at the stop point.
    currentSpeed_ = std::min(currentSpeed_ + acceleration * dt, speed);
    // Braking cap from v² = 2·a·s: with acceleration 2 and 4 units left, the speed may be at most
    // 4.
    currentSpeed_ = std::min(currentSpeed_, std::sqrt(2.0f * acceleration * toStop));
    sp = currentSpeed_;
  }
  // Clamping to toStop prevents overshooting: 3.5 units/s over 0.1 s would be 0.35, but with 0.2
  // left the agent moves 0.2.
  float travel = std::min(sp * dt, toStop);
  const Vec3 start = pos;
  while (travel > 0 && next_ < corners_.size()) {
    const Vec3& c = corners_[next_];
    const float d = math::Distance(pos, c);
    // One frame can pass several corners: with travel 5 and the next corner 3 away, 2 units go
    // into the following leg. A corner at distance 0 is consumed here, so the division below never
    // sees d = 0.
    if (d <= travel) {
      pos = c;
      travel -= d;
      ++next_;
    } else {
      pos += (c - pos) * (travel / d);
      travel = 0;
    }
  }
  remaining_ = next_ < corners_.size() ? math::Distance(pos, corners_[next_]) + tail_[next_] : 0.0f;
  velocity_ = (pos - start) / dt;
  if (updateRotation) {
    const Vec3 flat(velocity_.x, 0, velocity_.z);
    // Only horizontal movement gives a heading; a vertical or nearly zero step keeps the current
    // rotation.
    if (glm::dot(flat, flat) > 1e-12f) {
      Quat r = math::RotateTowards(transform()->rotation(), math::YawRotation(flat), angularSpeed * dt);
      transform()->setRotation(r);
    }
  }
  transform()->setPosition(pos);
  lastWritten_ = pos;
}

}  // namespace eng
