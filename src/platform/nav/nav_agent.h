#pragma once
// Walks its object along the scene's navigation mesh to a destination.
//
// Paths are computed at once inside SetDestination (pathPending is always
// false afterwards). The agent moves in its own Update, with the scaled frame
// time. While disabled (or its object hidden) it never touches the transform,
// so scripted moves can take over; enabling it again puts the object on the
// nearest mesh point. Without a mesh in the scene the agent walks straight.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/nav/nav_mesh.h"

namespace eng {

class NavMeshSystem;

class NavAgent : public Component {
 public:
  float speed = 3.5f;           // units per second
  float angularSpeed = 120.0f;  // degrees per second, turning to face the movement
  float acceleration = 0.0f;    // units/s^2; 0 = full speed at once and a dead stop
  float stoppingDistance = 0.0f;
  bool updateRotation = true;
  bool isStopped = false;       // holds still but keeps the path

  // False (and logged once) when the agent is off, or no path exists.
  bool SetDestination(const Vec3& target);
  void ResetPath();
  // Teleports to the mesh point nearest `pos` and drops the path.
  bool Warp(const Vec3& pos);

  bool hasPath() const { return hasPath_; }
  bool pathPending() const { return false; }
  NavPathStatus pathStatus() const { return status_; }
  // Along the path; +infinity when there is no path, so arrival tests never
  // pass by accident.
  float remainingDistance() const;
  // Has a path and is within max(stoppingDistance, tolerance) of its end.
  bool HasArrived(float tolerance = 0.2f) const;
  const Vec3& destination() const { return destination_; }
  const Vec3& velocity() const { return velocity_; }
  // Path corners, the first being where the path started.
  const std::vector<Vec3>& corners() const { return corners_; }
  bool isOnNavMesh() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  NavMeshSystem* System();
  const NavMesh* Mesh();
  bool Plan(const Vec3& from);
  void WarnOnce(uint32_t bit, const char* what);

  std::vector<Vec3> corners_;
  std::vector<float> tail_;  // path length from corner i to the end
  size_t next_ = 0;          // corner being walked to
  Vec3 destination_{0};
  Vec3 velocity_{0};
  Vec3 lastWritten_{0};
  float remaining_ = 0;
  float currentSpeed_ = 0;
  NavPathStatus status_ = NavPathStatus::Invalid;
  NavMeshSystem* system_ = nullptr;
  uint32_t meshVersion_ = 0;
  uint32_t warned_ = 0;
  bool hasPath_ = false;
};

}  // namespace eng
