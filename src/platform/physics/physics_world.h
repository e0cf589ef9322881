#pragma once
// The scene's physics: rigid bodies, solid contacts with restitution, trigger
// overlaps through a grid broad phase, contact callbacks, ray casts and overlap
// queries. Plugs into the frame as a SceneSystem (FixedStep).
//
// One step, in order:
//   1. shapes follow their transforms; bodies take their queued forces, gravity
//      and drag, and move;
//   2. dynamic bodies are pushed out of solid colliders (restitution, no friction);
//   3. trigger overlaps are found;
//   4. callbacks: every OnTriggerExit, then every OnTriggerEnter, then every
//      OnCollisionEnter, each list in ascending pair order (the two colliders'
//      instance ids, lower first); within a pair the lower id's side hears first
//      (for collisions, the body's side).
// Callbacks may create, enable, disable, deactivate or destroy anything.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "platform/physics/broad_phase.h"
#include "platform/physics/collider.h"

namespace eng {

class Rigidbody;
class CharacterController;
class GameObject;
class Component;

class PhysicsWorld : public SceneSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world of a scene (null when it has none).
  static PhysicsWorld* Of(const Scene* s);

  // World gravity, units/s². The game reads and writes it.
  Vec3 gravity{0, -9.81f, 0};
  // Approach speeds below this do not bounce, so resting bodies stay put.
  float bounceThreshold = 1.0f;
  // Contacts closer than this still count as touching (no new enter for a body
  // that merely rests).
  float contactOffset = 0.01f;

  float cellSize() const { return grid_.cellSize(); }
  void set_cellSize(float s) { grid_.set_cellSize(s); }

  void FixedStep(float dt) override;

  // First hit along the ray within maxDist on the layers in layerMask. Triggers
  // count only with hitTriggers. A ray starting inside a collider doesn't hit it.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask, RaycastHit& out,
               bool hitTriggers = false);
  // Colliders overlapping the sphere, in instance-id order; returns their number.
  int OverlapSphere(const Vec3& center, float radius, uint32_t layerMask, std::vector<Collider*>& out,
                    bool hitTriggers = false);

  // Registers colliders and bodies that were enabled before this world was added
  // to their scene. The first step does it by itself for the active scene.
  void AdoptExisting(Scene& scene);

  // Introspection for tests and tools.
  size_t colliderCount() const { return slots_.size(); }
  size_t bodyCount() const { return bodies_.size(); }
  size_t triggerContactCount() const { return episodes_.size(); }
  // Times the broad phase was laid out from scratch; other steps update it in place.
  uint64_t gridLayouts() const { return grid_.layouts(); }
  // Every pair the trigger pass would report right now (at least one trigger,
  // shapes overlapping, not parts of one body), found through the grid.
  void FindTriggerPairs(std::vector<std::pair<Collider*, Collider*>>& out);

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterController;

  static constexpr uint8_t kSlotTrigger = 1;  // mirrors isTrigger (the grid filters on it)
  static constexpr uint8_t kSlotDirty = 2;    // shape parameters changed

  // Registered colliders, one slot each, kept as parallel arrays so that a step
  // walks contiguous memory instead of chasing component objects.
  struct Slots {
    std::vector<Collider*> col;
    std::vector<Transform*> xf;
    std::vector<ShapeParams> params;  // local shape, refreshed when marked dirty
    std::vector<WorldShape> shape;
    std::vector<ShapePlacement> placed;  // lets a pure move skip the full build
    std::vector<Aabb> box;
    std::vector<uint64_t> version;  // transform version the shape was built from
    std::vector<uint64_t> epoch;    // kOwnerFound, or 0: find the owner again
    std::vector<uint64_t> hierarchy;  // Transform::hierarchyVersion() it was resolved at
    std::vector<const GameObject*> owner;  // body or controller object the shape belongs to
    std::vector<Rigidbody*> body;   // attached body
    std::vector<uint32_t> id;       // instance id
    std::vector<uint8_t> flags;
    std::vector<uint32_t> moved;    // the trigger pass that must test it again
    std::vector<uint64_t> listed;   // the grid update it is listed for
    size_t size() const { return col.size(); }
    void Push(Collider* c);
    void SwapRemove(size_t i);
  };

  struct Episode {
    uint64_t key;
    Collider* c[2];  // lower instance id first
    uint8_t sent;    // bit i: side i has heard its enter
    uint32_t seen;   // last step the pair was found overlapping
  };
  struct IndexSlot {
    uint64_t key;  // 0: empty (instance ids start at 1)
    int32_t idx;   // into episodes_
  };
  struct Pending {
    Episode ep;
    bool done;
  };
  struct Touch {
    uint64_t key;
    Collider* self;   // the dynamic body's shape
    Collider* other;  // the obstacle
    Vec3 point, normal, relVel;
  };

  void Register(Collider* c);
  // notify: send the exits of its episodes (false only when it is being deleted).
  void Unregister(Collider* c, bool notify);
  void Register(Rigidbody* b);
  void Unregister(Rigidbody* b);
  void TriggerFlipped(Collider* c);

  void Sync(int i);
  void NoteGridChange(int32_t i);
  void ResolveOwner(size_t i);
  void OwnersChangedUnder(const GameObject* go);
  void ApplyOwnerChanges();
  bool Dynamic(size_t i) const;
  static uint64_t PairKey(uint32_t a, uint32_t b) {
    return a < b ? (static_cast<uint64_t>(a) << 32) | b : (static_cast<uint64_t>(b) << 32) | a;
  }

  void Integrate(float dt);
  void ResolveBodies();
  void BuildGrid(float dt);
  void TriggerPass();
  void FindOverlaps();
  bool GatherAwakePairs();
  void DispatchTriggers();
  void DispatchCollisions();

  // Episode table: dense array plus an open-addressing index by key.
  int FindSlot(uint64_t key) const;
  int FindEpisode(uint64_t key) const;
  void InsertEpisode(const Episode& e);
  void RemoveEpisodeAt(int idx);
  void IndexErase(uint64_t key);
  void IndexRehash(size_t cap);

  // Ends every episode of c now: exits to the sides that heard the enter.
  void EndEpisodes(Collider* c);
  void ForgetTouches(Collider* c);
  void SendTrigger(Collider* self, Collider* other, bool enter);
  void SendCollision(Collider* self, const Collision& c);
  template <class F>
  void ForEachReceiver(Collider* self, F&& f);

  uint32_t MoveController(CharacterController* cc, const Vec3& motion);

  Slots slots_;
  std::vector<Rigidbody*> bodies_;
  // The bodies a step visits (Rigidbody::ListForStep), put in bodies_'s order
  // by the step; most bodies are kinematic goods with nothing queued.
  std::vector<Rigidbody*> stepBodies_;
  void ListForStep(Rigidbody* b);
  std::unordered_map<const GameObject*, Rigidbody*> bodyOf_;
  // Nodes of bodies that left, kept: products join and leave all through play.
  std::vector<std::unordered_map<const GameObject*, Rigidbody*>::node_type> spareBodyNodes_;
  std::unordered_map<const GameObject*, CharacterController*> controllerOf_;
  // A slot's owner is found again after a re-parent, or a body or controller
  // coming or going at or above it (OwnersChangedUnder).
  static constexpr uint64_t kOwnerFound = 1;
  static constexpr size_t kMaxOwnerChanges = 16;
  std::vector<const Transform*> ownersChanged_;  // objects whose body or controller came or went
  bool ownersAll_ = false;                       // too many of them: every shape looks again
  bool ownersPending_ = false;

  GridBroadPhase grid_;
  std::vector<Aabb> gridBoxes_;    // the slots' boxes, with room for moving bodies
  const Aabb* gridBox_ = nullptr;  // what the grid was built from
  std::vector<int32_t> dynSlots_;  // slots riding dynamic bodies, this step
  // What the grid has not seen yet: slots whose box or trigger flag changed, and
  // those it was last given grown boxes for. gridAll_: slots came, went or were
  // reordered, so it compares them all.
  std::vector<int32_t> gridChanged_;
  std::vector<int32_t> grownSlots_;
  bool gridAll_ = true;
  uint64_t gridUpdates_ = 1;  // grid updates so far, plus one

  std::vector<Episode> episodes_;
  std::vector<IndexSlot> index_;
  uint32_t stamp_ = 0;
  std::vector<Pending> exits_, enters_;
  bool dispatching_ = false;

  std::vector<Touch> touchNow_;
  std::vector<uint64_t> touchPrev_;
  std::vector<Touch> newTouches_;

  std::vector<Episode> endScratch_;   // episodes being ended (stack-like: calls nest)
  std::vector<Ref<Component>> recv_;  // receivers of one callback (stack-like)
  std::vector<int32_t> candidates_;   // body contacts and controller moves
  std::vector<std::pair<int32_t, int32_t>> gridPairs_;  // trigger pass: the grid's pairs, this step
  std::vector<int32_t> awake_;     // slots changed since the last trigger pass
  bool adopted_ = false;
};

}  // namespace eng
