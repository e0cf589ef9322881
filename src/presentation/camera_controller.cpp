#include "presentation/camera_controller.h"

namespace farm {

void CameraController::Awake() { SceneSingleton<CameraController>::Awake(); }
void CameraController::LateUpdate() {}
void CameraController::SetInitPos() {}
bool CameraController::SetZoom(bool) { return false; }
void CameraController::FocusTarget(eng::GameObject*, float, Action arrive, Action finish) {
  if (arrive) arrive();
  if (finish) finish();
}
void CameraController::SetCameraTest(int mode) { selectMode = mode; }
eng::Camera* CameraController::GetCamera() const { return nullptr; }
float CameraController::GetYaw() const { return 0; }
eng::GameObject* CameraController::FollowTarget() { return target.get(); }

}  // namespace farm
