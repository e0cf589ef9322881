/*
 * Keeps a set of global GL function pointers in step by generating their declarations, definitions
 * and loading code from a single macro list. The header expands the list into extern declarations,
 * and gl_api.cpp expands it again for the null definitions and once more inside Load. The pointers
 * are null until Load has filled them, so a GL call made before that jumps through a null pointer.
 * They are shared by the whole program: a later Load replaces them for every user at once. When
 * Load returns false the table may be only partly filled, so drawing must not go ahead.
 */
#pragma once
// OpenGL entry points, loaded through SDL once a context is current. Only the
// common subset of GL 3.3 core and GL ES 3.0 is listed, so the same calls serve
// a desktop window and the phone/web profile. The one list for the engine: the
// 3D backend and the UI renderer both draw through it, so an entry point either
// needs is added here. Call gl::Load() with the context current first.
#include <GL/glcorearb.h>

// Each entry pairs a pointer type from glcorearb.h with the GL name minus its "gl" prefix; the
// loader puts the prefix back when it builds the lookup string. X(PFNGLCLEARPROC, Clear) thus
// yields a pointer named Clear that is looked up as "glClear". The type has to match the function,
// because the loader casts the address to it unchecked. Load fails as a whole when one name does
// not resolve, so an entry that only one of the two GL profiles offers would stop the engine on
// the other.
#define ENG_GL_FUNCTIONS(X)                                                   \
  X(PFNGLGETSTRINGPROC, GetString)                                            \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                        \
  X(PFNGLGETERRORPROC, GetError)                                              \
  X(PFNGLVIEWPORTPROC, Viewport)                                              \
  X(PFNGLSCISSORPROC, Scissor)                                                \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                          \
  X(PFNGLCLEARPROC, Clear)                                                    \
  X(PFNGLCLEARSTENCILPROC, ClearStencil)                                      \
  X(PFNGLENABLEPROC, Enable)                                                  \
  X(PFNGLDISABLEPROC, Disable)                                                \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                            \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                            \
  X(PFNGLCOLORMASKPROC, ColorMask)                                            \
  X(PFNGLCULLFACEPROC, CullFace)                                              \
  X(PFNGLFRONTFACEPROC, FrontFace)                                            \
  X(PFNGLBLENDFUNCPROC, BlendFunc)                                            \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                            \
  X(PFNGLBLENDEQUATIONPROC, BlendEquation)                                    \
  X(PFNGLSTENCILFUNCPROC, StencilFunc)                                        \
  X(PFNGLSTENCILOPPROC, StencilOp)                                            \
  X(PFNGLSTENCILMASKPROC, StencilMask)                                        \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                        \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                          \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                                          \
  X(PFNGLFINISHPROC, Finish)                                                  \
  X(PFNGLCREATESHADERPROC, CreateShader)                                      \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                      \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                    \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                        \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                              \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                      \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                    \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                      \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                        \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                      \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                            \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                          \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                    \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                          \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                            \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                            \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                            \
  X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                          \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                          \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                              \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                          \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                          \
  X(PFNGLBUFFERDATAPROC, BufferData)                                          \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                    \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                    \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                          \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                        \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                        \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                          \
  X(PFNGLDRAWELEMENTSPROC, DrawElements)                                      \
  X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)                        \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced)                    \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                        \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                        \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                    \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                          \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                    \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                    \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                  \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                  \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                          \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                  \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                              \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                              \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                        \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                        \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)  \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

namespace eng::gl {

// Only extern declarations belong here: the header is included by several sources, and a
// definition in each would clash at link time. The one definition of each pointer comes from the
// matching macro in gl_api.cpp. Both macros are undefined right after use so that they don't leak
// into the files that include this.
#define ENG_GL_DECLARE(type, name) extern type name;
// The names carry no prefix, so code in eng that says "using namespace gl" writes Clear(...) or
// BindBuffer(...) directly. Inside a class that has a member of the same name, the member hides
// the pointer: GlBackend::ReadPixels has to write gl::ReadPixels to reach GL, or it would name
// itself. The same goes for ShaderSource, which is both an entry here and a static method of
// GlBackend; the free function Compile sees the pointer.
ENG_GL_FUNCTIONS(ENG_GL_DECLARE)
#undef ENG_GL_DECLARE

// Loads every entry point of the current context. False (with the missing name in
// *missing) when one is absent. Loading again on the same context is harmless.
bool Load(const char** missing = nullptr);

}  // namespace eng::gl
