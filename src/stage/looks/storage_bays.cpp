#include "stage/looks/storage_bays.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "stage/looks/sign_text.h"
#include "stage/stage_object_contact.h"
#include "stage/storage_factory_level.h"

namespace farm {
namespace looks {

namespace {

using eng::GameObject;
using eng::MeshShape;
using eng::Vec3;

constexpr unsigned kPad = 0xf7f1e3, kGauge = 0xffb82e, kGaugeBack = 0xb9ae96, kBoard = 0xfffaf0, kText = 0x4a3420;
constexpr unsigned kPallet = 0xb9834b, kSlat = 0x9c6b3c;

GameObject* Child(GameObject& parent, const char* name, const Vec3& pos = Vec3(0)) {
  GameObject* go = parent.scene()->Create(name, &parent);
  go->transform()->setLocalPosition(pos);
  return go;
}

eng::MeshRenderer* Piece(GameObject& parent, const char* name, const MeshShape& shape, unsigned rgb, const Vec3& pos,
                         float alpha = 1) {
  GameObject* go = Child(parent, name, pos);
  auto* r = go->AddComponent<eng::MeshRenderer>(shape, eng::Color::Hex(rgb, alpha));
  return r;
}

SignText* Label(GameObject& go, float size, unsigned rgb) {
  SignText* t = go.AddComponent<SignText>();
  t->fontSize = size;
  t->color = eng::Color::Hex(rgb);
  return t;
}

}  // namespace

std::vector<StorageFactoryLevel*> BuildFactoryStorageBays(GameObject& storage, int bays) {
  std::vector<StorageFactoryLevel*> out;
  GameObject* row = Child(storage, "Bays");
  for (int i = 0; i < bays; ++i) {
    GameObject* bay = Child(*row, ("Bay" + std::to_string(i + 1)).c_str(), Vec3(2.0f * static_cast<float>(i), 0, 0));
    auto* level = bay->AddComponent<StorageFactoryLevel>();
    GameObject* hidden = Child(*bay, "Hidden");
    GameObject* wait = Child(*bay, "Wait");
    GameObject* work = Child(*bay, "Working");

    // In use: a low pallet the pile sits on.
    Piece(*work, "Pallet", MeshShape::Box(Vec3(1.6f, 0.12f, 1.6f)), kPallet, Vec3(0, 0.06f, 0));
    for (int s = 0; s < 3; ++s)
      Piece(*work, "Slat", MeshShape::Box(Vec3(1.6f, 0.04f, 0.22f)), kSlat,
            Vec3(0, 0.14f, -0.55f + 0.55f * static_cast<float>(s)));
    GameObject* stack = Child(*work, "Stack", Vec3(0, 0.2f, 0.25f));
    level->stackBase = stack;

    // Buyable: where it will stand, a pad in front and a price board.
    Piece(*wait, "Plot", MeshShape::Plane(1.6f, 1.6f), 0xffffff, Vec3(0, 0.015f, 0), 0.35f)->set_castShadows(false);
    GameObject* signGo = Child(*wait, "Sign", Vec3(0, 0, -1.6f));
    auto* sign = signGo->AddComponent<StorageLevelUnlock>();
    GameObject* pad = Child(*signGo, "Pad");
    Piece(*pad, "Disc", MeshShape::Cylinder(0.7f, 0.05f), kPad, Vec3(0, 0.025f, 0))->set_castShadows(false);
    Piece(*pad, "RingBack", MeshShape::Ring(0.45f, 0.62f), kGaugeBack, Vec3(0, 0.055f, 0))->set_castShadows(false);
    eng::MeshRenderer* ring = Piece(*pad, "Gauge", MeshShape::Ring(0.45f, 0.62f), kGauge, Vec3(0, 0.06f, 0));
    ring->set_castShadows(false);
    auto* zone = pad->AddComponent<eng::BoxCollider>();
    zone->set_isTrigger(true);
    zone->set_center(Vec3(0, 1, 0));
    zone->set_size(Vec3(1.2f, 2, 1.2f));
    auto* contact = pad->AddComponent<StageObjectContact>();
    contact->circleGauge = ring;
    sign->contact = contact;
    GameObject* board = Child(*signGo, "Board", Vec3(0, 1.4f, 0.75f));
    Piece(*board, "Face", MeshShape::Box(Vec3(1.3f, 0.6f, 0.08f)), kBoard, Vec3(0));
    GameObject* price = Child(*board, "PricePanel", Vec3(0, 0, -0.06f));
    sign->unlockPriceInfo = price;
    sign->textPriceLabel = Label(*price, 34, kText);
    GameObject* lv = Child(*board, "LvPanel", Vec3(0, 0, -0.06f));
    sign->lockLvInfo = lv;
    sign->textLvLabel = Label(*lv, 32, 0x5a5f6a);

    level->lockState = hidden;
    level->unlockWaitState = wait;
    level->unlockState = work;
    level->unlockInfo = sign;
    out.push_back(level);
  }
  return out;
}

}  // namespace looks
}  // namespace farm
