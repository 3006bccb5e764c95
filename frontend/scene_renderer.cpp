/*
 * Draws a prepared SceneView with OpenGL: a depth map seen from the sun, the main view and a small
 * map, in the order in which the view lists its passes. Draw packs the frame's mesh instances into
 * one shared buffer, and the passes find their share by the byte offsets UploadInstances stored,
 * so those offsets hold for the current frame alone. Geometry reaches the GPU in the constructor
 * or on first use; meshes cached by address are remade when their revision changes. GL state such
 * as depth mask, culling and samplers carries over from step to step, so call order matters.
 * Construction, drawing and destruction need the GL context to be current.
 */
#include "frontend/scene_renderer.h"

#include "frontend/gl.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/log/log.h"
#include "engine/render/models.h"

namespace torvane::frontend {

using engine::Vec3;
using engine::Vec4;

namespace {

// Shared by the mesh vertex shader and the line and particle fragment shaders. The factor is the
// share of the object's own colour that survives: with a density of 0.01 and a distance of 100, d
// is 1 and exp(-1) leaves about 37 percent. A density of 0 gives a factor of 1, which is how the
// minimap turns fog off.
const char* kFogGlsl = R"(
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uEye;
float FogFactor(vec3 world) {
  float d = length(world - uEye) * uFogDensity;
  return exp(-d * d);
}
vec3 ApplyFog(vec3 c, vec3 world) { return mix(uFogColor, c, FogFactor(world)); }
)";

// Everything but the base colour, the texture and the shadow is worked out per vertex (flat faces
// and a finely divided ground make that exact enough): software rendering spends its time per
// fragment, and a texture read there costs several times the rest of the shader.
const char* kMeshVsHead = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iUv;
// Merged props carry their colours per vertex; everything else reads white here.
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uShadowViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec3 uPointColor[8];
out vec4 vColor;
#ifdef SHADOWED
out vec3 vShadowed;
out vec3 vShadowPos;
#endif
#ifdef TEXTURED
out vec2 vUv;
out float vFog;
#endif
)";

// uLightDir points the way the light travels, so it is negated wherever the direction to the sun
// is needed. The shadowed variants hand over two finished colours, one with the sun and one
// without, and the fragment shader blends them by the shadow map. Point lights are summed into the
// ambient term, so a shadow takes away the sun's part but leaves theirs. Their strength falls with
// the square of the remaining range: halfway out it is 0.5 * 0.5 = 0.25.
const char* kMeshVsBody = R"(
// Exposure: bright snow in full sun stays white without washing out what stands on it.
vec3 Expose(vec3 c) { return vec3(1.0) - exp(-c * 1.5); }
void main() {
  vec4 w = iModel * vec4(aPos, 1.0);
  // Normals go through the inverse transpose; for rotation times scale that is M / scale^2.
  vec3 s2 = max(vec3(dot(iModel[0].xyz, iModel[0].xyz), dot(iModel[1].xyz, iModel[1].xyz),
                     dot(iModel[2].xyz, iModel[2].xyz)), vec3(1e-8));
  vec3 n = normalize(mat3(iModel) * (aNormal / s2));
  vec3 v = normalize(uEye - w.xyz);
  // Both sides of a plane are lit as the side that faces the camera.
  if (dot(n, v) < 0.0) n = -n;
  float ndl = max(dot(n, -uLightDir), 0.0);
  vec3 ambient = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - w.xyz;
    float dist = length(d);
    float att = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
    ambient += uPointColor[i] * att * att * max(dot(n, d / max(dist, 1e-4)), 0.0);
  }
  vec3 h = normalize(v - uLightDir);
  vec3 specular = uLightColor * pow(max(dot(n, h), 0.0), 32.0) * 0.18 * ndl;
  // A faint grain in world space, so that wide flat ground shows speed and distance.
  float grain = sin(w.x * 0.37 + 1.7 * sin(w.z * 0.21)) * sin(w.z * 0.43 + 1.3 * sin(w.x * 0.17));
  vec4 tint = iColor * aColor;
  vec3 base = tint.rgb * (0.97 + 0.05 * grain);
  float fog = FogFactor(w.xyz);
  vec3 lit = Expose(base * (ambient + uLightColor * ndl) + specular);
#ifdef TEXTURED
  // The texture tints the lit colour in the fragment; fog goes over it there.
  vColor = vec4(lit, tint.a);
  vUv = aUv * iUv.zw + iUv.xy;
  vFog = fog;
#else
  vColor = vec4(mix(uFogColor, lit, fog), tint.a);
#endif
#ifdef SHADOWED
  vec3 dark = Expose(base * ambient);
#ifdef TEXTURED
  vShadowed = dark;
#else
  vShadowed = mix(uFogColor, dark, fog);
#endif
  // Shadow-map coordinates, pushed a little towards the sun against self-shadowing.
  vec4 sp = uShadowViewProj * vec4(w.xyz + n * 0.04, 1.0);
  vShadowPos = vec3(sp.xy * 0.5 + 0.5, min(sp.z * 0.5 + 0.5, 1.0));
#endif
  gl_Position = uViewProj * w;
}
)";

// Lighting, exposure and fog are all done per vertex: what is left per fragment is at most the
// material's texture and the shadow map, each read once.
const char* kMeshFs = R"(
in vec4 vColor;
#ifdef SHADOWED
in vec3 vShadowed;
in vec3 vShadowPos;
uniform sampler2DShadow uShadow;
#endif
#ifdef TEXTURED
in vec2 vUv;
in float vFog;
uniform sampler2D uTex;
uniform vec3 uFogColor;
#endif
out vec4 fragColor;
void main() {
  vec4 c = vColor;
#ifdef SHADOWED
  c.rgb = mix(vShadowed, c.rgb, texture(uShadow, vShadowPos));
#endif
#ifdef TEXTURED
  vec4 t = texture(uTex, vUv);
  c = vec4(mix(uFogColor, c.rgb * t.rgb, vFog), c.a * t.a);
#endif
  fragColor = c;
}
)";

// Reads the position and the model matrix at the same locations as the mesh shader, so the vertex
// arrays made by Upload serve the depth pass too.
const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 3) in mat4 iModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * iModel * vec4(aPos, 1.0); }
)";

// Nothing is written here because the shadow target has no colour attachment; the rasteriser
// stores the depth by itself.
const char* kDepthFs = R"(#version 330 core
void main() {}
)";

// The sky is a grid over the screen whose vertices work out the colour of their ray; the
// fragments only take it up, since a sky pixel is most of the picture and has no detail.
constexpr int kSkyColumns = 16, kSkyRows = 9;
// No vertex buffer is read: six vertices make a cell, as corners (0,0) (1,0) (1,1) and (0,0) (1,1)
// (0,1). Vertex 100 is cell 16, corner 4, so column 0 of row 1 plus (1,1), which lands at (1/16,
// 2/9) of the screen. kColumns and kRows must equal kSkyColumns and kSkyRows, from which DrawSky
// takes its vertex count. With z and w both 1 the depth is exactly the far plane, which passes a
// less-or-equal test against a cleared depth buffer and fails behind anything nearer.
const char* kSkyVs = R"(#version 330 core
uniform mat4 uInvViewProj;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uFlash;
out vec3 vColor;
const int kColumns = 16, kRows = 9;
void main() {
  int cell = gl_VertexID / 6, corner = gl_VertexID % 6;
  int dx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int dy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  vec2 p = vec2(float(cell % kColumns + dx) / float(kColumns), float(cell / kColumns + dy) / float(kRows)) * 2.0 - 1.0;
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, sqrt(dir.y)) : mix(uHorizon, uGround, min(1.0, -dir.y * 6.0));
  // The sun's glow, broad enough for the grid to carry it.
  float s = max(dot(dir, -uSunDir), 0.0);
  s *= s;
  s *= s;
  s *= s;
  c += uSunColor * (s * s * 0.45) + uFlash * max(dir.y, 0.2);
  vColor = c;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The sky colours get no fog: DrawSky has already mixed the haze into the horizon colour.
const char* kSkyFs = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The reduced-resolution view stretched over the window: one triangle that covers the screen and
// one filtered read a pixel (a framebuffer blit costs the software renderer twice as much).
const char* kUpscaleVs = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The smooth stretch comes from the linear filter EnsureTarget sets on the colour texture, so no
// weights are worked out here.
const char* kUpscaleFs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uView;
out vec4 fragColor;
void main() { fragColor = texture(uView, vUv); }
)";

// Texture coordinates from 0 to 1 become -1 to 1, so that the fragment shader can measure distance
// from the middle of the patch.
const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uModel;
out vec2 vUv;
void main() {
  vUv = aUv * 2.0 - 1.0;
  gl_Position = uViewProj * uModel * vec4(aPos, 1.0);
}
)";

// Up to 0.55 from the middle the patch has its full alpha of uStrength * 0.55. From there it fades
// over the remaining 0.45, reaching zero just at the quad's edge, so the quad itself never shows:
// at 0.775 along one axis d is 0.5 and half the alpha is left.
const char* kShadowFs = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform float uStrength;
void main() {
  // A rounded rectangle with soft edges.
  vec2 q = abs(vUv) - vec2(0.55);
  float d = length(max(q, 0.0)) / 0.45;
  float a = (1.0 - smoothstep(0.0, 1.0, d)) * uStrength * 0.55;
  fragColor = vec4(0.0, 0.0, 0.0, a);
}
)";

// The vertices are in world space already, so there is no model matrix and the position doubles as
// the point the fog is measured at.
const char* kLineVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vColor = aColor;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// ApplyFog is not declared in this string; the constructor splices it in with WithFog before
// building. Fog changes the colour but leaves the alpha alone.
const char* kLineFs = R"(#version 330 core
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
void main() { fragColor = vec4(ApplyFog(vColor.rgb, vWorld), vColor.a); }
)";

// The quad is spread along the camera's right and up axes, so it faces the viewer whatever its
// place. Locations 3 and 4 mean something else here than in the mesh shader, where the model
// matrix starts at 3; billboards therefore need a vertex array of their own.
const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iPosSize;
layout(location = 4) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vec3 w = iPosSize.xyz + (uRight * aPos.x + uUp * aPos.y) * iPosSize.w;
  vUv = aUv * 2.0 - 1.0;
  vColor = iColor;
  vWorld = w;
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Each particle is a round spot: full alpha within 0.3 of the middle, fading to none at 1. The
// quad's corners lie beyond that and are discarded before the fog is worked out for them. Like the
// line shader it gets ApplyFog through WithFog.
const char* kParticleFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
void main() {
  float a = 1.0 - smoothstep(0.3, 1.0, length(vUv));
  if (a <= 0.0) discard;
  fragColor = vec4(ApplyFog(vColor.rgb, vWorld), vColor.a * a);
}
)";

// Puts the fog functions behind the first line of the head, because GLSL wants #version ahead of
// any other code. The head must therefore start with a #version line that ends in a newline. The
// body may be empty when the head already holds the whole shader.
std::string WithFog(const char* head, const char* body) {
  std::string s = head;
  const auto nl = s.find('\n');
  s.insert(nl + 1, kFogGlsl);
  return s + body;
}

// Both forms write to the program in use at the moment, as glUniform calls do, so Use() has to
// come first.
void Uniform3(int location, const Vec3& v) { glUniform3fv(location, 1, glm::value_ptr(v)); }
// The program passed in serves to look up the location; it is not made current here.
void Uniform3(const GlProgram& p, const char* name, const Vec3& v) { Uniform3(p.Uniform(name), v); }

// glm keeps its matrices column by column, the layout GL expects, hence no transposing.
void SetMatrix(int location, const glm::mat4& m) { glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(m)); }
void SetMatrix(const GlProgram& p, const char* name, const glm::mat4& m) { SetMatrix(p.Uniform(name), m); }

/// The six planes of a view volume, pointing inward.
std::array<Vec4, 6> FrustumPlanes(const glm::mat4& m) {
  // glm indexes by column first, so the rows have to be gathered across the four columns. Clip
  // space keeps a point when -w <= x, y, z <= w, and each plane is one of those conditions written
  // as a row sum or difference: r3 + r0 is w + x >= 0, the left side.
  const Vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]}, r1{m[0][1], m[1][1], m[2][1], m[3][1]},
      r2{m[0][2], m[1][2], m[2][2], m[3][2]}, r3{m[0][3], m[1][3], m[2][3], m[3][3]};
  std::array<Vec4, 6> p{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  // Scaled to unit normals so that the plane equation gives true distances, which SphereInside
  // compares with a radius. The lower limit avoids a division by zero for a degenerate matrix.
  for (auto& q : p) q /= std::max(glm::length(Vec3(q)), 1e-12f);
  return p;
}

// True also for a sphere that merely touches the volume: it is turned down only when it lies
// wholly behind one plane. Near the volume's corners a sphere outside can still pass, which costs
// a needless draw but never loses something visible.
bool SphereInside(const std::array<Vec4, 6>& planes, Vec3 c, float r) {
  for (const auto& p : planes)
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  // No plane has the sphere wholly behind it, so it has to be drawn.
  return true;
}

// Points the instance attributes of the bound vertex array at a byte offset into whatever buffer
// is bound to GL_ARRAY_BUFFER. The draws used here cannot start at a given instance, so a batch's
// place in the shared buffer is set through these pointers before each draw.
void SetInstanceAttributes(std::size_t offset) {
  // A mat4 attribute takes four locations in a row, one for each column, here 3 to 6.
  for (int c = 0; c < 4; ++c)
    glVertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<void*>(offset + offsetof(MeshInstance, model) + sizeof(Vec4) * static_cast<std::size_t>(c)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(offset + offsetof(MeshInstance, color)));
  glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(offset + offsetof(MeshInstance, uv)));
}

}  // namespace

// Builds one variant of the mesh shader and keeps its uniform locations, which spares a lookup by
// name at every program switch. On failure it returns before any location is stored.
bool SceneRenderer::MeshProgram::Build(const char* name, bool textured, bool shadowed) {
  std::string defines;
  if (textured) defines += "#define TEXTURED 1\n";
  if (shadowed) defines += "#define SHADOWED 1\n";
  // The final order is #version, the defines, the fog functions, then head and body. The defines
  // go in last but right behind the first line, so they stand ahead of each #ifdef that asks for
  // them.
  std::string vs = WithFog(kMeshVsHead, kMeshVsBody);
  vs.insert(vs.find('\n') + 1, defines);
  // The fragment source has no #version line of its own, since the defines must come between that
  // line and the code.
  const std::string fs = "#version 330 core\n" + defines + kMeshFs;
  if (!program.Build(name, vs.c_str(), fs.c_str())) return false;
  const GlProgram& p = program;
  viewProj = p.Uniform("uViewProj");
  lightDir = p.Uniform("uLightDir");
  lightColor = p.Uniform("uLightColor");
  ambSky = p.Uniform("uAmbSky");
  ambGround = p.Uniform("uAmbGround");
  pointCount = p.Uniform("uPointCount");
  pointPos = p.Uniform("uPointPos");
  pointColor = p.Uniform("uPointColor");
  fogColor = p.Uniform("uFogColor");
  fogDensity = p.Uniform("uFogDensity");
  eye = p.Uniform("uEye");
  tex = p.Uniform("uTex");
  shadow = p.Uniform("uShadow");
  shadowViewProj = p.Uniform("uShadowViewProj");
  // Sampler uniforms stay with the program once set, so texture unit 0 for the material and unit 1
  // for the shadow map are fixed here. The draw methods bind their textures to match.
  p.Use();
  glUniform1i(tex, 0);
  glUniform1i(shadow, 1);
  return true;
}

// Sets up what does not depend on a scene: programs, basic shapes, stream buffers and the vertex
// arrays for billboards, lines and sky. A shader that fails to build does not stop construction;
// it leaves ok_ false, and Draw then just clears the window.
SceneRenderer::SceneRenderer(const std::filesystem::path& textureFolder) : textures_(textureFolder) {
  const std::string lineFs = WithFog(kLineFs, "");
  const std::string particleFs = WithFog(kParticleFs, "");
  // The place in meshPrograms_ is a code the draw methods rely on: 1 is added for a texture and 2
  // for shadows, so index 3 is both. Reordering these builds would make them pick the wrong
  // shader. The chain ends at the first failure, leaving later programs unbuilt.
  ok_ = meshPrograms_[0].Build("mesh", false, false) && meshPrograms_[1].Build("textured mesh", true, false) &&
        meshPrograms_[2].Build("shadowed mesh", false, true) && meshPrograms_[3].Build("shadowed textured mesh", true, true) &&
        depthProgram_.Build("depth", kDepthVs, kDepthFs) && skyProgram_.Build("sky", kSkyVs, kSkyFs) &&
        shadowProgram_.Build("shadow", kShadowVs, kShadowFs) && lineProgram_.Build("line", kLineVs, lineFs.c_str()) &&
        particleProgram_.Build("particle", kParticleVs, particleFs.c_str()) &&
        upscaleProgram_.Build("upscale", kUpscaleVs, kUpscaleFs);
  depthViewProj_ = depthProgram_.Uniform("uViewProj");
  const auto* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString may return null, so the name is tested before it is looked at.
  software_ = rendererName && RenderQuality::IsSoftwareRenderer(rendererName);
  if (software_) engine::Log::Infof("renderer: {} rasterises on the CPU; the quality levels draw fewer pixels", rendererName);
  glGenBuffers(1, &instanceVbo_);
  glGenBuffers(1, &particleVbo_);
  // Planes are left out because they come in grids of their own; MeshOf builds those when a batch
  // first asks for one.
  for (int s = 0; s < PrimitiveMeshes::kShapeCount; ++s)
    for (int lod = 0; s != static_cast<int>(engine::MeshPrimitive::Shape::Plane) && lod < SceneCollector::kLodCount; ++lod)
      meshes_[static_cast<std::size_t>(s)][static_cast<std::size_t>(lod)] =
          Upload(PrimitiveMeshes::Build(static_cast<engine::MeshPrimitive::Shape>(s), lod), true);
  // Not instanced: DrawShadows draws the patches one at a time, each with its own model uniform.
  quad_ = Upload(PrimitiveMeshes::Quad(), false);
  // The same quad again, but a vertex array holds its attribute set-up, and the billboard's
  // per-instance layout added below must not end up on quad_. It is uploaded as not instanced
  // because attributes 3 and 4 are laid out here by hand.
  billboard_ = Upload(PrimitiveMeshes::Quad(), false);
  glBindVertexArray(billboard_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glEnableVertexAttribArray(3);
  // Four floats from the position onward, so the size must directly follow the position in
  // Billboard; the shader reads it as iPosSize.w.
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard), reinterpret_cast<void*>(offsetof(Billboard, position)));
  // A divisor of 1 moves on once per billboard instead of once per vertex.
  glVertexAttribDivisor(3, 1);
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard), reinterpret_cast<void*>(offsetof(Billboard, color)));
  glVertexAttribDivisor(4, 1);

  glGenVertexArrays(1, &lineVao_);
  glGenBuffers(1, &lineVbo_);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glEnableVertexAttribArray(0);
  // These pointers are set once: they refer to the buffer by name, and DrawLines refills that same
  // buffer.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, color)));
  // Has no attributes at all, but a core profile refuses to draw without a vertex array bound. The
  // sky and the upscale triangle both use it and take their positions from gl_VertexID.
  glGenVertexArrays(1, &skyVao_);
  glBindVertexArray(0);
  // Material textures are read with one mip level per fragment: blending two levels doubles the
  // cost of the read for a difference nobody sees at driving speed.
  glVertexAttrib4f(9, 1, 1, 1, 1);
  groundTexture_ = textures_.Find("ground");
  // A sampler object bound to a texture unit overrides the texture's own filter and wrap settings.
  // That is why the draw methods unbind it from unit 0 when they are done.
  glGenSamplers(1, &sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  static_assert(sizeof(Billboard) == 8 * sizeof(float), "billboards are read as two vec4s");
}

// Deleting the name 0 is ignored by GL, so meshes that were never uploaded and targets that were
// never made need no test.
SceneRenderer::~SceneRenderer() {
  // Enough for meshes that come straight from Upload, which makes no colour buffer. Those from
  // UploadRenderMesh may have one and go through Drop instead.
  auto drop = [](GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  };
  for (auto& shape : meshes_)
    for (auto& m : shape) drop(m);
  for (auto& m : modelMeshes_) drop(m);
  for (auto& m : planeMeshes_) drop(m);
  for (auto& [key, own] : ownMeshes_) Drop(own.mesh);
  for (auto& [key, st] : staticMeshes_) Drop(st.mesh);
  drop(quad_);
  drop(billboard_);
  for (Target* t : {&shadowMap_, &scaled_}) {
    glDeleteFramebuffers(1, &t->fbo);
    glDeleteTextures(1, &t->color);
    glDeleteTextures(1, &t->depth);
  }
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteBuffers(1, &particleVbo_);
  glDeleteBuffers(1, &lineVbo_);
  glDeleteVertexArrays(1, &lineVao_);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteSamplers(1, &sampler_);
}

// Copies the data into new GPU buffers and returns their names. GpuMesh is handed on by value
// here, and freeing the names is left to Drop or the destructor.
SceneRenderer::GpuMesh SceneRenderer::Upload(const MeshData& data, bool instanced) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
               GL_STATIC_DRAW);
  // The index buffer's binding is part of the vertex array, so it must be bound while m.vao is,
  // and it need not be bound again for drawing.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  // Turns on the instance attributes, model matrix, colour and uv, without saying where they are
  // read from. SetInstanceAttributes has to supply that before the mesh is drawn.
  if (instanced) {
    for (int i = 3; i <= 8; ++i) {
      glEnableVertexAttribArray(static_cast<GLuint>(i));
      glVertexAttribDivisor(static_cast<GLuint>(i), 1);
    }
  }
  m.indexCount = static_cast<int>(data.indices.size());
  // Keeps later buffer bindings from changing this vertex array. GL_ARRAY_BUFFER is not covered by
  // that and stays on this mesh's vertex buffer.
  glBindVertexArray(0);
  return m;
}

// Finds the mesh for a batch, uploading it if this is its first use. A geometry index of 0 or more
// wins over the shape. The reference can become invalid at the next call, because modelMeshes_ may
// grow, so it is meant to be used at once.
const SceneRenderer::GpuMesh& SceneRenderer::MeshOf(const MeshBatch& b) {
  if (b.geometry >= 0) {
    const auto at = static_cast<std::size_t>(b.geometry);
    if (at >= modelMeshes_.size()) modelMeshes_.resize(at + 1);
    GpuMesh& m = modelMeshes_[at];
    // A non-zero vertex array marks the slot as filled.
    if (!m.vao) {
      MeshData data;
      // An unknown geometry is uploaded empty: the slot then counts as filled, the lookup is not
      // repeated each frame, and the draw has zero indices. Model vertices get uv (0,0), so a
      // textured one reads the single spot given by its instance's uv offset.
      if (const engine::ModelPrimitive* prim = engine::Models::Geometry(b.geometry)) {
        data.vertices.reserve(prim->positions.size());
        for (std::size_t i = 0; i < prim->positions.size(); ++i) data.vertices.push_back({prim->positions[i], prim->normals[i], {0, 0}});
        data.indices = prim->indices;
      }
      m = Upload(data, true);
    }
    return m;
  }
  if (b.shape == engine::MeshPrimitive::Shape::Plane) {
    // Out-of-range levels are clamped to a valid slot, so a batch asking for more detail levels
    // than there are gets the last one.
    GpuMesh& m = planeMeshes_[static_cast<std::size_t>(std::clamp(b.lod, 0, PrimitiveMeshes::kPlaneGrids - 1))];
    if (!m.vao) m = Upload(PrimitiveMeshes::Build(b.shape, b.lod), true);
    return m;
  }
  return meshes_[static_cast<std::size_t>(b.shape)][static_cast<std::size_t>(std::clamp(b.lod, 0, SceneCollector::kLodCount - 1))];
}

// For whole meshes drawn instanced: 36 indices and 10 instances add one draw call and 120
// triangles.
void SceneRenderer::Count(const GpuMesh& mesh, long long instances) {
  ++drawCalls_;
  triangles_ += static_cast<long long>(mesh.indexCount / 3) * instances;
}

// Makes or resizes an offscreen target; with color false it becomes a depth map to be read with
// comparison. The early return makes it cheap to call every frame. It leaves the window's
// framebuffer bound, so callers bind the target themselves afterwards. False means the target is
// unusable and the caller has to do without it.
bool SceneRenderer::EnsureTarget(Target& t, int width, int height, bool color) {
  if (t.fbo && t.width == width && t.height == height) return true;
  // The names are kept when the size changes; just the storage behind them is specified anew.
  if (!t.fbo) glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  if (color) {
    if (!t.color) glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // One level, clamped: a repeating texture of any size costs the software renderer a division
    // a texel, and the stretch over the window reads every pixel of it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  }
  if (!t.depth) glGenTextures(1, &t.depth);
  glBindTexture(GL_TEXTURE_2D, t.depth);
#ifdef TORVANE_GLES
  // WebGL 2 takes a 24-bit depth texture only from unsigned ints.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
#else
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
#endif
  if (!color) {
    // Compared as it is read: "lit" from 0 to 1 (filtered over 2x2 texels with soft shadows).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Needed because the mesh shader reads the map through a sampler2DShadow: the lookup returns
    // the outcome of comparing depths, not the stored depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // Beyond the map everything is lit.
#ifdef TORVANE_GLES
    // ES has no border colour: the map's edge texels reach beyond it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
#else
    // Outside the map the lookup reads the border depth of 1. The shader caps its own depth at 1,
    // so the less-or-equal comparison succeeds there and the surface counts as lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const float border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    // This framebuffer has no colour attachment, and desktop GL 3.3 calls one incomplete while it
    // still names a colour buffer to draw to or read from. The setting belongs to the framebuffer
    // bound now, not to the context.
    glDrawBuffer(GL_NONE);
#endif
    glReadBuffer(GL_NONE);
  } else {
    // The depth of a colour target serves the depth test and is not sampled by the shaders here,
    // so filtering it would be of no use.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The size is noted even on failure, but fbo is zeroed then, and the test at the top asks for
  // both. A failed target is thus tried again at the next call instead of being taken for ready.
  t.width = width;
  t.height = height;
  if (!complete) {
    engine::Log::Warningf("renderer: a {}x{} offscreen target is not supported here; drawing without it", width, height);
    glDeleteFramebuffers(1, &t.fbo);
    t.fbo = 0;
  }
  return complete;
}

// Fills the frame's instance buffer in one go: scene batches, map batches, casters, own meshes,
// then a single identity instance. With scene batches of 10, 0 and 5 instances, two own meshes and
// nothing else, there are 18 slots; the batches start at 0, 10 and 10, the own meshes at 15 and
// the identity at 17, each times sizeof(MeshInstance). It has to run before any pass.
void SceneRenderer::UploadInstances(const SceneView& view) {
  // Uploaded first: their tiling goes into their instances, and an upload binds buffers of its own.
  for (const OwnMesh& m : view.ownMeshes) OwnMeshOnGpu(*m.mesh);
  // The extra one is the identity instance at the end. The count must cover everything written
  // below, since glBufferSubData cannot enlarge the buffer.
  std::size_t total = view.ownMeshes.size() + 1;
  for (const auto* list : {&view.batches, &view.mapBatches, &view.casterBatches})
    for (const auto& b : *list) total += b.instances.size();
  // Kept parallel to the batch lists: the drawing loops use the same index for a batch and its
  // offset.
  instanceOffsets_.assign(view.batches.size(), 0);
  mapOffsets_.assign(view.mapBatches.size(), 0);
  casterOffsets_.assign(view.casterBatches.size(), 0);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Passing no data gives the buffer fresh storage, so the driver need not wait until draws of the
  // previous frame have finished reading the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(MeshInstance)), nullptr, GL_STREAM_DRAW);
  std::size_t offset = 0;
  auto upload = [&](const std::vector<MeshBatch>& batches, std::vector<std::size_t>& offsets) {
    for (std::size_t i = 0; i < batches.size(); ++i) {
      const auto& b = batches[i];
      // Recorded before the test for an empty batch, so the offsets stay in step with the batches
      // even where nothing is uploaded.
      offsets[i] = offset;
      if (b.instances.empty()) continue;
      const std::size_t bytes = b.instances.size() * sizeof(MeshInstance);
      glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), b.instances.data());
      offset += bytes;
    }
  };
  upload(view.batches, instanceOffsets_);
  upload(view.mapBatches, mapOffsets_);
  upload(view.casterBatches, casterOffsets_);
  ownOffset_ = offset;
  std::vector<MeshInstance> own;
  own.reserve(view.ownMeshes.size() + 1);
  for (const OwnMesh& m : view.ownMeshes) {
    // Worked out by OwnMeshOnGpu, which the loop at the top has called for each of these meshes.
    const float tiles = ownMeshes_[m.mesh].tiles;
    // In the uv vector x and y shift and z and w scale, so the mesh's own coordinates are simply
    // multiplied by the tile count.
    own.push_back({m.model, Vec4(m.mesh->color.r, m.mesh->color.g, m.mesh->color.b, m.mesh->color.a), Vec4(0, 0, tiles, tiles)});
  }
  identityOffset_ = offset + view.ownMeshes.size() * sizeof(MeshInstance);
  // Used by DrawStatics for all its meshes: their vertices are drawn where they stand, in white so
  // that the vertex colours come through, and with their uvs unchanged.
  own.push_back({glm::mat4(1.0f), Vec4(1), Vec4(0, 0, 1, 1)});
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(own.size() * sizeof(MeshInstance)),
                    own.data());
}

// Resetting the struct matters as much as the deletes: a zero vao is what the caches take as a
// sign to upload again.
void SceneRenderer::Drop(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
  if (m.cbo) glDeleteBuffers(1, &m.cbo);
  m = {};
}

// Fills gaps in the mesh instead of refusing it: a missing normal points up and a missing uv is
// zero.
SceneRenderer::GpuMesh SceneRenderer::UploadRenderMesh(const engine::RenderMesh& mesh) {
  MeshData data;
  data.vertices.reserve(mesh.positions.size());
  for (std::size_t i = 0; i < mesh.positions.size(); ++i)
    data.vertices.push_back({mesh.positions[i], i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0),
                             i < mesh.uvs.size() ? mesh.uvs[i] : engine::Vec2(0)});
  data.indices = mesh.indices;
  GpuMesh gpu = Upload(data, true);
  // Colours are taken only when there is one for each vertex, as a shorter buffer would be read
  // past its end. Otherwise attribute 9 stays off and the shader reads the constant white set in
  // the constructor.
  if (!mesh.colors.empty() && mesh.colors.size() == mesh.positions.size()) {
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.cbo);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.cbo);
    static_assert(sizeof(engine::Color) == 4 * sizeof(float), "colours are read as vec4s");
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.colors.size() * sizeof(engine::Color)), mesh.colors.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(9);
    // No divisor is set, so unlike the instance attributes beside it this one advances per vertex.
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(engine::Color), nullptr);
    glBindVertexArray(0);
  }
  return gpu;
}

// Sorts the triangles into an 8 by 8 grid over x and z and returns a copy of the mesh whose index
// buffer holds one cell after another. Vertices stay as they are. Each chunk notes its run of
// indices and its bounds, so DrawOwnMeshes can skip what is out of view without splitting the mesh
// into several buffers.
engine::RenderMesh SceneRenderer::Chunked(const engine::RenderMesh& mesh, std::vector<MeshChunk>& chunks) {
  constexpr int kSide = 8;
  chunks.clear();
  engine::RenderMesh out = mesh;
  // The chunk list stays empty in this case, and since DrawOwnMeshes goes by chunks it draws
  // nothing for such a mesh.
  if (mesh.positions.empty() || mesh.indices.size() < 3) return out;
  Vec3 lo = mesh.positions[0], hi = lo;
  for (const Vec3& p : mesh.positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  // The lower limit keeps a mesh with no extent along an axis from dividing by zero; its triangles
  // then share the first cell of that axis.
  const float sx = std::max(hi.x - lo.x, 1e-3f) / kSide, sz = std::max(hi.z - lo.z, 1e-3f) / kSide;
  std::vector<std::vector<std::uint32_t>> cells(kSide * kSide);
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
    // A triangle that names a vertex the mesh does not have is left out, both from the bounds and
    // from the new index buffer.
    if (a >= mesh.positions.size() || b >= mesh.positions.size() || c >= mesh.positions.size()) continue;
    const Vec3 centre = (mesh.positions[a] + mesh.positions[b] + mesh.positions[c]) / 3.0f;
    // A triangle belongs to the cell of its centre. If x runs from 0 to 80 and z likewise, cells
    // are 10 wide, and a centre at x 35, z 12 falls in column 3, row 1, which is cell 11. A centre
    // right on the far edge would give 8 and is clamped to 7.
    const int cx = std::clamp(static_cast<int>((centre.x - lo.x) / sx), 0, kSide - 1),
              cz = std::clamp(static_cast<int>((centre.z - lo.z) / sz), 0, kSide - 1);
    cells[static_cast<std::size_t>(cz * kSide + cx)].insert(cells[static_cast<std::size_t>(cz * kSide + cx)].end(), {a, b, c});
  }
  out.indices.clear();
  for (const auto& cell : cells) {
    if (cell.empty()) continue;
    MeshChunk chunk;
    chunk.first = static_cast<int>(out.indices.size());
    chunk.count = static_cast<int>(cell.size());
    // The bounds come from the triangles' corners, not from the grid cell, because a triangle may
    // reach well beyond the cell its centre lies in.
    chunk.min = chunk.max = mesh.positions[cell[0]];
    for (std::uint32_t i : cell) {
      chunk.min = glm::min(chunk.min, mesh.positions[i]);
      chunk.max = glm::max(chunk.max, mesh.positions[i]);
    }
    out.indices.insert(out.indices.end(), cell.begin(), cell.end());
    chunks.push_back(chunk);
  }
  return out;
}

// Returns the GPU copy of a mesh, remaking it when the revision differs. The cache goes by address
// and revision, so a mesh changed in place shows its new shape only once its revision changes as
// well. The tile count is part of the entry and is renewed with it.
const SceneRenderer::GpuMesh& SceneRenderer::OwnMeshOnGpu(const engine::RenderMesh& mesh) {
  OwnGpuMesh& own = ownMeshes_[&mesh];
  if (own.revision != mesh.revision || own.mesh.vao == 0) {
    // The old buffers must go first, since the assignment below overwrites their names.
    if (own.mesh.vao) Drop(own.mesh);
    own.mesh = UploadRenderMesh(Chunked(mesh, own.chunks));
    own.revision = mesh.revision;
    // The ground texture is laid in tiles of a fixed size, whatever span the mesh's uvs cover.
    constexpr float kGroundTile = 6;
    float x0 = 0, x1 = 0, u0 = 0, u1 = 0;
    // Takes the span of x and of u over the vertices that have both; the first vertex sets the
    // start of each range.
    for (std::size_t i = 0; i < mesh.positions.size() && i < mesh.uvs.size(); ++i) {
      x0 = i ? std::min(x0, mesh.positions[i].x) : mesh.positions[i].x;
      x1 = i ? std::max(x1, mesh.positions[i].x) : mesh.positions[i].x;
      u0 = i ? std::min(u0, mesh.uvs[i].x) : mesh.uvs[i].x;
      u1 = i ? std::max(u1, mesh.uvs[i].x) : mesh.uvs[i].x;
    }
    // A mesh 120 units wide whose u runs from 0 to 1 gets 120 / 1 / 6 = 20 tiles, one every 6
    // units; if u runs from 0 to 4 the factor is 5 and the tiles are just as large. Only x and u
    // are measured and the result is used for both directions. Without a usable span of u the
    // factor is 1.
    own.tiles = u1 - u0 > 1e-6f ? std::clamp((x1 - x0) / (u1 - u0) / kGroundTile, 1e-3f, 1e4f) : 1;
  }
  return own.mesh;
}

// Keeps an entry only if the view lists the same mesh at the same revision. The key is compared
// but not followed, so the mesh behind a dropped entry may already be gone; the revision is read
// through the view's own pointer.
void SceneRenderer::DropUnusedOwnMeshes(const SceneView& view) {
  for (auto it = ownMeshes_.begin(); it != ownMeshes_.end();) {
    const bool used = std::any_of(view.ownMeshes.begin(), view.ownMeshes.end(),
                                  [&](const OwnMesh& m) { return m.mesh == it->first && m.mesh->revision == it->second.revision; });
    if (used) {
      ++it;
      continue;
    }
    Drop(it->second.mesh);
    // Erasing gives back the next entry, which is why the loop header has no increment.
    it = ownMeshes_.erase(it);
  }
}

// Like OwnMeshOnGpu, but without chunks or tiling, since these meshes are drawn whole.
const SceneRenderer::GpuMesh& SceneRenderer::StaticOnGpu(const engine::RenderMesh& mesh) {
  StaticGpuMesh& s = staticMeshes_[&mesh];
  if (s.revision != mesh.revision || s.mesh.vao == 0) {
    if (s.mesh.vao) Drop(s.mesh);
    s.mesh = UploadRenderMesh(mesh);
    s.revision = mesh.revision;
  }
  // The stamp DropStaleStatics goes by; being fetched for a draw, also one into the shadow map,
  // keeps a mesh alive.
  s.lastFrame = frame_;
  return s.mesh;
}

void SceneRenderer::DropStaleStatics() {
  // A patch behind the camera comes back into view soon; one not drawn for a few seconds, or
  // replaced by a remade one, goes.
  constexpr std::uint64_t kKeepFrames = 300;
  // A mesh last drawn in frame 1000 is still there at the end of frame 1300 and goes in frame
  // 1301. The difference is unsigned, which works because stamps are taken from frame_ and it only
  // counts up.
  for (auto it = staticMeshes_.begin(); it != staticMeshes_.end();) {
    if (frame_ - it->second.lastFrame <= kKeepFrames) {
      ++it;
      continue;
    }
    Drop(it->second.mesh);
    it = staticMeshes_.erase(it);
  }
}

// Draws meshes that need no placing, each with the identity instance. With depthOnly it fills the
// shadow map: no lights, materials or mesh programs, and the culling is left as the caller set it.
// Otherwise it picks a mesh program for each entry.
void SceneRenderer::DrawStatics(const SceneView& view, const std::vector<StaticDraw>& list, const glm::mat4& viewProj,
                                engine::Vec3 eye, bool shadows, float fogDensity, bool depthOnly) {
  if (list.empty()) return;
  // Depth needs no lights, which saves copying and sorting them.
  const NearLights lights = depthOnly ? NearLights{} : NearestLights(view);
  if (depthOnly) {
    depthProgram_.Use();
    SetMatrix(depthViewProj_, viewProj);
  } else {
    if (shadows) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, shadowMap_.depth);
    }
    glBindSampler(0, sampler_);
    glEnable(GL_CULL_FACE);
  }
  const MeshProgram* current = nullptr;
  for (const StaticDraw& d : list) {
    const GpuMesh& mesh = StaticOnGpu(*d.mesh);
    if (mesh.indexCount == 0) continue;
    if (!depthOnly) {
      const unsigned tex = textures_.GlTexture(d.texture);
      // An entry out of shadow range uses the program without shadows, sparing the map read for
      // each of its fragments.
      const MeshProgram& prog = meshPrograms_[(tex ? 1u : 0u) + (shadows && d.inShadowRange ? 2u : 0u)];
      // Switching sets the whole group of uniforms again, so it happens just when the variant
      // changes; entries of one kind that follow each other share one switch.
      if (&prog != current) {
        current = &prog;
        UseMeshProgram(prog, view, viewProj, eye, fogDensity, lights);
      }
      if (tex) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
      }
    }
    glBindVertexArray(mesh.vao);
    // StaticOnGpu may have uploaded a mesh a moment ago and left that mesh's buffer bound, so the
    // instance buffer is bound again before the pointers are set.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    SetInstanceAttributes(identityOffset_);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, 1);
    Count(mesh, 1);
  }
  if (!depthOnly) {
    // Left in place, the sampler would override the settings of whatever is bound to unit 0 next,
    // such as the clamping of the reduced view's colour texture.
    glBindSampler(0, 0);
    glActiveTexture(GL_TEXTURE0);
  }
}

// Draws the meshes that are kept in chunks, testing each chunk against the view volume. With
// mapOnly those not marked for the map are passed over. One program serves them all, chosen by
// whether the ground texture is there and whether shadows are on.
void SceneRenderer::DrawOwnMeshes(const SceneView& view, const glm::mat4& viewProj, engine::Vec3 eye, bool shadows,
                                  float fogDensity, bool mapOnly) {
  if (view.ownMeshes.empty()) return;
  if (shadows) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_.depth);
  }
  // One filtered read of a small tiled texture at the nearest mip level: the cheapest detail a
  // software renderer can give the ground.
  const unsigned ground = textures_.GlTexture(groundTexture_);
  glActiveTexture(GL_TEXTURE0);
  if (ground) {
    glBindTexture(GL_TEXTURE_2D, ground);
    glBindSampler(0, sampler_);
  }
  UseMeshProgram(meshPrograms_[(ground ? 1u : 0u) + (shadows ? 2u : 0u)], view, viewProj, eye, fogDensity, NearestLights(view));
  // These surfaces are drawn from both sides; the shader turns the normal towards the viewer.
  glDisable(GL_CULL_FACE);
  const auto planes = FrustumPlanes(viewProj);
  for (std::size_t i = 0; i < view.ownMeshes.size(); ++i) {
    if (mapOnly && !view.ownMeshes[i].mesh->onMap) continue;
    const GpuMesh& mesh = OwnMeshOnGpu(*view.ownMeshes[i].mesh);
    const OwnGpuMesh& own = ownMeshes_[view.ownMeshes[i].mesh];
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // The index counts the view's whole list, including meshes skipped for the map, because
    // UploadInstances laid the instances out in that order.
    SetInstanceAttributes(ownOffset_ + i * sizeof(MeshInstance));
    // Only the chunks in view, neighbouring runs of the index buffer drawn as one.
    const glm::mat4& model = view.ownMeshes[i].model;
    // The run collected so far, as a first index and a count; a count of zero means there is
    // nothing to draw.
    int runFirst = 0, runCount = 0;
    auto flush = [&] {
      if (runCount == 0) return;
      glDrawElementsInstanced(GL_TRIANGLES, runCount, GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(static_cast<std::size_t>(runFirst) * sizeof(std::uint32_t)), 1);
      // Counted by hand, since Count would add the triangles of the whole mesh and not of this
      // run.
      ++drawCalls_;
      triangles_ += runCount / 3;
      runCount = 0;
    };
    for (const auto& c : own.chunks) {
      const Vec3 centre(model * Vec4((c.min + c.max) * 0.5f, 1));
      // The sphere around the chunk's box, carried through the model matrix; the w of 0 keeps the
      // translation out of the length. A box from (0,0,0) to (6,0,8) under an identity matrix has
      // a diagonal of 10, so the radius is 5 around (3,0,4).
      const float radius = glm::length(Vec3(model * Vec4(c.max - c.min, 0))) * 0.5f;
      if (!SphereInside(planes, centre, radius)) {
        flush();
        continue;
      }
      // Chunks that lie next to each other in the index buffer join up: a run from 0 with 30
      // indices followed by a chunk starting at 30 with 60 becomes one draw of 90.
      if (runCount > 0 && runFirst + runCount == c.first) {
        runCount += c.count;
      } else {
        flush();
        runFirst = c.first;
        runCount = c.count;
      }
    }
    // The last run has no following chunk to trigger it.
    flush();
  }
  glBindSampler(0, 0);
}

// Renders one frame into the window. Instances are uploaded once and shared by the passes, which
// run in the order listed, so a shadow pass has to stand ahead of the scene pass that reads its
// map. Caches are trimmed at the end, when no pass needs their meshes any more.
void SceneRenderer::Draw(const SceneView& view, int width, int height) {
  ++frame_;
  drawCalls_ = 0;
  triangles_ = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  // glClear leaves depth alone while the depth mask is off, so it is switched on before any
  // clearing.
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  // Without a camera or working shaders the window still gets a plain colour instead of stale
  // contents.
  if (!view.hasCamera || !ok_) {
    glClearColor(0.08f, 0.09f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  UploadInstances(view);
  for (const RenderPass& pass : view.passes) {
    switch (pass.kind) {
      case RenderPass::Kind::Shadow: ShadowPass(view, pass); break;
      case RenderPass::Kind::Scene: ScenePass(view, pass, width, height); break;
      case RenderPass::Kind::Minimap: MinimapPass(view, pass, width, height); break;
    }
  }
  // Leaves the window bound with depth test and scissor off, so that what is drawn afterwards does
  // not inherit the last pass's settings.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glBindVertexArray(0);
  DropUnusedOwnMeshes(view);
  DropStaleStatics();
}

// Renders the casters' depth from the sun's view. If the map is turned off or cannot be made it
// returns early, and ScenePass then falls back on soft patches.
void SceneRenderer::ShadowPass(const SceneView& view, const RenderPass& pass) {
  const int size = quality_.shadowMapSize;
  if (size <= 0 || !EnsureTarget(shadowMap_, size, size, false)) return;
  // Set each time because the quality can change while the size stays the same, in which case
  // EnsureTarget returns without touching the texture.
  const GLint filter = quality_.softShadows ? GL_LINEAR : GL_NEAREST;
  glBindTexture(GL_TEXTURE_2D, shadowMap_.depth);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowMap_.fbo);
  glViewport(0, 0, size, size);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Both faces: the sun's view is mirrored relative to the scene's, and thin parts need both.
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth a little away from the sun, more on slanted faces, so that a lit
  // surface does not shadow itself through rounding. It works together with the small shift along
  // the normal in the mesh shader.
  glPolygonOffset(2.0f, 4.0f);
  depthProgram_.Use();
  SetMatrix(depthViewProj_, pass.projection * pass.view);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (std::size_t i = 0; i < view.casterBatches.size(); ++i) {
    const MeshBatch& b = view.casterBatches[i];
    if (b.instances.empty()) continue;
    const GpuMesh& mesh = MeshOf(b);
    glBindVertexArray(mesh.vao);
    SetInstanceAttributes(casterOffsets_[i]);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.instances.size()));
    Count(mesh, static_cast<long long>(b.instances.size()));
  }
  // The last argument selects the depth program, so the shadow and fog arguments have no effect
  // here.
  DrawStatics(view, view.staticCasters, pass.projection * pass.view, pass.eye, false, 0, true);
  // The ground only receives: what it would add to the map is hidden under the casters anyway.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Draws the main view: solid things first, then the ground, then the sky, so the depth test can
// reject covered fragments before they are shaded. What is see-through comes last, blended over
// the finished picture.
void SceneRenderer::ScenePass(const SceneView& view, const RenderPass& pass, int width, int height) {
  // A reduced resolution draws into an offscreen target that is then stretched over the window.
  const float scale = std::clamp(quality_.resolutionScale, 0.25f, 1.0f);
  // At a scale of 0.5 a window of 1920 by 1080 is drawn at 960 by 540. The minimum of 1 keeps a
  // tiny window from asking for an empty texture.
  const int w = std::max(1, static_cast<int>(static_cast<float>(width) * scale)),
            h = std::max(1, static_cast<int>(static_cast<float>(height) * scale));
  // Close to full scale the detour is not worth it. If the target cannot be made, the scene goes
  // straight to the window at full size.
  const bool offscreen = scale < 0.999f && EnsureTarget(scaled_, w, h, true);
  glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? scaled_.fbo : 0);
  glViewport(0, 0, offscreen ? w : width, offscreen ? h : height);
  glDepthMask(GL_TRUE);
  using Flags = engine::Camera::ClearFlags;
  if (view.clearFlags == Flags::SolidColor) {
    glClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (view.clearFlags == Flags::Nothing) {
  } else {
    // The sky covers every pixel the scene leaves, so only depth needs clearing.
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  const glm::mat4 viewProj = pass.projection * pass.view;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  // The scene's left-handed coordinates reach the screen mirrored, which turns the winding.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  // A shadow pass in the view is not enough: the map must exist, as fbo is 0 after a failed
  // attempt, and the quality must still ask for it.
  const bool shadows = view.hasShadowMap && shadowMap_.fbo && quality_.shadowMapSize > 0;
  DrawBatches(view, view.batches, instanceOffsets_, viewProj, pass.eye, false, shadows, view.fogDensity, Ground::Exclude);
  DrawStatics(view, view.statics, viewProj, pass.eye, shadows, view.fogDensity, false);
  DrawBatches(view, view.batches, instanceOffsets_, viewProj, pass.eye, false, shadows, view.fogDensity, Ground::Only);
  // The terrain lies under everything else, like the ground planes drawn last.
  DrawOwnMeshes(view, viewProj, pass.eye, shadows, view.fogDensity);
  glDisable(GL_CULL_FACE);
  // The sky last among the opaque: the depth test leaves it only the pixels nothing covers.
  if (view.clearFlags == Flags::Skybox) DrawSky(view, viewProj);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Blended things are still hidden by solid ones, but they do not write depth, so they cannot cut
  // holes into each other.
  glDepthMask(GL_FALSE);
  // Without a shadow map, vehicles are grounded by a soft patch under them.
  if (!shadows) DrawShadows(view);
  DrawBatches(view, view.batches, instanceOffsets_, viewProj, pass.eye, true, shadows, view.fogDensity);
  DrawLines(view);
  DrawParticles(view);
  // Has to be on again before the next pass, whose depth clear would otherwise do nothing.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  if (offscreen) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    // The covering triangle must not touch the window's depth buffer.
    glDepthMask(GL_FALSE);
    upscaleProgram_.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scaled_.color);
    // Any vertex array would do, as the shader reads no attributes; the sky's empty one is at
    // hand.
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    ++triangles_;
    glDepthMask(GL_TRUE);
    // The interface is drawn over the window without a depth test, so its depth is left as is.
  }
}

// Draws the map into a part of the window, over the finished scene. The viewport is given in
// fractions: (0.75, 0.5, 0.25, 0.25) in a window of 1600 by 900 becomes x 1200, y 450, 400 wide
// and 225 high, with y counted from the bottom as GL does.
void SceneRenderer::MinimapPass(const SceneView& view, const RenderPass& pass, int width, int height) {
  const int x = static_cast<int>(pass.viewport.x * static_cast<float>(width)),
            y = static_cast<int>(pass.viewport.y * static_cast<float>(height)),
            w = static_cast<int>(pass.viewport.z * static_cast<float>(width)),
            h = static_cast<int>(pass.viewport.w * static_cast<float>(height));
  if (w <= 0 || h <= 0) return;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(x, y, w, h);
  // glClear ignores the viewport; without the scissor the clear below would wipe the scene from
  // the whole window.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glClearColor(view.ambientGround.r * 0.5f, view.ambientGround.g * 0.5f, view.ambientGround.b * 0.5f, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // From high above, the haze would cover the whole map.
  // The roads over the ground's colour: the terrain's own triangles would cost more than the map shows of them.
  DrawBatches(view, view.mapBatches, mapOffsets_, pass.projection * pass.view, pass.eye, false, false, 0);
  DrawOwnMeshes(view, pass.projection * pass.view, pass.eye, false, 0, /*mapOnly=*/true);
  if (!view.mapMarkers.empty()) {
    // Markers lie on top of the map whatever their height, so the depth test is off for them.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawBillboards(view.mapMarkers, pass.projection * pass.view, glm::inverse(pass.view), view.fogColor, 0, pass.eye);
    glDisable(GL_BLEND);
  }
  glDisable(GL_SCISSOR_TEST);
}

// Fills what the scene left uncovered. The inverse matrix lets the vertex shader turn screen
// points back into directions, from a point on the near plane to the one behind it on the far
// plane.
void SceneRenderer::DrawSky(const SceneView& view, const glm::mat4& viewProj) {
  skyProgram_.Use();
  SetMatrix(skyProgram_, "uInvViewProj", glm::inverse(viewProj));
  // The background colour is the haze at the horizon; the zenith is a deeper shade of it.
  const Vec3 horizon = glm::mix(view.clearColor, view.fogColor, 0.5f);
  const Vec3 zenith = view.clearColor * Vec3(0.62f, 0.72f, 0.95f);
  Uniform3(skyProgram_, "uHorizon", horizon);
  Uniform3(skyProgram_, "uZenith", zenith);
  Uniform3(skyProgram_, "uGround", view.ambientGround);
  Uniform3(skyProgram_, "uSunDir", view.lightDirection);
  Uniform3(skyProgram_, "uSunColor", view.lightColor);
  Uniform3(skyProgram_, "uFlash", view.skyFlash);
  glEnable(GL_DEPTH_TEST);
  // Less-or-equal is essential, as the sky's depth equals the cleared value of 1; a strict test
  // would reject it everywhere.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glBindVertexArray(skyVao_);
  // 16 * 9 cells of 6 vertices make 864 vertices, counted below as 288 triangles.
  glDrawArrays(GL_TRIANGLES, 0, kSkyColumns * kSkyRows * 6);
  ++drawCalls_;
  triangles_ += kSkyColumns * kSkyRows * 2;
  glDepthMask(GL_TRUE);
}

// Picks the lights closest to the main camera's eye, also when the result is used for the minimap.
// It sorts a copy because the view is read-only here.
SceneRenderer::NearLights SceneRenderer::NearestLights(const SceneView& view) {
  std::vector<PointLightView> sorted = view.pointLights;
  std::sort(sorted.begin(), sorted.end(), [&](const PointLightView& a, const PointLightView& b) {
    return glm::distance(a.position, view.eye) < glm::distance(b.position, view.eye);
  });
  NearLights near;
  // kMax must not exceed 8, the length of the shader's light arrays.
  near.count = std::min<int>(NearLights::kMax, static_cast<int>(sorted.size()));
  for (int i = 0; i < near.count; ++i) {
    // The range travels in w, and the shader divides the distance by it.
    near.pos[i] = Vec4(sorted[static_cast<std::size_t>(i)].position, sorted[static_cast<std::size_t>(i)].range);
    near.col[i] = sorted[static_cast<std::size_t>(i)].color;
  }
  return near;
}

// Makes a mesh program current and sets its per-view uniforms. Uniform values belong to each
// program separately, so a switch has to set them again even if another variant already has them.
void SceneRenderer::UseMeshProgram(const MeshProgram& prog, const SceneView& view, const glm::mat4& viewProj, Vec3 eye,
                                   float fogDensity, const NearLights& lights) {
  prog.program.Use();
  SetMatrix(prog.viewProj, viewProj);
  SetMatrix(prog.shadowViewProj, view.shadowViewProj);
  Uniform3(prog.lightDir, view.lightDirection);
  Uniform3(prog.lightColor, view.lightColor);
  Uniform3(prog.ambSky, view.ambientSky);
  Uniform3(prog.ambGround, view.ambientGround);
  Uniform3(prog.fogColor, view.fogColor);
  glUniform1f(prog.fogDensity, fogDensity);
  Uniform3(prog.eye, eye);
  // Sent even when it is zero, since the program could still hold the count of an earlier draw;
  // the arrays can then be left as they are, because the shader's loop does not read them.
  glUniform1i(prog.pointCount, lights.count);
  if (lights.count > 0) {
    glUniform4fv(prog.pointPos, lights.count, glm::value_ptr(lights.pos[0]));
    glUniform3fv(prog.pointColor, lights.count, glm::value_ptr(lights.col[0]));
  }
}

// Draws the batches that match the transparency and ground filter, in list order: nothing is
// sorted here, so any order that blending needs must already be in the list. The offsets must be
// those UploadInstances made for the same list.
void SceneRenderer::DrawBatches(const SceneView& view, const std::vector<MeshBatch>& batches,
                                const std::vector<std::size_t>& offsets, const glm::mat4& viewProj, engine::Vec3 eye,
                                bool transparent, bool shadows, float fogDensity, Ground ground) {
  auto wanted = [&](const MeshBatch& b) {
    if (b.transparent != transparent || b.instances.empty()) return false;
    if (ground == Ground::Include) return true;
    // A batch with a model geometry is not ground even if its shape says Plane, since MeshOf looks
    // at the geometry first.
    const bool isGround = b.shape == engine::MeshPrimitive::Shape::Plane && b.geometry < 0;
    return isGround == (ground == Ground::Only);
  };
  // Looking ahead saves sorting the lights and binding state when the filter leaves nothing.
  bool any = false;
  for (const auto& b : batches) any = any || wanted(b);
  if (!any) return;
  const NearLights lights = NearestLights(view);
  if (shadows) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_.depth);
  }
  glBindSampler(0, sampler_);
  // The instance attributes are pointed into the frame's instance buffer, whatever was bound since.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const MeshProgram* current = nullptr;
  for (std::size_t i = 0; i < batches.size(); ++i) {
    const MeshBatch& b = batches[i];
    if (!wanted(b)) continue;
    const unsigned tex = textures_.GlTexture(b.texture);
    // A batch out of shadow range uses the cheaper program, as in DrawStatics.
    const MeshProgram& prog = meshPrograms_[(tex ? 1u : 0u) + (shadows && b.inShadowRange ? 2u : 0u)];
    if (&prog != current) {
      current = &prog;
      UseMeshProgram(prog, view, viewProj, eye, fogDensity, lights);
    }
    const GpuMesh& mesh = MeshOf(b);
    glBindVertexArray(mesh.vao);
    SetInstanceAttributes(offsets[i]);
    if (tex) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, tex);
    }
    // Planes are seen from both sides.
    if (b.shape == engine::MeshPrimitive::Shape::Plane) glDisable(GL_CULL_FACE);
    else if (!transparent) glEnable(GL_CULL_FACE);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.instances.size()));
    Count(mesh, static_cast<long long>(b.instances.size()));
  }
  glBindSampler(0, 0);
  glActiveTexture(GL_TEXTURE0);
}

// Soft dark patches that stand in for the shadow map. ScenePass calls this with blending on and
// depth writes off, so patches may overlap without hiding one another.
void SceneRenderer::DrawShadows(const SceneView& view) {
  if (view.shadows.empty()) return;
  shadowProgram_.Use();
  SetMatrix(shadowProgram_, "uViewProj", view.projection * view.view);
  const int model = shadowProgram_.Uniform("uModel"), strength = shadowProgram_.Uniform("uStrength");
  glBindVertexArray(quad_.vao);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pulls the patches slightly towards the camera, so that they win the depth test against the
  // ground they lie on.
  glPolygonOffset(-1, -1);
  for (const auto& s : view.shadows) {
    glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(s.model));
    glUniform1f(strength, s.strength);
    glDrawElements(GL_TRIANGLES, quad_.indexCount, GL_UNSIGNED_INT, nullptr);
    Count(quad_, 1);
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// The vertices come in threes, as triangles already built in world space; 12 of them make 4
// triangles.
void SceneRenderer::DrawLines(const SceneView& view) {
  if (view.lines.empty()) return;
  lineProgram_.Use();
  SetMatrix(lineProgram_, "uViewProj", view.projection * view.view);
  Uniform3(lineProgram_, "uFogColor", view.fogColor);
  glUniform1f(lineProgram_.Uniform("uFogDensity"), view.fogDensity);
  Uniform3(lineProgram_, "uEye", view.eye);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(view.lines.size() * sizeof(LineVertex)), view.lines.data(),
               GL_STREAM_DRAW);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Lifts them off the surface they are drawn on, with twice the offset of the shadow patches.
  glPolygonOffset(-2, -2);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(view.lines.size()));
  glDisable(GL_POLYGON_OFFSET_FILL);
  ++drawCalls_;
  triangles_ += static_cast<long long>(view.lines.size() / 3);
}

// The inverse of the view matrix is the camera's placement in the world, from which DrawBillboards
// takes its axes.
void SceneRenderer::DrawParticles(const SceneView& view) {
  if (view.particles.empty()) return;
  DrawBillboards(view.particles, view.projection * view.view, glm::inverse(view.view), view.fogColor, view.fogDensity,
                 view.eye);
}

// Serves both the particles and the map's markers. The same buffer is refilled at each call, so a
// call has to issue its draw before the next one replaces the contents. Callers pass lists that
// are not empty and set blending and depth state themselves.
void SceneRenderer::DrawBillboards(const std::vector<Billboard>& items, const glm::mat4& viewProj, const glm::mat4& camera,
                                   engine::Vec3 fogColor, float fogDensity, engine::Vec3 eye) {
  particleProgram_.Use();
  SetMatrix(particleProgram_, "uViewProj", viewProj);
  Uniform3(particleProgram_, "uFogColor", fogColor);
  glUniform1f(particleProgram_.Uniform("uFogDensity"), fogDensity);
  Uniform3(particleProgram_, "uEye", eye);
  // Columns 0 and 1 of the camera matrix are its right and up directions in world space.
  Uniform3(particleProgram_, "uRight", Vec3(camera[0]));
  Uniform3(particleProgram_, "uUp", Vec3(camera[1]));
  glBindVertexArray(billboard_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  // New storage at each call, but under the same buffer name, so the attribute pointers set in the
  // constructor stay valid.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(items.size() * sizeof(Billboard)), items.data(), GL_STREAM_DRAW);
  glDrawElementsInstanced(GL_TRIANGLES, billboard_.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(items.size()));
  Count(billboard_, static_cast<long long>(items.size()));
}

}  // namespace torvane::frontend
