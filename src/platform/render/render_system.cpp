/*
 * Keeps a ready-to-draw instance per renderer and rebuilds only what changed. Registering gives a
 * renderer a slot in lists shared by all systems; changes and moves set that slot's bit, and
 * Collect turns the bits into Rebuild calls that fill per-look buckets and the blob list. Motions
 * sit in a shared table whose versions tell MoveByMotions which products are out of date. Render
 * hands the result to the backend, runs the overlays and finishes the frame. Slots, instances and
 * blobs are removed by moving the last one into the gap, so the links between them must be mended
 * each time.
 */
#include "platform/render/render_system.h"

#include <algorithm>
#include <bit>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/fx/particle_effect.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/png_writer.h"
#include "platform/render/screen.h"

namespace eng {

// One per enabled renderer (all scenes), in two lists by slot. The frame's walk
// reads only the first, packed in 32 bytes, and each transform's version.
struct RenderSystem::Check {
  const Transform* transform;
  const Scene* scene;
  uint64_t version = 0;  // transform version the instance was built from
  // The epoch of the system that built the instance (never 0, never reused).
  uint64_t epoch = 0;
};
// Runs parallel to Check: both lists have the same length, and a slot means the same renderer in
// each. Bucket and blob are -1 while the renderer has none, and index means something only with a
// bucket.
struct RenderSystem::Entry {
  MeshRenderer* renderer;
  RenderSystem* owner = nullptr;  // whose bucket holds the instance
  int32_t bucket = -1;
  uint32_t index = 0;             // in the bucket
  int32_t blob = -1;              // in the owner's blob list
};

std::vector<RenderSystem::Check>& RenderSystem::Checks() {
  static std::vector<Check> list;
  return list;
}

std::vector<RenderSystem::Entry>& RenderSystem::Entries() {
  static std::vector<Entry> list;
  return list;
}

namespace {

// One bit per slot: something the instance is built from, other than the
// transform, changed. Small enough to stay in the cache, so the renderers'
// setters (models' motion, every frame) never miss on it.
std::vector<uint64_t>& ChangedBits() {
  static std::vector<uint64_t> bits;
  return bits;
}

// Of them, those whose look (shape, material, shadow flags) may have changed
// too: the others are built again from their world matrix alone.
std::vector<uint64_t>& LookBits() {
  static std::vector<uint64_t> bits;
  return bits;
}

// Slot 70 is bit 6 of word 1. There is no bounds check: Register must already have added the word.
void SetBit(std::vector<uint64_t>& bits, size_t i, bool on) {
  const uint64_t mask = uint64_t{1} << (i & 63);
  bits[i >> 6] = on ? bits[i >> 6] | mask : bits[i >> 6] & ~mask;
}

bool Bit(const std::vector<uint64_t>& bits, size_t i) { return (bits[i >> 6] >> (i & 63)) & 1u; }

}  // namespace

namespace {

std::vector<ParticleEffect*>& RegisteredEffects() {
  static std::vector<ParticleEffect*> list;
  return list;
}

constexpr size_t kMaxParticles = 8192;  // per frame, so a runaway effect can't stall the frame

// Kind in bits 0-7, variant in 8-23, then the two flags: kind 2, variant 3, receiving and opaque
// gives 2 + 768 + 16777216 = 16777986. BucketFor unpacks the same layout, so change both together.
uint32_t Pack(const MeshKey& k, bool receive, bool transparent) {
  return static_cast<uint32_t>(k.kind) | (static_cast<uint32_t>(k.variant) << 8) | (receive ? 1u << 24 : 0u) |
         (transparent ? 1u << 25 : 0u);
}

}  // namespace

// Both bits start set, so the next walk of its scene builds the instance in full. Registering
// twice does nothing.
void RenderSystem::Register(MeshRenderer* r) {
  if (r->slot_ >= 0) return;
  auto& list = Entries();
  r->slot_ = static_cast<int32_t>(list.size());
  list.push_back(Entry{r});
  Checks().push_back(Check{r->transform(), r->scene()});
  auto& bits = ChangedBits();
  auto& look = LookBits();
  // One word serves 64 slots: the 65th renderer adds the second word. Words are kept when
  // renderers leave.
  if (bits.size() * 64 < list.size()) {
    bits.push_back(0);
    look.push_back(0);
  }
  SetBit(bits, list.size() - 1, true);
  SetBit(look, list.size() - 1, true);
  // The watch points at the vector, not at its data, so it stays good when the words are
  // reallocated.
  r->watch_.bits = &bits;
  r->watch_.bit = static_cast<uint32_t>(r->slot_);
  r->transform()->AddWatch(&r->watch_);
}

// The last renderer moves into the freed slot. With five registered, removing slot 1 puts slot 4
// there, so a slot number must not be kept across this call.
void RenderSystem::Unregister(MeshRenderer* r) {
  if (r->slot_ < 0) return;
  auto& list = Entries();
  auto& checks = Checks();
  const uint32_t i = static_cast<uint32_t>(r->slot_);
  r->transform()->RemoveWatch(&r->watch_);
  // Before the swap below, while slot i still names this renderer in its owner's lists.
  if (RenderSystem* owner = list[i].owner) owner->Drop(i);
  const uint32_t last = static_cast<uint32_t>(list.size() - 1);
  auto& bits = ChangedBits();
  auto& look = LookBits();
  // The moved renderer's pending changes go with it, and the freed last bit is cleared so the walk
  // can't find a slot past the end.
  SetBit(bits, i, Bit(bits, last));
  SetBit(bits, last, false);
  SetBit(look, i, Bit(look, last));
  SetBit(look, last, false);
  if (i != last) {
    checks[i] = checks[last];
    Entry& moved = list[i] = list[last];
    moved.renderer->slot_ = static_cast<int32_t>(i);
    moved.renderer->transform()->SetWatchBit(&moved.renderer->watch_, i);
    // The owner may be any system, and its instance and blob lists refer back to renderers by
    // slot.
    if (RenderSystem* owner = moved.owner) {
      owner->buckets_[static_cast<size_t>(moved.bucket)].slots[moved.index] = i;
      if (moved.blob >= 0) owner->blobSlots_[static_cast<size_t>(moved.blob)] = i;
    }
  }
  list.pop_back();
  checks.pop_back();
  r->slot_ = -1;
}

// Sets the look bit too, so Rebuild works out bucket, colour and parameters again; MarkMoved
// leaves them standing. An unregistered renderer needs neither, as Register sets both bits.
void RenderSystem::MarkChanged(MeshRenderer& r) {
  if (r.slot_ < 0) return;
  SetBit(ChangedBits(), static_cast<size_t>(r.slot_), true);
  SetBit(LookBits(), static_cast<size_t>(r.slot_), true);
}

void RenderSystem::MarkMoved(MeshRenderer& r) {
  if (r.slot_ >= 0) SetBit(ChangedBits(), static_cast<size_t>(r.slot_), true);
}

namespace {

struct MotionTable {
  std::vector<Mat4> matrix;
  std::vector<uint32_t> version;  // bumped by every set
  std::vector<int32_t> spare;     // freed entries
};

MotionTable& Motions() {
  static MotionTable t;
  return t;
}

}  // namespace

// Hands out the most recently freed entry first, else a new one, always reset to identity.
int32_t RenderSystem::NewMotion() {
  MotionTable& t = Motions();
  int32_t id;
  if (!t.spare.empty()) {
    id = t.spare.back();
    t.spare.pop_back();
  } else {
    id = static_cast<int32_t>(t.matrix.size());
    t.matrix.emplace_back(1.0f);
    t.version.push_back(0);
    t.spare.reserve(t.matrix.size());  // freeing never allocates
  }
  t.matrix[static_cast<size_t>(id)] = Mat4(1.0f);
  ++t.version[static_cast<size_t>(id)];  // an instance moved for its last life moves again
  return id;
}

// Free an entry once only: a second time would put it on the spare list twice and give it to two
// users.
void RenderSystem::FreeMotion(int32_t entry) {
  if (entry >= 0) Motions().spare.push_back(entry);
}

// The version goes up even when the matrix is the same; MoveByMotions compares versions, not
// matrices. The entry must be one NewMotion gave out.
void RenderSystem::SetMotion(int32_t entry, const Mat4& m) {
  MotionTable& t = Motions();
  t.matrix[static_cast<size_t>(entry)] = m;
  ++t.version[static_cast<size_t>(entry)];
}

// The reference may dangle after NewMotion, which can reallocate the table.
const Mat4& RenderSystem::MotionOf(int32_t entry) { return Motions().matrix[static_cast<size_t>(entry)]; }

size_t RenderSystem::registeredCount() { return Entries().size(); }

void RenderSystem::Register(ParticleEffect* e) {
  if (e->renderSlot_ >= 0) return;
  auto& list = RegisteredEffects();
  e->renderSlot_ = static_cast<int32_t>(list.size());
  list.push_back(e);
}

void RenderSystem::Unregister(ParticleEffect* e) {
  if (e->renderSlot_ < 0) return;
  auto& list = RegisteredEffects();
  size_t i = static_cast<size_t>(e->renderSlot_);
  list[i] = list.back();
  list[i]->renderSlot_ = static_cast<int32_t>(i);
  list.pop_back();
  // Last, because when e is itself the final element the line above has just given it its slot
  // back.
  e->renderSlot_ = -1;
}

size_t RenderSystem::registeredEffectCount() { return RegisteredEffects().size(); }

namespace {
std::vector<const RenderSystem*>& LiveSystems() {
  static std::vector<const RenderSystem*> v;
  return v;
}
}  // namespace

RenderSystem::RenderSystem(Scene& scene, std::unique_ptr<RenderBackend> backend)
    : scene_(scene), backend_(std::move(backend)) {
  // The frame points into this object, so settings changed later reach the backend without a copy.
  frame_.settings = &settings_;
  LiveSystems().push_back(this);
  drawingThisFrame_ = AnyCollecting();
  mainViewKnown_ = false;
}

RenderSystem::~RenderSystem() {
  // Renderers can outlive the system. Clearing their owner keeps a later Unregister or Rebuild
  // from reaching into its destroyed buckets.
  for (Entry& e : Entries())
    if (e.owner == this) {
      e.owner = nullptr;
      e.bucket = e.blob = -1;
    }
  auto& v = LiveSystems();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  drawingThisFrame_ = AnyCollecting();
  if (!drawingThisFrame_) Transform::SetWatching(false);
  if (lastWalker_ == this) lastWalker_ = nullptr;  // another system may take this address
  mainViewKnown_ = false;
}

bool RenderSystem::AnyCollecting() {
  for (const RenderSystem* r : LiveSystems())
    if (r->settings_.collect) return true;
  return false;
}

// Tokens count up and are not reused. An overlay added during the overlay pass still runs in that
// pass.
int RenderSystem::AddOverlay(Overlay fn) {
  int t = nextToken_++;
  overlays_.push_back(std::make_shared<OverlayEntry>(OverlayEntry{t, std::move(fn), false}));
  return t;
}

void RenderSystem::RemoveOverlay(int token) {
  for (auto& o : overlays_)
    if (o->token == token) o->removed = true;  // dropped after the pass: an overlay may remove itself
}

// Buckets are not erased when they empty, so the index returned stays valid in the entries. A new
// bucket may move the others in memory: take references only afterwards.
int RenderSystem::BucketFor(uint32_t packed) {
  for (size_t i = 0; i < buckets_.size(); ++i)
    if (buckets_[i].packed == packed) return static_cast<int>(i);
  Bucket b;
  b.packed = packed;
  b.key.kind = static_cast<MeshKind>(packed & 0xff);
  b.key.variant = static_cast<uint16_t>((packed >> 8) & 0xffff);
  b.receiveShadows = (packed >> 24) & 1u;
  b.transparent = (packed >> 25) & 1u;
  buckets_.push_back(std::move(b));
  return static_cast<int>(buckets_.size() - 1);
}

void RenderSystem::Collect() {
  frame_.width = std::max(1, Screen::width);
  frame_.height = std::max(1, Screen::height);
  frame_.batches.clear();
  frame_.blobs = {};
  frame_.particles = {};

  Camera* cam = Camera::main();
  // The main camera may belong to another scene; then the first camera found in this one is used,
  // or none.
  if (cam && cam->scene() != &scene_) {
    cam = nullptr;
    for (Camera* c : Camera::allCameras())
      if (c->scene() == &scene_) {
        cam = c;
        break;
      }
  }
  frame_.hasCamera = cam != nullptr;
  frame_.clear = cam ? cam->backgroundColor : Camera::kDefaultBackground;
  if (cam) {
    frame_.view = cam->worldToCameraMatrix();
    frame_.proj = cam->projectionMatrix();
    frame_.cameraPos = cam->transform()->position();
  }

  const bool newEpoch = CheckShadowLook();
  const std::vector<Check>& checks = Checks();
  const std::vector<uint64_t>& bits = ChangedBits();
  const size_t n = checks.size();
  rebuild_.clear();
  // The bits alone are enough only if they were recorded without a break since this system's last
  // walk. A new shadow look, a spell without watching, or another system walking in between (it
  // may have taken instances over and cleared their bits) calls for a full check.
  if (newEpoch || !Transform::watching() || seenWatchStarts_ != watchStarts_ || lastWalker_ != this) {
    if (!Transform::watching()) {
      Transform::SetWatching(true);
      // Tells the other systems that moves went unrecorded for a while, so each makes its own full
      // walk.
      ++watchStarts_;
    }
    for (size_t i = 0; i < n; ++i) {
      // Transforms lie all over the heap: ask for them a few steps ahead so the
      // cache misses overlap. (A transform's version and dirty flag are its last fields.)
      if (i + 12 < n) __builtin_prefetch(reinterpret_cast<const char*>(checks[i + 12].transform) + sizeof(Transform) - 1);
      const Check& c = checks[i];
      if (c.scene != &scene_) continue;
      // The epoch catches new renderers, a changed shadow look and instances built by another
      // system; the version catches moves made while nothing was watching.
      if (c.epoch != epoch_ || Bit(bits, i) || c.transform->version() != c.version)
        rebuild_.push_back(static_cast<uint32_t>(i));
    }
    seenWatchStarts_ = watchStarts_;
    lastWalker_ = this;
  } else {
    // Every change since the last walk set its renderer's bit, a move too.
    for (size_t w = 0; w < bits.size(); ++w)
      for (uint64_t word = bits[w]; word; word &= word - 1) {
        // Lowest set bit first: word 1 holding binary 10100 gives slots 66 and 68. Bits stay set
        // until Rebuild clears them, so other scenes' changes wait for their own system.
        const size_t i = w * 64 + static_cast<size_t>(std::countr_zero(word));
        if (checks[i].scene == &scene_) rebuild_.push_back(static_cast<uint32_t>(i));
      }
  }
  // The changed renderers are read whole: again a few ahead.
  BlobFrame();
  const std::vector<Entry>& list = Entries();
  const size_t m = rebuild_.size();
  for (size_t k = 0; k < m; ++k) {
    if (k + 4 < m) {
      // Its transform is read whole too, and rebuilt when it moved.
      const char* t = reinterpret_cast<const char*>(checks[rebuild_[k + 4]].transform);
      for (size_t at = 0; at < sizeof(Transform); at += 64) __builtin_prefetch(t + at);
      // The object may not start on a cache line boundary, so the 64-byte steps can miss its last
      // line.
      __builtin_prefetch(t + sizeof(Transform) - 1);
      const MeshRenderer* r = list[rebuild_[k + 4]].renderer;
      __builtin_prefetch(&r->shape_);
      __builtin_prefetch(&r->material_);
      __builtin_prefetch(&r->motion_);
      __builtin_prefetch(&r->local_);
    }
    Rebuild(rebuild_[k]);
  }
  stats_.rebuilt = static_cast<int>(m);
  // After the rebuilds, which record the motion version they used, so that those instances are not
  // multiplied a second time.
  stats_.movedByMotion = MoveByMotions();
  for (const Bucket& b : buckets_) stats_.renderers += static_cast<int>(b.instances.size());

  // Opaque buckets in the first pass, transparent in the second. The batches point straight into
  // the buckets' arrays, so instances must not be added or dropped before the backend has drawn.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Bucket& b : buckets_) {
      if (b.instances.empty() || b.transparent != (pass == 1)) continue;
      frame_.batches.push_back(RenderBatch{b.key, b.receiveShadows, b.transparent, b.instances.data(),
                                           static_cast<uint32_t>(b.instances.size()), b.bounds.data()});
    }
  }
  frame_.blobs = blobs_;
  CollectParticles();
  // Without a camera the instances are still brought up to date, but the backend gets nothing to
  // draw.
  if (!frame_.hasCamera) {
    frame_.batches.clear();
    frame_.blobs = {};
    frame_.particles = {};
  }
  stats_.batches = static_cast<int>(frame_.batches.size());
  stats_.shadowBlobs = static_cast<int>(frame_.blobs.size());
  stats_.particles = static_cast<int>(frame_.particles.count);
}

// Blobs are baked per renderer, so a change to a setting they are built from makes them all stale.
// True means a new epoch has begun. The counter is shared, so no two systems have the same epoch,
// and the first call takes one because epoch_ is still 0.
bool RenderSystem::CheckShadowLook() {
  const RenderSettings& s = settings_;
  const ShadowLook now{s.lightDirection, s.groundHeight,    s.shadowFadeHeight, s.shadowStrength,
                       s.shadowScale,    s.shadowMinRadius, s.shadowLean};
  if (epoch_ && now == shadowLook_) return false;
  shadowLook_ = now;
  static uint64_t next = 0;
  epoch_ = ++next;
  return true;
}

// The bucket's five arrays run in parallel and must shrink together. Dropping index 1 of 4 puts
// instance 3 at 1, and the slot list tells whose index to correct.
void RenderSystem::Drop(uint32_t slot) {
  std::vector<Entry>& list = Entries();
  Entry& e = list[slot];
  if (e.bucket >= 0) {
    Bucket& b = buckets_[static_cast<size_t>(e.bucket)];
    const uint32_t moved = b.slots.back();
    b.instances[e.index] = b.instances.back();
    b.bounds[e.index] = b.bounds.back();
    b.slots[e.index] = moved;
    b.moving[e.index] = b.moving.back();
    b.unmoved[e.index] = b.unmoved.back();
    list[moved].index = e.index;
    b.instances.pop_back();
    b.bounds.pop_back();
    b.slots.pop_back();
    b.moving.pop_back();
    b.unmoved.pop_back();
  }
  DropBlob(e);
  e.owner = nullptr;
  e.bucket = -1;
}

void RenderSystem::DropBlob(Entry& e) {
  if (e.blob < 0) return;
  const size_t at = static_cast<size_t>(e.blob);
  const uint32_t moved = blobSlots_.back();
  blobs_[at] = blobs_.back();
  blobSlots_[at] = moved;
  // When e holds the last blob this writes to e itself, so the reset to -1 has to come after.
  Entries()[moved].blob = e.blob;
  blobs_.pop_back();
  blobSlots_.pop_back();
  e.blob = -1;
}

// Refreshes one instance and its blob. If only the pose changed it keeps its place in the bucket;
// if the look changed it may switch buckets, which drops it from its old owner first.
void RenderSystem::Rebuild(uint32_t slot) {
  Entry& e = Entries()[slot];
  MeshRenderer& r = *e.renderer;
  const MeshShape& s = r.shape_;
  const Material& m = r.material_;
  std::vector<uint64_t>& look = LookBits();
  // Only moved: its bucket, colour and parameters stand.
  const bool moved = e.owner == this && e.bucket >= 0 && !Bit(look, slot);
  MeshKey key;
  if (!moved) {
    key = KeyOf(s);
    const uint32_t packed = Pack(key, r.receiveShadows_, m.transparent());
    if (e.owner != this || e.bucket < 0 || buckets_[static_cast<size_t>(e.bucket)].packed != packed) {
      if (e.owner) e.owner->Drop(slot);
      e.owner = this;
      e.bucket = BucketFor(packed);
      // Taken only now, as BucketFor may have grown the bucket list.
      Bucket& b = buckets_[static_cast<size_t>(e.bucket)];
      e.index = static_cast<uint32_t>(b.instances.size());
      b.instances.emplace_back();
      b.bounds.emplace_back();
      b.slots.push_back(slot);
      b.moving.emplace_back();
      b.unmoved.emplace_back();
    }
    SetBit(look, slot, false);
  }
  Check& check = Checks()[slot];
  SetBit(ChangedBits(), slot, false);
  check.epoch = epoch_;
  // Lets a later full walk see whether the transform has moved since.
  check.version = check.transform->version();
  Bucket& bucket = buckets_[static_cast<size_t>(e.bucket)];
  InstanceData& in = bucket.instances[e.index];
  Bucket::Moving& mv = bucket.moving[e.index];
  if (r.motion_ >= 0) {
    const MotionTable& t = Motions();
    // The pose before the motion is kept so that MoveByMotions can apply a new matrix without
    // touching the renderer. The motion multiplies from the left, so it acts in world space.
    const Mat4& pose = bucket.unmoved[e.index] = r.poseWorld();
    in.model = TimesAffine(t.matrix[static_cast<size_t>(r.motion_)], pose);
    mv = Bucket::Moving{r.motion_, t.version[static_cast<size_t>(r.motion_)], r.castShadows_};
  } else {
    in.model = r.poseWorld();
    // Makes MoveByMotions pass over this instance; its unmoved matrix is then not read.
    mv.entry = -1;
  }
  const Mat4& M = in.model;
  if (!moved) {
    const Color& c = m.color();
    in.color = Vec4(c.r, c.g, c.b, c.a);
    in.params = Vec4(s.kind == MeshKind::Ring ? m.arc() : 1.0f, VariantParam(key), 0, 0);
  }
  bucket.bounds[e.index] = BoundsOf(in);

  ShadowBlob blob;
  const bool has = BlobOf(r.castShadows_, s.kind, m.color().a, M, blob);
  PlaceBlob(e, slot, has, blob);
}

void RenderSystem::PlaceBlob(Entry& e, uint32_t slot, bool has, const ShadowBlob& blob) {
  // Kept at its place in the list while it stays.
  if (has && e.blob < 0) {
    e.blob = static_cast<int32_t>(blobs_.size());
    blobs_.push_back(blob);
    blobSlots_.push_back(slot);
  } else if (has) {
    blobs_[static_cast<size_t>(e.blob)] = blob;
  } else {
    DropBlob(e);
  }
}

void RenderSystem::BlobFrame() {
  blobFrame_.fadeHeight = std::max(settings_.shadowFadeHeight, 1e-3f);
  const Vec3 ld = glm::normalize(settings_.lightDirection);
  blobFrame_.lean = ld.y < -0.05f ? Vec2(ld.x, ld.z) / -ld.y * settings_.shadowLean : Vec2(0);
}

// Catches up instances whose motion entry was set since they were last built, working from the
// values Rebuild saved beside them. Returns how many moved.
int RenderSystem::MoveByMotions() {
  const MotionTable& t = Motions();
  std::vector<Entry>& list = Entries();
  int moved = 0;
  for (Bucket& b : buckets_) {
    const size_t n = b.moving.size();
    for (size_t i = 0; i < n; ++i) {
      Bucket::Moving& mv = b.moving[i];
      if (mv.entry < 0 || t.version[static_cast<size_t>(mv.entry)] == mv.version) continue;
      mv.version = t.version[static_cast<size_t>(mv.entry)];
      InstanceData& in = b.instances[i];
      // From the unmoved pose, not the current model, or motions would pile up from frame to
      // frame.
      in.model = TimesAffine(t.matrix[static_cast<size_t>(mv.entry)], b.unmoved[i]);
      b.bounds[i] = BoundsOf(in);
      ShadowBlob blob;
      const bool has = BlobOf(mv.casts, b.key.kind, in.color.a, in.model, blob);
      PlaceBlob(list[b.slots[i]], b.slots[i], has, blob);
      ++moved;
    }
  }
  return moved;
}

// False means no blob: planes, rings, centres below the ground, casters lifted too high and
// footprints too small all leave none.
bool RenderSystem::BlobOf(bool casts, MeshKind kind, float alpha, const Mat4& M, ShadowBlob& out) const {
  if (!casts || kind == MeshKind::Plane || kind == MeshKind::Ring || settings_.shadowStrength <= 0) return false;
  const float ground = settings_.groundHeight;
  const float fadeH = blobFrame_.fadeHeight;
  const Vec2 lean = blobFrame_.lean;
  Vec3 centre(M[3]);
  if (centre.y < ground) return false;
  // Footprint: the ellipse whose second moments match the caster's projected
  // half-extents (exact for upright boxes, round for spheres, long for a bale
  // on its side).
  float hy = 0.5f * std::sqrt(M[0].y * M[0].y + M[1].y * M[1].y + M[2].y * M[2].y);
  // The gap under the caster: an upright box 2 high centred 2 above the ground has lift 1, and
  // with a fade height of 5 its blob keeps 0.8 of its darkness.
  float lift = std::max(0.0f, centre.y - hy - ground);
  float fade = 1.0f - lift / fadeH;
  if (fade <= 0) return false;
  float a = 0, b = 0, cc = 0;
  for (int k = 0; k < 3; ++k) {
    float px = 0.5f * M[k].x, pz = 0.5f * M[k].z;
    a += px * px;
    b += px * pz;
    cc += pz * pz;
  }
  // The eigenvalues of the matrix (a, b; b, cc) are the squared half-axes. A box 2 by 1 along x
  // and z has a = 1, cc = 0.25, b = 0, so half = 0.625, disc = 0.375 and the half-axes are 1 and
  // 0.5.
  float half = 0.5f * (a + cc);
  // Rounding can push the difference just below zero for a round footprint, and the root would
  // then be NaN.
  float disc = std::sqrt(std::max(0.0f, half * half - (a * cc - b * b)));
  float l1 = half + disc, l2 = std::max(0.0f, half - disc);
  // With b near zero the general formula can give a zero vector, which can't be normalised, so the
  // longer world axis is picked directly.
  Vec2 v1 = std::fabs(b) > 1e-9f ? glm::normalize(Vec2(l1 - cc, b)) : (a >= cc ? Vec2(1, 0) : Vec2(0, 1));
  float grow = settings_.shadowScale * (1.0f + 0.35f * lift / fadeH);
  // Blobs widen as the caster rises. The short axis keeps at least 0.05, so an edge-on caster
  // still gets an ellipse with some area.
  float s1 = std::sqrt(l1) * grow, s2 = std::max(std::sqrt(l2) * grow, 0.05f);
  // Compared after scaling: at scale 1.35 and on the ground, a half-extent below about 0.089
  // leaves no blob.
  if (s1 < settings_.shadowMinRadius) return false;
  Vec2 at = Vec2(centre.x, centre.z) + lean * (centre.y - ground);
  Vec2 axisA = v1 * s1, axisB = Vec2(-v1.y, v1.x) * s2;
  float boxy = kind == MeshKind::Box ? 4.0f : 2.0f;
  out = ShadowBlob{Vec4(at.x, at.y, settings_.shadowStrength * fade * alpha, boxy), Vec4(axisA.x, axisA.y, axisB.x, axisB.y)};
  return true;
}

void RenderSystem::CollectParticles() {
  particles_.clear();
  for (ParticleEffect* e : RegisteredEffects()) {
    if (e->scene() != &scene_ || !e->IsPlaying()) continue;
    float size = e->ParticleSize();
    // Written this way round so that NaN is skipped too.
    if (!(size > 0)) continue;
    const Mat4& m = e->transform()->localToWorldMatrix();
    const int n = std::max(0, e->count);
    // The limit is shared by all effects: once earlier ones have filled it, later ones add nothing
    // this frame.
    for (int i = 0; i < n && particles_.size() < kMaxParticles; ++i) {
      Vec3 p = Vec3(m * Vec4(e->ParticleOffset(i), 1.0f));
      // A fixed tumble per particle keeps the cubes from looking like a grid.
      Quat q = math::AngleAxis(static_cast<float>(i) * 47.0f, Vec3(1, 1, 0.3f));
      // The effect's transform places the particles, but their cubes keep ParticleSize whatever
      // its scale.
      Mat4 model = glm::translate(Mat4(1.0f), p) * glm::mat4_cast(q) * glm::scale(Mat4(1.0f), Vec3(size));
      particles_.push_back(InstanceData{model, e->color, Vec4(1, 0, 0, 0)});
    }
  }
  // Only once the list is complete, as growing it may move the data.
  frame_.particles = ParticleBatch{particles_.data(), static_cast<uint32_t>(particles_.size())};
}

void RenderSystem::FrameBegin() {
  drawingThisFrame_ = AnyCollecting();
  mainViewKnown_ = false;
  if (!drawingThisFrame_) {
    // The next Collect finds watching off and makes a full walk, so moves in the meantime are not
    // lost.
    Transform::SetWatching(false);  // nothing reads the bits: moves cost nothing more
    return;
  }
  // With no usable main camera the view stays unknown for this frame.
  if (Camera* cam = Camera::main(); cam && cam->isActiveAndEnabled()) {
    mainView_ = ViewFrustum::FromViewProjection(cam->projectionMatrix() * cam->worldToCameraMatrix());
    mainViewKnown_ = true;
  }
}

void RenderSystem::Render() {
  stats_ = RenderStats{};
  // With collecting off, the stats stay zero and neither the backend nor the overlays run.
  if (!settings_.collect) return;
  Collect();
  backend_->Draw(frame_);
  if (backend_->live() && !overlays_.empty()) {
    OverlayContext ctx{frame_.width, frame_.height, true};
    // Index loop: an overlay may add another.
    // Index loop and a held entry: an overlay may add or remove overlays.
    for (size_t i = 0; i < overlays_.size(); ++i) {
      std::shared_ptr<OverlayEntry> e = overlays_[i];
      if (!e->removed && e->fn) e->fn(ctx);
    }
  }
  // Outside the live check, so removed overlays are dropped even when the backend runs none.
  if (!overlays_.empty()) {
    overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(), [](const auto& o) { return o->removed; }),
                    overlays_.end());
  }
  backend_->Finish();
  stats_.drawCalls = backend_->drawCalls();
}

// Reads the last finished frame, so call it after Render. A backend that isn't live makes it log
// an error and return false. The file has no alpha.
bool RenderSystem::SaveScreenshot(const std::string& path) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (!backend_->live() || !backend_->ReadPixels(px, w, h)) {
    Log::Error("Screenshot: no rendered frame to read (backend " + std::string(backend_->name()) + ")");
    return false;
  }
  if (!WritePng(path, w, h, px)) {
    Log::Error("Screenshot: could not write " + path);
    return false;
  }
  Log::Info("Screenshot saved: " + path);
  return true;
}

}  // namespace eng
