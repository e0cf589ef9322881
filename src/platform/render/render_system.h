#pragma once
// Collects the registered renderers and particle effects of its scene each
// frame, groups them into instanced batches, adds blob shadows and hands the
// frame to a backend; then runs the overlays (the UI) on top while GL is live.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/render/render_backend.h"
#include "platform/render/render_frame.h"
#include "platform/render/render_settings.h"
#include "platform/render/view_frustum.h"

namespace eng {

class MeshRenderer;
class ParticleEffect;

struct OverlayContext {
  int width = 0;   // pixels
  int height = 0;
  bool glLive = false;  // a GL context is current and the frame's target is bound
};

struct RenderStats {
  int renderers = 0;   // drawn this frame
  int rebuilt = 0;     // of them, whose instance was built again (they changed)
  int movedByMotion = 0;  // of the others, moved only by their motion entry
  int batches = 0;
  int drawCalls = 0;
  int shadowBlobs = 0;
  int particles = 0;
};

class RenderSystem : public SceneSystem {
 public:
  RenderSystem(Scene& scene, std::unique_ptr<RenderBackend> backend);
  ~RenderSystem() override;

  RenderSettings& settings() { return settings_; }
  RenderBackend* backend() const { return backend_.get(); }

  void FrameBegin() override;
  void Render() override;

  // Called after the 3D pass, in the order added; never with the null backend.
  using Overlay = std::function<void(const OverlayContext&)>;
  int AddOverlay(Overlay fn);
  void RemoveOverlay(int token);

  // Writes the last finished frame as PNG. False (and logged) without GL or on a
  // write error.
  bool SaveScreenshot(const std::string& path);

  const RenderStats& stats() const { return stats_; }
  const RenderFrame& lastFrame() const { return frame_; }

  // Some render system collects frames (settings().collect): whatever only
  // feeds the picture can skip its work when none does.
  static bool AnyCollecting();
  // The same, as it stood at the start of this frame (and since a render
  // system came or went): for what asks once an object, every frame.
  static bool drawingThisFrame() { return drawingThisFrame_; }
  // Whether a sphere may show through the main camera, as it stood at the
  // start of this frame (true without one): for motion that only the picture
  // shows, on things far out of view. Give a margin for the frame's move.
  static bool InMainView(const Vec3& centre, float radius) { return !mainViewKnown_ || mainView_.Sees(centre, radius); }

  // Every renderer enabled anywhere (all scenes).
  static size_t registeredCount();

  // Every particle effect enabled anywhere (all scenes), playing or not.
  static size_t registeredEffectCount();

  // Motion entries: a world-space matrix a model's parts share
  // (MeshRenderer::set_motion). A new entry is the identity; a freed one may
  // be handed out again, so take it off the parts first. Setting an entry
  // moves its parts' kept instances and blobs without building them again.
  static int32_t NewMotion();
  static void FreeMotion(int32_t entry);
  static void SetMotion(int32_t entry, const Mat4& m);
  static const Mat4& MotionOf(int32_t entry);
  // Bumped whenever any renderer's motion entry changes: while it stands, a
  // model whose parts were all put on its entry need not look at them again.
  static uint64_t motionAssignments() { return motionAssignments_; }

  // Internal: MeshRenderer and ParticleEffect registration.
  static void Register(MeshRenderer* r);
  static void Unregister(MeshRenderer* r);
  static void MarkChanged(MeshRenderer& r);
  static void MarkMoved(MeshRenderer& r);  // only the world matrix changed
  static void NoteMotionAssigned() { ++motionAssignments_; }
  static void Register(ParticleEffect* e);
  static void Unregister(ParticleEffect* e);

 private:
  // A bucket keeps its renderers' instances from frame to frame, each at a
  // fixed place until it leaves: a renderer that did not change costs one
  // look at its transform's version.
  struct Bucket {
    uint32_t packed = 0;
    MeshKey key;
    bool receiveShadows = true;
    bool transparent = false;
    std::vector<InstanceData> instances;
    std::vector<Vec4> bounds;     // per instance: bounding sphere, centre and radius
    std::vector<uint32_t> slots;  // per instance: its renderer's registered slot
    // Per instance: the motion entry that moves it, and its world matrix
    // without the motion (meaningful only with an entry).
    struct Moving {
      int32_t entry = -1;
      uint32_t version = 0;  // the entry's, when the instance was last moved
      bool casts = false;    // its renderer casts a shadow
    };
    std::vector<Moving> moving;
    std::vector<Mat4> unmoved;
  };
  struct Check;
  struct Entry;
  static std::vector<Check>& Checks();
  static std::vector<Entry>& Entries();
  int BucketFor(uint32_t packed);
  void Collect();
  // New epoch when a setting the instances and blobs are built from changed.
  // True when it changed.
  bool CheckShadowLook();
  void Rebuild(uint32_t slot);
  // Moves the instances whose motion entry changed since they were moved.
  int MoveByMotions();
  // A caster's blob shadow for its world matrix M; false when it casts none.
  bool BlobOf(bool casts, MeshKind kind, float alpha, const Mat4& M, ShadowBlob& out) const;
  // Keeps, updates or drops a renderer's blob in the list.
  void PlaceBlob(Entry& e, uint32_t slot, bool has, const ShadowBlob& blob);
  // What every blob of the frame shares, from the settings.
  void BlobFrame();
  struct {
    float fadeHeight = 1;
    Vec2 lean{0};
  } blobFrame_;
  std::vector<uint32_t> rebuild_;  // this frame's changed renderers' slots
  // Takes a renderer's instance and blob out of this system's lists.
  void Drop(uint32_t slot);
  void DropBlob(Entry& e);
  void CollectParticles();

  Scene& scene_;
  std::unique_ptr<RenderBackend> backend_;
  RenderSettings settings_;
  RenderFrame frame_;
  RenderStats stats_;
  std::vector<Bucket> buckets_;
  std::vector<ShadowBlob> blobs_;
  std::vector<uint32_t> blobSlots_;  // per blob: its renderer's registered slot
  std::vector<InstanceData> particles_;
  struct ShadowLook {
    Vec3 light{0};
    float ground = 0, fade = 0, strength = 0, scale = 0, minRadius = 0, lean = 0;
    bool operator==(const ShadowLook&) const = default;
  };
  ShadowLook shadowLook_;
  uint64_t epoch_ = 0;
  // The frame's walk visits only the changed bits while transforms have set
  // them for every move since this system last walked; else it looks at all.
  uint64_t seenWatchStarts_ = 0;
  static inline uint64_t watchStarts_ = 0;  // times transforms' watching was turned on
  static inline const RenderSystem* lastWalker_ = nullptr;
  struct OverlayEntry {
    int token;
    Overlay fn;
    bool removed;
  };
  std::vector<std::shared_ptr<OverlayEntry>> overlays_;
  int nextToken_ = 1;
  static inline bool drawingThisFrame_ = false;
  static inline uint64_t motionAssignments_ = 1;
  static inline bool mainViewKnown_ = false;
  static inline ViewFrustum mainView_{};
};

}  // namespace eng
