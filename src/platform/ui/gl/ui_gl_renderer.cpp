// The UI drawn with GL 3.3 core or GL ES 3.0: one vertex buffer and one
// index buffer for the whole UI, two atlas textures (sprites RGBA, glyph
// distance fields R8) bound at once, so a screen is one draw call per batch
// (a batch ends only when its table of clip rectangles is full).
#include <cstring>
#include <string>

#include "platform/render/driver_clock.h"
#include "platform/render/gl/gl_api.h"
#include "platform/ui/font.h"
#include "platform/ui/sprite_library.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_renderer.h"

namespace eng {

namespace {

// Kept within GLSL ES 3.00; the version line is chosen per context.
const char* kVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aParams;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
flat out vec4 vParams;
void main() {
  vUV = aUV;
  vColor = aColor;
  vParams = aParams * 255.0;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
uniform sampler2D uSprites;
uniform sampler2D uGlyphs;
uniform vec4 uClip[32];
uniform vec2 uScreen;
uniform vec2 uTarget;
in vec2 vUV;
in vec4 vColor;
flat in vec4 vParams;
out vec4 fragColor;
void main() {
  int slot = int(vParams.y + 0.5);
  if (slot > 0) {
    // Clip rectangles are in draw-list pixels, top-left origin.
    vec2 p = vec2(gl_FragCoord.x, uTarget.y - gl_FragCoord.y) * (uScreen / uTarget);
    vec4 c = uClip[slot];
    if (p.x < c.x || p.y < c.y || p.x > c.z || p.y > c.w) discard;
  }
  if (vParams.x < 0.5) {
    fragColor = texture(uSprites, vUV / vec2(textureSize(uSprites, 0))) * vColor;
  } else {
    float d = texture(uGlyphs, vUV / vec2(textureSize(uGlyphs, 0))).r;
    float edge = 0.5 - vParams.z / 255.0 * 0.09;
    float w = max(fwidth(d) * 0.7, 0.004);
    fragColor = vec4(vColor.rgb, vColor.a * smoothstep(edge - w, edge + w, d));
  }
  if (fragColor.a <= 0.0) discard;
}
)";

class GlUIRenderer : public UIRenderer {
 public:
  // Init can fail halfway, and names that were never generated are still 0, which GL ignores on
  // deletion. The GL context must be current when this runs.
  ~GlUIRenderer() override {
    if (!loaded_) return;
    gl::DeleteTextures(1, &spriteTex_);
    gl::DeleteTextures(1, &glyphTex_);
    gl::DeleteBuffers(1, &vbo_);
    gl::DeleteBuffers(1, &ibo_);
    gl::DeleteVertexArrays(1, &vao_);
    gl::DeleteProgram(program_);
  }

  // On false the object is only partly built and must not draw; the reason goes into error if the
  // caller passed one.
  bool Init(std::string* error) {
    const char* missing = nullptr;
    if (!gl::Load(&missing)) {
      if (error) *error = std::string("missing ") + (missing ? missing : "?");
      return false;
    }
    loaded_ = true;
    const char* ver = reinterpret_cast<const char*>(gl::GetString(GL_VERSION));
    es_ = ver && std::strstr(ver, "OpenGL ES") != nullptr;
    // The version line has to come first in the source, so it is joined in front of both shader
    // bodies. ES fragment shaders have no default float precision, and uScreen appears in both
    // stages, so its precision must match as well.
    const std::string head = es_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    GLuint vs = Compile(GL_VERTEX_SHADER, head + kVertex, error);
    // The fragment shader is skipped when the vertex shader failed, so error keeps the first
    // failure.
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, head + kFragment, error) : 0;
    if (!vs || !fs) return false;
    program_ = gl::CreateProgram();
    gl::AttachShader(program_, vs);
    gl::AttachShader(program_, fs);
    gl::LinkProgram(program_);
    // Deleting an attached shader only marks it; GL frees it along with the program.
    gl::DeleteShader(vs);
    gl::DeleteShader(fs);
    GLint ok = 0;
    gl::GetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      gl::GetProgramInfoLog(program_, sizeof log, nullptr, log);
      if (error) *error = std::string("UI shader link: ") + log;
      return false;
    }
    uScreen_ = gl::GetUniformLocation(program_, "uScreen");
    uTarget_ = gl::GetUniformLocation(program_, "uTarget");
    uClip_ = gl::GetUniformLocation(program_, "uClip");
    gl::UseProgram(program_);
    // Units 0 and 1 must match those that Upload and Draw bind. The program keeps these values, so
    // setting them once is enough, but it has to be current while they are set.
    gl::Uniform1i(gl::GetUniformLocation(program_, "uSprites"), 0);
    gl::Uniform1i(gl::GetUniformLocation(program_, "uGlyphs"), 1);
    gl::UseProgram(0);

    gl::GenVertexArrays(1, &vao_);
    gl::GenBuffers(1, &vbo_);
    gl::GenBuffers(1, &ibo_);
    // The vertex array records the index buffer binding and, at each pointer call, the vertex
    // buffer bound at that moment. Both buffers must therefore be bound before the attributes are
    // described.
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(UIVertex);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, pos)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UIVertex, uv)));
    gl::EnableVertexAttribArray(2);
    // Colour and params are normalised bytes, so shaders receive 0 to 1. The vertex shader
    // multiplies params by 255 to get the numbers back, and the fragment shader rounds the slot.
    gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UIVertex, color)));
    gl::EnableVertexAttribArray(3);
    gl::VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(UIVertex, params)));
    gl::BindVertexArray(0);

    gl::GenTextures(1, &spriteTex_);
    gl::GenTextures(1, &glyphTex_);
    // GL holds an error until it is read, so this one check covers the setup calls above.
    GLenum err = gl::GetError();
    if (err != GL_NO_ERROR) {
      if (error) *error = "GL error " + std::to_string(err) + " while setting up the UI";
      return false;
    }
    return true;
  }

  void Draw(const UIDrawList& list, int tw, int th) override {
    calls_ = 0;
    // Rasterising comes before the clock scope opens, so its time is not counted as the driver's,
    // and before the uploads, which read the atlas.
    SpriteLibrary::Rasterize();
    DriverClock::Scope driver;  // the rest is the driver's
    Upload(SpriteLibrary::atlas(), spriteTex_, spriteVersion_, GL_TEXTURE0, true);
    Upload(FontLibrary::atlas(), glyphTex_, glyphVersion_, GL_TEXTURE1, false);
    // The uploads above run even when there is nothing to draw. A zero target size must stop here
    // because the shader divides by it.
    if (list.batches.empty() || list.mesh.indices.empty() || tw <= 0 || th <= 0) return;

    gl::Viewport(0, 0, tw, th);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_STENCIL_TEST);
    gl::DepthMask(GL_FALSE);
    gl::Enable(GL_BLEND);
    gl::BlendEquation(GL_FUNC_ADD);
    // Colour blends over the scene; alpha builds coverage (screenshots keep it).
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::UseProgram(program_);
    // Vertices are in the list's own pixels, which may differ from the target's; without a list
    // size the two are taken as equal.
    gl::Uniform2f(uScreen_, static_cast<float>(list.width > 0 ? list.width : tw),
                  static_cast<float>(list.height > 0 ? list.height : th));
    gl::Uniform2f(uTarget_, static_cast<float>(tw), static_cast<float>(th));
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, spriteTex_);
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, glyphTex_);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Respecifying the whole store each frame lets the driver supply fresh memory instead of
    // waiting for draws that still read the old one.
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.mesh.vertices.size() * sizeof(UIVertex)),
                   list.mesh.vertices.data(), GL_STREAM_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.mesh.indices.size() * sizeof(uint32_t)),
                   list.mesh.indices.data(), GL_STREAM_DRAW);
    float clips[UIDrawBatch::kMaxClips * 4];
    for (const UIDrawBatch& b : list.batches) {
      if (b.indexCount == 0) continue;
      // Position and size become two corners, the form the shader compares against: x 10 with
      // width 30 is sent as 10 and 40.
      for (int i = 0; i < UIDrawBatch::kMaxClips; ++i) {
        const UIRect& r = b.clips[static_cast<size_t>(i)];
        clips[i * 4 + 0] = r.x;
        clips[i * 4 + 1] = r.y;
        clips[i * 4 + 2] = r.x + r.w;
        clips[i * 4 + 3] = r.y + r.h;
      }
      gl::Uniform4fv(uClip_, UIDrawBatch::kMaxClips, clips);
      // With an index buffer bound, the last argument is a byte offset, not an address: indexStart
      // 6 gives 24.
      gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(b.indexStart) * sizeof(uint32_t)));
      ++calls_;
    }
    // Blending and depth writes are put back, but depth test, culling, scissor and stencil stay
    // disabled, so a later pass that needs them must enable them itself.
    gl::BindVertexArray(0);
    gl::UseProgram(0);
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
    gl::ActiveTexture(GL_TEXTURE0);
  }

  int drawCalls() const override { return calls_; }
  const char* name() const override { return "gl"; }

 private:
  // Returns 0 on failure, which GL never uses as a shader name, so callers can test the result
  // directly.
  GLuint Compile(GLenum kind, const std::string& src, std::string* error) {
    GLuint s = gl::CreateShader(kind);
    const char* p = src.c_str();
    gl::ShaderSource(s, 1, &p, nullptr);
    gl::CompileShader(s);
    GLint ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
      if (error) *error = std::string("UI shader: ") + log;
      gl::DeleteShader(s);
      return 0;
    }
    return s;
  }

  // Copies what changed in an atlas since the last frame.
  void Upload(const UIAtlas& a, GLuint tex, uint64_t& version, GLenum unit, bool mipmaps) {
    // Each texture has its own version record, passed by reference, so the two atlases are skipped
    // or uploaded independently.
    if (a.version() == version && !a.sizeChanged()) return;
    const bool rgba = a.channels() == 4;
    const GLenum fmt = rgba ? GL_RGBA : GL_RED;
    const GLint ifmt = rgba ? GL_RGBA8 : GL_R8;
    gl::ActiveTexture(unit);
    gl::BindTexture(GL_TEXTURE_2D, tex);
    // GL assumes rows padded to 4 bytes by default. A one-channel atlas 510 wide would then be
    // read 512 bytes per row and come out skewed.
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // New storage is needed for the first upload and after a size change; otherwise the changed
    // rows are enough. The size records are indexed by unit, so unit can only be GL_TEXTURE0 or
    // GL_TEXTURE1.
    if (a.sizeChanged() || version == 0 || a.width() != texW_[unit - GL_TEXTURE0] || a.height() != texH_[unit - GL_TEXTURE0]) {
      gl::TexImage2D(GL_TEXTURE_2D, 0, ifmt, a.width(), a.height(), 0, fmt, GL_UNSIGNED_BYTE, a.pixels());
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
      texW_[unit - GL_TEXTURE0] = a.width();
      texH_[unit - GL_TEXTURE0] = a.height();
    } else if (a.dirtyBottom() > a.dirtyTop()) {
      // Full-width rows are sent, so the source starts at a whole row: row 10 of a 1024-wide RGBA
      // atlas is 40960 bytes in.
      const int y0 = a.dirtyTop(), rows = a.dirtyBottom() - a.dirtyTop();
      gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, a.width(), rows, fmt, GL_UNSIGNED_BYTE,
                        a.pixels() + static_cast<size_t>(y0) * static_cast<size_t>(a.width()) * static_cast<size_t>(a.channels()));
    }
    // Both upload paths write level 0 only, so the smaller levels would show old pixels without
    // this.
    if (mipmaps) gl::GenerateMipmap(GL_TEXTURE_2D);
    const_cast<UIAtlas&>(a).MarkUploaded();
    version = a.version();
  }

  bool loaded_ = false;  // nothing to free before the entry points exist
  bool es_ = false;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLuint spriteTex_ = 0, glyphTex_ = 0;
  GLint uScreen_ = -1, uTarget_ = -1, uClip_ = -1;
  // Zero stands for not uploaded yet and forces Upload to create storage.
  uint64_t spriteVersion_ = 0, glyphVersion_ = 0;
  int texW_[2] = {0, 0}, texH_[2] = {0, 0};
  int calls_ = 0;
};

}  // namespace

// Needs a current GL context. When Init fails, the partly built renderer is destroyed on return
// and the caller gets null.
std::unique_ptr<UIRenderer> CreateGlUIRenderer(std::string* error) {
  auto r = std::make_unique<GlUIRenderer>();
  if (!r->Init(error)) return nullptr;
  return r;
}

}  // namespace eng
