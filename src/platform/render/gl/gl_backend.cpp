/*
 * Renders a frame into an offscreen target and delivers it to the window or to a pixel buffer.
 * Create builds the shader programs and shared buffers, and needs a current context with the entry
 * points loaded. Draw culls the instances, packs the visible ones into one upload, then draws
 * opaque batches, blob shadows, transparent batches and particles in that order. It leaves the
 * target bound so overlays can draw on top. Finish then resolves the samples into a plain copy,
 * which is what ReadPixels reads, so the order is Draw, overlays, Finish, ReadPixels. Meshes,
 * buffers and the target live in Impl and are reused between frames.
 */
#include "platform/render/gl/gl_backend.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/log/log.h"
#include "platform/render/driver_clock.h"
#include "platform/render/gl/gl_api.h"
#include "platform/render/view_frustum.h"

namespace eng {

using namespace gl;

namespace {

// One source for desktop GL 3.3 and GL ES 3.0 / WebGL2: only the header differs.
const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aM0;
layout(location = 2) in vec4 aM1;
layout(location = 3) in vec4 aM2;
layout(location = 4) in vec4 aM3;
layout(location = 5) in vec4 aColor;
layout(location = 6) in vec4 aParams;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vLocal;
out vec4 vColor;
out vec4 vParams;
void main() {
  vec4 w = mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vLocal = aPos;
  vColor = aColor;
  vParams = aParams;
  gl_Position = uViewProj * w;
}
)";

// The ring test multiplies the angle by 1/(2*pi): a point on +x gives 0.25 and one on -x gives
// -0.25, wrapped to 0.75, so vParams.x = 0.25 keeps just the quarter from +z to +x. Fog grows with
// the square of the distance fraction: halfway between start and end it mixes in 25 percent. An
// end that is not beyond the start turns fog off, which also avoids dividing by zero.
const char* kLitFS = R"(
in vec3 vWorld;
in vec3 vLocal;
in vec4 vColor;
in vec4 vParams;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform float uRing;
layout(location = 0) out vec4 oColor;
void main() {
  if (uRing > 0.5) {
    // Drawn arc: fraction of the turn clockwise from +z seen from above.
    float f = atan(vLocal.x, vLocal.z) * 0.15915494;
    if (f < 0.0) f += 1.0;
    if (f > vParams.x) discard;
  }
  // Per-face normal from the screen derivatives of the world position; in our
  // left-handed world cross(dy, dx) faces the viewer.
  vec3 n = normalize(cross(dFdy(vWorld), dFdx(vWorld)));
  float diff = max(dot(n, uToLight), 0.0);
  vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
  vec3 col = vColor.rgb * (amb + uLightColor * diff);
  if (uFog.y > uFog.x) {
    float t = clamp((length(vWorld - uCamPos) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    col = mix(col, uFogColor, t * t);
  }
  oColor = vec4(col, vColor.a);
}
)";

// Spans a quad on the ground from two half-axes given in x and z. With centre (2, 3) and axes (1,
// 0) and (0, 0.5), corner (1, 1) lands at x = 3, z = 3.5. The centre's z and w carry the darkness
// and the shape exponent.
const char* kBlobVS = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCentre;
layout(location = 2) in vec4 aAxes;
uniform mat4 uViewProj;
uniform float uGroundY;
out vec2 vUv;
out float vDark;
out float vPow;
void main() {
  vec2 g = aCentre.xy + aCorner.x * aAxes.xy + aCorner.y * aAxes.zw;
  vec3 w = vec3(g.x, uGroundY, g.y);
  vUv = aCorner;
  vDark = aCentre.z;
  vPow = aCentre.w;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// An exponent of 2 gives a circle; larger ones push the edge towards the quad's corners. At (0.8,
// 0.8) the distance is 1.13 for exponent 2, so nothing is drawn, but 0.87 for exponent 8, still
// inside. The blob has full darkness up to 0.45 and fades to nothing at 1.
const char* kBlobFS = R"(
in vec2 vUv;
in float vDark;
in float vPow;
layout(location = 0) out vec4 oColor;
void main() {
  // Superellipse distance: round blobs for round things, squarish for boxes.
  vec2 q = abs(vUv);
  float r = pow(pow(q.x, vPow) + pow(q.y, vPow), 1.0 / vPow);
  float a = vDark * (1.0 - smoothstep(0.45, 1.0, r));
  oColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// Makes one triangle from the vertex number alone: 0, 1 and 2 become (-1, -1), (3, -1) and (-1,
// 3), which covers the whole screen without a vertex buffer.
const char* kFullscreenVS = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The output colour doesn't matter, since Draw blends it with a factor of zero; the darkening
// comes from the blend factors.
const char* kDarkenFS = R"(
layout(location = 0) out vec4 oColor;
void main() { oColor = vec4(0.0); }
)";

// Returns 0 on failure, with the shader deleted and the driver's log in *error when the caller
// passed one.
GLuint Compile(GLenum type, const std::string& src, std::string* error) {
  GLuint s = CreateShader(type);
  const char* p = src.c_str();
  ShaderSource(s, 1, &p, nullptr);
  CompileShader(s);
  GLint ok = 0;
  GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    GetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
    DeleteShader(s);
    return 0;
  }
  return s;
}

// Returns 0 on failure, and by then has deleted whatever it created.
GLuint Link(const char* vs, const char* fs, bool es, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, GlBackend::ShaderSource(vs, es), error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, GlBackend::ShaderSource(fs, es), error);
  if (!f) {
    DeleteShader(v);
    return 0;
  }
  GLuint p = CreateProgram();
  AttachShader(p, v);
  AttachShader(p, f);
  LinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it along with the program, so no later
  // cleanup is needed.
  DeleteShader(v);
  DeleteShader(f);
  GLint ok = 0;
  GetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    GetProgramInfoLog(p, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    DeleteProgram(p);
    return 0;
  }
  return p;
}

// Which buffers belong to one shape at one level of detail. The vertex array remembers the index
// buffer, so binding vao is enough to draw.
struct GpuMesh {
  MeshKey key;
  bool coarse = false;
  GLuint vao = 0;
  GLuint vbo = 0;
  GLuint ibo = 0;
  GLsizei indices = 0;
};

// Normals come from screen derivatives, so faces can share corners: an indexed
// mesh runs the vertex shader once per corner instead of once per triangle.
void Weld(const MeshData& in, std::vector<Vec3>& verts, std::vector<uint16_t>& idx) {
  // Hashes the raw float bits, whereas the map compares values. -0 and +0 are equal but differ in
  // bits, so keys must be normalised before the lookup or equal corners could land in different
  // buckets.
  struct H {
    size_t operator()(const Vec3& v) const {
      uint32_t a, b, c;
      std::memcpy(&a, &v.x, 4);
      std::memcpy(&b, &v.y, 4);
      std::memcpy(&c, &v.z, 4);
      return (static_cast<size_t>(a) * 73856093u) ^ (static_cast<size_t>(b) * 19349663u) ^ (static_cast<size_t>(c) * 83492791u);
    }
  };
  // Maps each distinct position to its index, in order of first appearance. Two triangles that
  // make a quad come in as six positions and leave as four vertices with indices such as 0 1 2 0 2
  // 3. Only exactly equal positions merge.
  std::unordered_map<Vec3, uint16_t, H> seen;
  for (const Vec3& p : in.positions) {
    Vec3 q = p + Vec3(0.0f);  // -0 and +0 weld together
    auto it = seen.find(q);
    if (it == seen.end()) {
      it = seen.emplace(q, static_cast<uint16_t>(verts.size())).first;
      verts.push_back(q);
    }
    idx.push_back(it->second);
  }
}

// Round things whose bounding sphere is under this many pixels in radius are
// drawn with their coarse mesh: the difference is below a pixel.
constexpr float kCoarseBelowPixels = 5.0f;

// w, h and samples record what the storage was allocated with, so that EnsureTarget can tell when
// it must be rebuilt. samples is 0 for no multisampling.
struct Target {
  int w = 0, h = 0, samples = 0;
  GLuint fbo = 0, color = 0, depth = 0;      // drawn into (multisampled)
  GLuint resolveFbo = 0, resolveColor = 0;   // single-sample copy, read back
};

}  // namespace

struct GlBackend::Impl {
  bool es = false;
  GLuint lit = 0, blob = 0, darken = 0;
  struct {
    GLint viewProj, toLight, lightColor, ambSky, ambGround, camPos, fogColor, fog, ring;
  } u{};
  GLint blobViewProj = -1, blobGround = -1;
  std::vector<GpuMesh> meshes;
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;  // bytes
  GLuint quadVbo = 0, blobVao = 0, blobVbo = 0;
  size_t blobCapacity = 0;
  GLuint emptyVao = 0;
  Target target;
  struct Span {
    size_t offset;  // bytes into the instance buffer
    uint32_t count;
    uint32_t coarse;  // of them, the last ones drawn with the coarse mesh
  };
  // This frame's visible instances, the first `staged` of them: the list
  // keeps its size, so a frame writes in place without constructing or
  // checking room per instance.
  std::vector<InstanceData> staging;
  size_t staged = 0;
  std::vector<uint32_t> small;        // a batch's visible instances a few pixels across (their indices)
  std::vector<ShadowBlob> blobs;      // this frame's blobs in view
  std::vector<Span> spans;            // per batch
  bool frameDrawn = false;
  bool software = false;  // llvmpipe and friends: every sample costs CPU time
  int maxSamples = 0;

  // Finds the mesh, or builds and uploads it on first use; it then stays until the backend is
  // destroyed. The reference points into a vector that a later miss may reallocate, so use it
  // before calling this again.
  GpuMesh& MeshFor(const MeshKey& key, bool coarse) {
    for (auto& m : meshes)
      if (m.key == key && m.coarse == coarse) return m;
    MeshData data = BuildMesh(key, coarse);
    std::vector<Vec3> verts;
    std::vector<uint16_t> idx;
    Weld(data, verts, idx);
    GpuMesh g;
    g.key = key;
    g.coarse = coarse;
    g.indices = static_cast<GLsizei>(idx.size());
    GenVertexArrays(1, &g.vao);
    GenBuffers(1, &g.vbo);
    GenBuffers(1, &g.ibo);
    // The vertex array must be bound before the index buffer, because it is what records that
    // binding and the attribute setup.
    BindVertexArray(g.vao);
    BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vec3)), verts.data(), GL_STATIC_DRAW);
    BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
    EnableVertexAttribArray(0);
    VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Attributes 1 to 6 advance once per instance, not per vertex. Their pointers are left to
    // PointInstances, since the offset changes with each draw.
    for (GLuint a = 1; a <= 6; ++a) {
      EnableVertexAttribArray(a);
      VertexAttribDivisor(a, 1);
    }
    BindVertexArray(0);
    meshes.push_back(g);
    return meshes.back();
  }

  // Starts the instance attributes at a byte offset, because the GL level used here has no
  // base-instance draw. The mesh's vertex array must be bound first, as it stores these pointers.
  // The six vec4s are the four matrix columns, the colour and the parameters, so InstanceData has
  // to begin with them in that order.
  void PointInstances(size_t byteOffset) {
    BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const GLsizei stride = sizeof(InstanceData);
    for (GLuint a = 0; a < 6; ++a) {
      VertexAttribPointer(1 + a, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(byteOffset + a * sizeof(Vec4)));
    }
  }

  void EnsureTarget(int w, int h, int wantSamples) {
    // A request above the driver's limit is lowered to it, and 1 counts as none: 8 with a limit of
    // 4 gives 4, while 1 gives 0. Comparing the adjusted number below keeps an unreachable request
    // from rebuilding the target every frame.
    int samples = std::min(wantSamples, maxSamples);
    if (samples < 2) samples = 0;
    if (target.fbo && target.w == w && target.h == h && target.samples == samples) return;
    if (target.fbo) {
      DeleteFramebuffers(1, &target.fbo);
      DeleteFramebuffers(1, &target.resolveFbo);
      DeleteRenderbuffers(1, &target.color);
      DeleteRenderbuffers(1, &target.depth);
      DeleteRenderbuffers(1, &target.resolveColor);
    }
    target = Target{};
    target.w = w;
    target.h = h;
    target.samples = samples;
    GenRenderbuffers(1, &target.color);
    BindRenderbuffer(GL_RENDERBUFFER, target.color);
    RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    GenRenderbuffers(1, &target.depth);
    BindRenderbuffer(GL_RENDERBUFFER, target.depth);
    // Colour and depth need the same sample count, or the framebuffer is incomplete. The stencil
    // bits are there for the shadow receivers.
    RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    GenFramebuffers(1, &target.fbo);
    BindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.color);
    FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    if (CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("GL: frame target incomplete");
    GenRenderbuffers(1, &target.resolveColor);
    BindRenderbuffer(GL_RENDERBUFFER, target.resolveColor);
    RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    GenFramebuffers(1, &target.resolveFbo);
    BindFramebuffer(GL_FRAMEBUFFER, target.resolveFbo);
    FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.resolveColor);
    if (CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Log::Error("GL: read-back target incomplete");
    // The new storage has no defined contents, so ReadPixels must refuse until something is drawn.
    frameDrawn = false;
  }

  void Upload(GLuint& vbo, size_t& capacity, const void* data, size_t bytes) {
    BindBuffer(GL_ARRAY_BUFFER, vbo);
    // Grows by at least half so that slowly rising sizes don't reallocate each time: from 1000
    // bytes, a need of 1200 gives 1500 and a need of 2000 gives 2000. It never shrinks.
    if (bytes > capacity) capacity = std::max(bytes, capacity + capacity / 2);
    if (!capacity) return;
    // Fresh storage each frame, so the driver never waits for last frame's draws.
    BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
  }
};

// GLSL wants #version ahead of everything else, so the shader bodies carry none and get it here.
// ES also has no default float precision in fragment shaders, hence the precision lines.
std::string GlBackend::ShaderSource(const char* body, bool es) {
  std::string s = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
  return s + body;
}

GlBackend::GlBackend() : impl_(std::make_unique<Impl>()) {}

GlBackend::~GlBackend() {
  Impl& m = *impl_;
  // The pointer is null if the entry points were never loaded. Otherwise a backend that Create
  // gave up on halfway can pass through here too, because GL ignores deletes of name 0.
  if (!DeleteProgram) return;
  for (auto& g : m.meshes) {
    DeleteVertexArrays(1, &g.vao);
    DeleteBuffers(1, &g.vbo);
    DeleteBuffers(1, &g.ibo);
  }
  DeleteBuffers(1, &m.instanceVbo);
  DeleteBuffers(1, &m.quadVbo);
  DeleteBuffers(1, &m.blobVbo);
  DeleteVertexArrays(1, &m.blobVao);
  DeleteVertexArrays(1, &m.emptyVao);
  if (m.target.fbo) {
    DeleteFramebuffers(1, &m.target.fbo);
    DeleteFramebuffers(1, &m.target.resolveFbo);
    DeleteRenderbuffers(1, &m.target.color);
    DeleteRenderbuffers(1, &m.target.depth);
    DeleteRenderbuffers(1, &m.target.resolveColor);
  }
  DeleteProgram(m.lit);
  DeleteProgram(m.blob);
  DeleteProgram(m.darken);
}

std::unique_ptr<GlBackend> GlBackend::Create(bool es, std::string* error) {
  std::unique_ptr<GlBackend> b(new GlBackend());
  Impl& m = *b->impl_;
  m.es = es;
  m.lit = Link(kLitVS, kLitFS, es, error);
  if (!m.lit) return nullptr;
  m.blob = Link(kBlobVS, kBlobFS, es, error);
  if (!m.blob) return nullptr;
  m.darken = Link(kFullscreenVS, kDarkenFS, es, error);
  if (!m.darken) return nullptr;
  m.u.viewProj = GetUniformLocation(m.lit, "uViewProj");
  m.u.toLight = GetUniformLocation(m.lit, "uToLight");
  m.u.lightColor = GetUniformLocation(m.lit, "uLightColor");
  m.u.ambSky = GetUniformLocation(m.lit, "uAmbSky");
  m.u.ambGround = GetUniformLocation(m.lit, "uAmbGround");
  m.u.camPos = GetUniformLocation(m.lit, "uCamPos");
  m.u.fogColor = GetUniformLocation(m.lit, "uFogColor");
  m.u.fog = GetUniformLocation(m.lit, "uFog");
  m.u.ring = GetUniformLocation(m.lit, "uRing");
  m.blobViewProj = GetUniformLocation(m.blob, "uViewProj");
  m.blobGround = GetUniformLocation(m.blob, "uGroundY");
  GetIntegerv(GL_MAX_SAMPLES, &m.maxSamples);
  if (const GLubyte* r = GetString(GL_RENDERER)) {
    std::string name = reinterpret_cast<const char*>(r);
    // A match only changes the default sample count in Draw; an explicit setting still applies.
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
      if (name.find(soft) != std::string::npos) m.software = true;
  }

  GenBuffers(1, &m.instanceVbo);
  // Two triangles over -1..1 in both directions, the six vertices that the blob draw asks for.
  const float quad[12] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  GenVertexArrays(1, &m.blobVao);
  GenBuffers(1, &m.quadVbo);
  GenBuffers(1, &m.blobVbo);
  BindVertexArray(m.blobVao);
  BindBuffer(GL_ARRAY_BUFFER, m.quadVbo);
  BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  EnableVertexAttribArray(0);
  VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  BindBuffer(GL_ARRAY_BUFFER, m.blobVbo);
  for (GLuint a = 1; a <= 2; ++a) {
    EnableVertexAttribArray(a);
    VertexAttribDivisor(a, 1);
  }
  BindVertexArray(0);
  // A core profile refuses to draw without a vertex array bound, even when the shader reads no
  // attributes.
  GenVertexArrays(1, &m.emptyVao);
  GLenum err = GetError();
  if (err != GL_NO_ERROR && error) {
    *error = "GL error " + std::to_string(err) + " while setting up";
    return nullptr;
  }
  return b;
}

void GlBackend::Draw(const RenderFrame& f) {
  Impl& m = *impl_;
  drawCalls_ = 0;
  int want = f.settings ? f.settings->msaaSamples : 0;
  // A negative setting asks for the default: 4 samples on hardware, none on a software renderer.
  if (want < 0) want = m.software ? 0 : 4;
  const RenderSettings& s = *f.settings;
  {  // the target and its clear
    DriverClock::Scope driver;
    m.EnsureTarget(f.width, f.height, want);
    samples_ = m.target.samples;
    BindFramebuffer(GL_FRAMEBUFFER, m.target.fbo);
    Viewport(0, 0, f.width, f.height);
    // A clear obeys the scissor box and the write masks, so state left by the last frame's
    // overlays would keep parts of the old picture.
    Disable(GL_SCISSOR_TEST);
    Disable(GL_BLEND);
    ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    DepthMask(GL_TRUE);
    StencilMask(0xff);
    ClearColor(f.clear.r, f.clear.g, f.clear.b, 0.0f);  // alpha collects the shadow mask
    ClearStencil(0);
    Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    m.frameDrawn = true;
  }
  // Without a camera the frame is just the clear colour, and it can still be finished and read.
  if (!f.hasCamera) return;

  const Mat4 viewProj = f.proj * f.view;

  // Keep the instances inside the view (bounding spheres against the frustum)
  // and upload them into one buffer, batch after batch.
  const ViewFrustum frustum = ViewFrustum::FromViewProjection(viewProj);
  auto inView = [&](const Vec3& c, float r) { return frustum.Sees(c, r); };
  // Bounding-sphere radius in pixels over its distance along the view:
  // pixels = r * pxPerUnit / w.
  const float pxPerUnit = 0.5f * static_cast<float>(f.height) * f.proj[1][1];
  // The fourth row of the matrix: its dot product with (c, 1) is the clip-space w. With proj[1][1]
  // = 1.732 and a height of 1080, pxPerUnit is about 935, so a sphere of radius 0.05 covers 4.7
  // pixels at w = 10 and gets the coarse mesh, but 5.2 at w = 9 and keeps the full one.
  const Vec4 wRow(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3]);
  // One tight pass over the batch's bounding spheres (packed, when the batch
  // has them); only what is in view is read whole and copied.
  size_t room = f.particles.count;
  for (const RenderBatch& b : f.batches) room += b.count;
  // Room for every instance, culled or not, is made before the pointer is taken, so the loops
  // below can write without checks and without the storage moving.
  if (m.staging.size() < room) m.staging.resize(room);
  InstanceData* const out = m.staging.data();
  size_t& staged = m.staged;
  staged = 0;
  m.spans.clear();
  for (const RenderBatch& b : f.batches) {
    const size_t first = staged;
    const bool lod = HasCoarseMesh(b.key.kind);
    m.small.clear();
    for (uint32_t i = 0; i < b.count; ++i) {
      const Vec4 bs = b.bounds ? b.bounds[i] : BoundsOf(b.instances[i]);
      const Vec3 c(bs);
      const float r = bs.w;
      if (!inView(c, r)) continue;
      const float w = glm::dot(wRow, Vec4(c, 1.0f));
      // w > r keeps the coarse mesh away from spheres that reach the camera plane, where the size
      // estimate breaks down. Multiplying by w saves a division.
      if (lod && w > r && r * pxPerUnit < kCoarseBelowPixels * w)
        m.small.push_back(i);  // copied once, after the batch's full-size ones
      else
        out[staged++] = b.instances[i];
    }
    for (uint32_t i : m.small) out[staged++] = b.instances[i];
    // Pushed even when nothing is visible, so that spans[i] always belongs to batches[i]; drawPart
    // skips the zero count.
    m.spans.push_back({first * sizeof(InstanceData), static_cast<uint32_t>(staged - first),
                       static_cast<uint32_t>(m.small.size())});
  }
  const size_t particleOffset = staged * sizeof(InstanceData);
  // Particles are copied without culling and follow the last batch, so one offset finds them.
  if (f.particles.count) std::copy_n(f.particles.instances, f.particles.count, out + staged);
  staged += f.particles.count;
  // Blob shadows out of view cost vertex and clipping work for nothing.
  m.blobs.clear();
  const float blobY = s.groundHeight + 0.01f;
  for (const ShadowBlob& sb : f.blobs) {
    // The lengths of both half-axes added together reach at least as far as any corner of the
    // quad: axes (3, 4) and (0, 2) give 5 + 2 = 7. A visible blob is therefore not culled by
    // mistake.
    const float r = std::sqrt(sb.axes.x * sb.axes.x + sb.axes.y * sb.axes.y) +
                    std::sqrt(sb.axes.z * sb.axes.z + sb.axes.w * sb.axes.w);
    if (inView(Vec3(sb.centre.x, blobY, sb.centre.y), r)) m.blobs.push_back(sb);
  }

  // From here on every call is the driver's.
  DriverClock::Scope driver;
  m.Upload(m.instanceVbo, m.instanceCapacity, m.staging.data(), staged * sizeof(InstanceData));

  UseProgram(m.lit);
  UniformMatrix4fv(m.u.viewProj, 1, GL_FALSE, &viewProj[0][0]);
  Vec3 toLight = -glm::normalize(s.lightDirection);
  Uniform3fv(m.u.toLight, 1, &toLight[0]);
  Vec3 lc = Vec3(s.lightColor.r, s.lightColor.g, s.lightColor.b) * s.lightIntensity;
  Uniform3fv(m.u.lightColor, 1, &lc[0]);
  Vec3 sky(s.ambientSky.r, s.ambientSky.g, s.ambientSky.b), gnd(s.ambientGround.r, s.ambientGround.g, s.ambientGround.b);
  Uniform3fv(m.u.ambSky, 1, &sky[0]);
  Uniform3fv(m.u.ambGround, 1, &gnd[0]);
  Uniform3fv(m.u.camPos, 1, &f.cameraPos[0]);
  // Fog fades to the clear colour, so distant things blend into the background.
  Vec3 fogc(f.clear.r, f.clear.g, f.clear.b);
  Uniform3fv(m.u.fogColor, 1, &fogc[0]);
  if (s.fog) {
    Uniform2f(m.u.fog, s.fogStart, s.fogEnd);
  } else {
    Uniform2f(m.u.fog, 0, 0);
  }

  Enable(GL_DEPTH_TEST);
  DepthFunc(GL_LEQUAL);
  Enable(GL_CULL_FACE);
  CullFace(GL_BACK);
  FrontFace(GL_CW);  // our meshes are clockwise seen from outside (left-handed world)

  auto drawPart = [&](const MeshKey& key, bool coarse, size_t byteOffset, uint32_t count) {
    if (!count) return;
    GpuMesh& g = m.MeshFor(key, coarse);
    BindVertexArray(g.vao);
    m.PointInstances(byteOffset);
    Uniform1f(m.u.ring, key.kind == MeshKind::Ring ? 1.0f : 0.0f);
    DrawElementsInstanced(GL_TRIANGLES, g.indices, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
    ++drawCalls_;
  };
  // The full-size instances come first and the coarse ones right after: a span of 10 with 3 coarse
  // draws 7 from its offset, then 3 starting 7 instances further on.
  auto drawBatch = [&](const MeshKey& key, const Impl::Span& sp) {
    const uint32_t full = sp.count - sp.coarse;
    drawPart(key, false, sp.offset, full);
    drawPart(key, true, sp.offset + full * sizeof(InstanceData), sp.coarse);
  };

  // Opaque: receivers mark the stencil so shadows fall on them only; alpha is
  // left at 0 for the shadow mask.
  ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  Enable(GL_STENCIL_TEST);
  // The stencil is written only where the depth test passes, so a nearer object that takes no
  // shadows puts 0 over a receiver's 1.
  StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  for (size_t i = 0; i < f.batches.size(); ++i) {
    const RenderBatch& b = f.batches[i];
    if (!b.transparent) {
      StencilFunc(GL_ALWAYS, b.receiveShadows ? 1 : 0, 0xff);
      drawBatch(b.key, m.spans[i]);
    }
  }

  // Blob shadows: the darkest blob wins per pixel (MAX into alpha), then one pass
  // darkens the colour by it, so overlapping parts of a model never stack up.
  if (!m.blobs.empty()) {
    m.Upload(m.blobVbo, m.blobCapacity, m.blobs.data(), m.blobs.size() * sizeof(ShadowBlob));
    UseProgram(m.blob);
    UniformMatrix4fv(m.blobViewProj, 1, GL_FALSE, &viewProj[0][0]);
    // A hair above the ground against z-fighting.
    Uniform1f(m.blobGround, blobY);
    BindVertexArray(m.blobVao);
    BindBuffer(GL_ARRAY_BUFFER, m.blobVbo);
    VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowBlob), nullptr);
    VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ShadowBlob), reinterpret_cast<const void*>(sizeof(Vec4)));
    // The quad's winding depends on its axes, so culling could drop it. The depth test stays on to
    // hide blobs behind nearer objects, but they write no depth themselves.
    Disable(GL_CULL_FACE);
    DepthMask(GL_FALSE);
    StencilFunc(GL_EQUAL, 1, 0xff);
    StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    Enable(GL_BLEND);
    // MAX ignores the blend factors: blobs of 0.3 and 0.5 that overlap leave 0.5 in alpha.
    BlendEquation(GL_MAX);
    DrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(m.blobs.size()));
    ++drawCalls_;

    UseProgram(m.darken);
    BindVertexArray(m.emptyVao);
    Disable(GL_DEPTH_TEST);
    Disable(GL_STENCIL_TEST);
    ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    BlendEquation(GL_FUNC_ADD);
    // Keeps 1 - alpha of the colour already there: an alpha of 0.4 leaves 60 percent, and pixels
    // without shadow have 0 and stay as they are. The colour mask protects alpha while it is being
    // read.
    BlendFunc(GL_ZERO, GL_ONE_MINUS_DST_ALPHA);
    DrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    Enable(GL_DEPTH_TEST);
    Enable(GL_CULL_FACE);
    DepthMask(GL_TRUE);
    Disable(GL_BLEND);
    // drawPart sets uniforms of the lit program, so that one must be current again; its other
    // uniforms are still in place.
    UseProgram(m.lit);
  }
  Disable(GL_STENCIL_TEST);

  // Transparent batches, then particles, over the shadowed scene.
  bool anyTransparent = false;
  for (const RenderBatch& b : f.batches) anyTransparent |= b.transparent;
  if (anyTransparent) {
    Enable(GL_BLEND);
    BlendEquation(GL_FUNC_ADD);
    BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still tested against the opaque depth but don't hide one another.
    // They blend in the order the frame lists them.
    DepthMask(GL_FALSE);
    for (size_t i = 0; i < f.batches.size(); ++i)
      if (f.batches[i].transparent) drawBatch(f.batches[i].key, m.spans[i]);
    DepthMask(GL_TRUE);
    Disable(GL_BLEND);
  }
  // Drawn as boxes with blending off and after the darkening pass, so blob shadows don't fall on
  // them.
  if (f.particles.count) drawPart(MeshKey{MeshKind::Box, 0}, false, particleOffset, f.particles.count);

  BindVertexArray(0);
  ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Overlays draw next, into the same target.
  Disable(GL_DEPTH_TEST);
  Disable(GL_CULL_FACE);
}

void GlBackend::Finish() {
  Impl& m = *impl_;
  if (!m.target.fbo) return;
  DriverClock::Scope driver;
  // A blit is clipped by the scissor box, which an overlay may have left on.
  Disable(GL_SCISSOR_TEST);
  ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  BindFramebuffer(GL_READ_FRAMEBUFFER, m.target.fbo);
  BindFramebuffer(GL_DRAW_FRAMEBUFFER, m.target.resolveFbo);
  // Resolving samples requires source and destination of the same size, so any scaling to the
  // window waits for the second blit, from the plain copy.
  BlitFramebuffer(0, 0, m.target.w, m.target.h, 0, 0, m.target.w, m.target.h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  if (presentW_ > 0 && presentH_ > 0) {
    BindFramebuffer(GL_READ_FRAMEBUFFER, m.target.resolveFbo);
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Equal sizes copy pixel for pixel; otherwise linear filtering smooths the scaling.
    GLenum filter = (presentW_ == m.target.w && presentH_ == m.target.h) ? GL_NEAREST : GL_LINEAR;
    BlitFramebuffer(0, 0, m.target.w, m.target.h, 0, 0, presentW_, presentH_, GL_COLOR_BUFFER_BIT, filter);
  }
  BindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool GlBackend::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  Impl& m = *impl_;
  // Returns here with the outputs untouched; a read that fails further down has already resized
  // rgba and set the size.
  if (!m.target.resolveFbo || !m.frameDrawn) return false;
  width = m.target.w;
  height = m.target.h;
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  // Errors left by earlier passes (an overlay's) are not this read's.
  for (int i = 0; i < 16 && GetError() != GL_NO_ERROR; ++i) {
  }
  BindFramebuffer(GL_READ_FRAMEBUFFER, m.target.resolveFbo);
  PixelStorei(GL_PACK_ALIGNMENT, 1);
  // The gl:: is needed because the method's own name hides the function pointer.
  gl::ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  const bool ok = GetError() == GL_NO_ERROR;
  BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  if (!ok) return false;
  // GL rows start at the bottom.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from the outside in; with 5 rows it swaps 0 with 4 and 1 with 3, and the middle one
  // stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // Alpha still holds the shadow mask, which would make the image partly transparent.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

}  // namespace eng
