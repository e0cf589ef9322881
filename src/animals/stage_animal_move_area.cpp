#include "animals/stage_animal_move_area.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/random/random.h"

namespace farm {

eng::Vec3 StageAnimalMoveArea::Center() const {
  const eng::GameObject* c = cube.get();
  return c ? c->transform()->position() : transform()->position();
}

eng::Vec3 StageAnimalMoveArea::Extent() const {
  const eng::GameObject* c = cube.get();
  return c ? c->transform()->localScale() : eng::Vec3(1);
}

eng::Vec3 StageAnimalMoveArea::GetRandomPos() const {
  const eng::Vec3 c = Center(), s = Extent();
  const float u = eng::Random::Range(-s.x * 0.5f, s.x * 0.5f);
  const float v = eng::Random::Range(-s.z * 0.5f, s.z * 0.5f);
  return eng::Vec3(c.x + u, c.y, c.z + v);
}

eng::Vec3 StageAnimalMoveArea::GetMoveDir(const eng::Vec3&) const { return GetRandomPos(); }

bool StageAnimalMoveArea::CheckAreaIn(const eng::Vec3& pos, float percent) const {
  const eng::Vec3 c = Center(), s = Extent();
  const float k = percent / 100.0f;
  return std::fabs(pos.x - c.x) <= s.x * 0.5f * k && std::fabs(pos.z - c.z) <= s.z * 0.5f * k;
}

}  // namespace farm
