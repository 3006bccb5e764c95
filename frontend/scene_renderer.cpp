#include "frontend/scene_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/log/log.h"

namespace torvane::frontend {

using engine::Vec3;
using engine::Vec4;

namespace {

constexpr int kMaxPointLights = 8;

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

// Lighting and fog are worked out per vertex (flat faces and a finely divided ground make that
// exact enough); software rendering spends its time per fragment, and this keeps that short.
const char* kMeshVsHead = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iUv;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec3 uPointColor[8];
out vec2 vUv;
out vec2 vGrainUv;
out vec4 vColor;
out vec3 vLight;
out vec3 vSpecular;
out float vFog;
)";

const char* kMeshVsBody = R"(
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
  vec3 light = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5) + uLightColor * ndl;
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - w.xyz;
    float dist = length(d);
    float att = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
    light += uPointColor[i] * att * att * max(dot(n, d / max(dist, 1e-4)), 0.0);
  }
  vec3 h = normalize(v - uLightDir);
  vSpecular = uLightColor * pow(max(dot(n, h), 0.0), 32.0) * 0.18 * ndl;
  vLight = light;
  vFog = FogFactor(w.xyz);
  vUv = aUv * iUv.zw + iUv.xy;
  vGrainUv = w.xz;
  vColor = iColor;
  gl_Position = uViewProj * w;
}
)";

const char* kMeshFs = R"(#version 330 core
in vec2 vUv;
in vec2 vGrainUv;
in vec4 vColor;
in vec3 vLight;
in vec3 vSpecular;
in float vFog;
out vec4 fragColor;
uniform sampler2D uTex;
uniform sampler2D uGrain;
uniform int uTextured;
uniform vec3 uFogColor;
void main() {
  vec4 base = vColor;
  if (uTextured != 0) base *= texture(uTex, vUv);
  // A faint grain in world space, so that wide flat ground shows speed and distance.
  vec4 g = texture(uGrain, vGrainUv * 0.011);
  base.rgb *= 0.93 + 0.06 * g.r + 0.04 * texture(uGrain, vGrainUv * 0.066).g;
  vec3 c = base.rgb * vLight + vSpecular;
  // Exposure: bright snow in full sun stays white without washing out what stands on it.
  c = vec3(1.0) - exp(-c * 1.5);
  fragColor = vec4(mix(uFogColor, c, vFog), base.a);
}
)";

const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  vec3 c = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.6)) : mix(uHorizon, uGround, min(1.0, -dir.y * 6.0));
  c += uSunColor * pow(max(dot(dir, -uSunDir), 0.0), 300.0) * 0.8;
  fragColor = vec4(c, 1.0);
}
)";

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

const char* kLineFs = R"(#version 330 core
in vec4 vColor;
in vec3 vWorld;
out vec4 fragColor;
void main() { fragColor = vec4(ApplyFog(vColor.rgb, vWorld), vColor.a); }
)";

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

std::string WithFog(const char* head, const char* body) {
  std::string s = head;
  const auto nl = s.find('\n');
  s.insert(nl + 1, kFogGlsl);
  return s + body;
}

void Uniform3(const GlProgram& p, const char* name, const Vec3& v) { glUniform3fv(p.Uniform(name), 1, glm::value_ptr(v)); }

void SetMatrix(const GlProgram& p, const char* name, const glm::mat4& m) {
  glUniformMatrix4fv(p.Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace

SceneRenderer::SceneRenderer(const std::filesystem::path& textureFolder) : textures_(textureFolder) {
  const std::string meshVs = WithFog(kMeshVsHead, kMeshVsBody);
  const std::string lineFs = WithFog(kLineFs, "");
  const std::string particleFs = WithFog(kParticleFs, "");
  ok_ = meshProgram_.Build("mesh", meshVs.c_str(), kMeshFs) && skyProgram_.Build("sky", kSkyVs, kSkyFs) &&
        shadowProgram_.Build("shadow", kShadowVs, kShadowFs) && lineProgram_.Build("line", kLineVs, lineFs.c_str()) &&
        particleProgram_.Build("particle", kParticleVs, particleFs.c_str());
  glGenBuffers(1, &instanceVbo_);
  glGenBuffers(1, &particleVbo_);
  for (int s = 0; s < PrimitiveMeshes::kShapeCount; ++s)
    meshes_[static_cast<std::size_t>(s)] =
        Upload(PrimitiveMeshes::Build(static_cast<engine::MeshPrimitive::Shape>(s)), true);
  quad_ = Upload(PrimitiveMeshes::Quad(), false);
  billboard_ = Upload(PrimitiveMeshes::Quad(), false);
  glBindVertexArray(billboard_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard), reinterpret_cast<void*>(offsetof(Billboard, position)));
  glVertexAttribDivisor(3, 1);
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard), reinterpret_cast<void*>(offsetof(Billboard, color)));
  glVertexAttribDivisor(4, 1);

  glGenVertexArrays(1, &lineVao_);
  glGenBuffers(1, &lineVbo_);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, color)));
  glGenVertexArrays(1, &skyVao_);
  glBindVertexArray(0);

  // Smooth grain in two channels for the ground's variation: one texture fetch instead of
  // hashing in every fragment, which software rendering feels.
  constexpr int kGrain = 64;
  std::vector<unsigned char> grain(kGrain * kGrain * 4);
  auto hash = [](int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x & (kGrain - 1)) * 374761393u + static_cast<std::uint32_t>(y & (kGrain - 1)) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xff) / 255.0f;
  };
  for (int y = 0; y < kGrain; ++y)
    for (int x = 0; x < kGrain; ++x) {
      // A 3x3 blur of the hash keeps the grain soft when magnified.
      float sum = 0, sum2 = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          sum += hash(x + dx, y + dy);
          sum2 += hash(x + dx + 17, y + dy + 31);
        }
      unsigned char* px = &grain[static_cast<std::size_t>((y * kGrain + x) * 4)];
      px[0] = static_cast<unsigned char>(sum / 9 * 255);
      px[1] = static_cast<unsigned char>(sum2 / 9 * 255);
      px[2] = px[3] = 255;
    }
  glGenTextures(1, &grainTexture_);
  glBindTexture(GL_TEXTURE_2D, grainTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kGrain, kGrain, 0, GL_RGBA, GL_UNSIGNED_BYTE, grain.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  static_assert(sizeof(Billboard) == 8 * sizeof(float), "billboards are read as two vec4s");
}

SceneRenderer::~SceneRenderer() {
  auto drop = [](GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  };
  for (auto& m : meshes_) drop(m);
  for (auto& [key, own] : ownMeshes_) drop(own.mesh);
  drop(quad_);
  drop(billboard_);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteBuffers(1, &particleVbo_);
  glDeleteBuffers(1, &lineVbo_);
  glDeleteVertexArrays(1, &lineVao_);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteTextures(1, &grainTexture_);
}

SceneRenderer::GpuMesh SceneRenderer::Upload(const MeshData& data, bool instanced) {
  GpuMesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ibo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  if (instanced) {
    for (int i = 3; i <= 8; ++i) {
      glEnableVertexAttribArray(static_cast<GLuint>(i));
      glVertexAttribDivisor(static_cast<GLuint>(i), 1);
    }
  }
  m.indexCount = static_cast<int>(data.indices.size());
  glBindVertexArray(0);
  return m;
}

const SceneRenderer::GpuMesh& SceneRenderer::OwnMeshOnGpu(const engine::RenderMesh& mesh) {
  OwnGpuMesh& own = ownMeshes_[&mesh];
  if (own.revision != mesh.revision || own.mesh.vao == 0) {
    if (own.mesh.vao) {
      glDeleteVertexArrays(1, &own.mesh.vao);
      glDeleteBuffers(1, &own.mesh.vbo);
      glDeleteBuffers(1, &own.mesh.ibo);
    }
    MeshData data;
    data.vertices.reserve(mesh.positions.size());
    for (std::size_t i = 0; i < mesh.positions.size(); ++i)
      data.vertices.push_back({mesh.positions[i], i < mesh.normals.size() ? mesh.normals[i] : Vec3(0, 1, 0),
                               i < mesh.uvs.size() ? mesh.uvs[i] : engine::Vec2(0)});
    data.indices = mesh.indices;
    own.mesh = Upload(data, true);
    own.revision = mesh.revision;
  }
  return own.mesh;
}

void SceneRenderer::DropUnusedOwnMeshes(const SceneView& view) {
  for (auto it = ownMeshes_.begin(); it != ownMeshes_.end();) {
    const bool used = std::any_of(view.ownMeshes.begin(), view.ownMeshes.end(),
                                  [&](const OwnMesh& m) { return m.mesh == it->first && m.mesh->revision == it->second.revision; });
    if (used) {
      ++it;
      continue;
    }
    glDeleteVertexArrays(1, &it->second.mesh.vao);
    glDeleteBuffers(1, &it->second.mesh.vbo);
    glDeleteBuffers(1, &it->second.mesh.ibo);
    it = ownMeshes_.erase(it);
  }
}

void SceneRenderer::SetFog(const GlProgram& p, const SceneView& view) {
  Uniform3(p, "uFogColor", view.fogColor);
  glUniform1f(p.Uniform("uFogDensity"), view.fogDensity);
  Uniform3(p, "uEye", view.eye);
}

void SceneRenderer::Draw(const SceneView& view, int width, int height) {
  drawCalls_ = 0;
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  using Flags = engine::Camera::ClearFlags;
  if (!view.hasCamera || view.clearFlags == Flags::SolidColor) {
    const Vec3 c = view.hasCamera ? view.clearColor : Vec3(0.08f, 0.09f, 0.12f);
    glClearColor(c.r, c.g, c.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (view.clearFlags == Flags::Depth || view.clearFlags == Flags::Nothing) {
    glClearColor(0, 0, 0, 1);
    glClear(view.clearFlags == Flags::Depth ? GL_DEPTH_BUFFER_BIT : 0);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  if (!view.hasCamera || !ok_) return;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  // The scene's left-handed coordinates reach the screen mirrored, which turns the winding.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  DrawBatches(view, false);
  glDisable(GL_CULL_FACE);
  // The sky last among the opaque: the depth test leaves it only the pixels nothing covers.
  if (view.clearFlags == Flags::Skybox) DrawSky(view);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  DrawShadows(view);
  DrawBatches(view, true);
  DrawLines(view);
  DrawParticles(view);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  DropUnusedOwnMeshes(view);
}

void SceneRenderer::DrawSky(const SceneView& view) {
  skyProgram_.Use();
  SetMatrix(skyProgram_, "uInvViewProj", glm::inverse(view.projection * view.view));
  // The background colour is the haze at the horizon; the zenith is a deeper shade of it.
  const Vec3 horizon = glm::mix(view.clearColor, view.fogColor, 0.5f);
  const Vec3 zenith = view.clearColor * Vec3(0.62f, 0.72f, 0.95f);
  Uniform3(skyProgram_, "uHorizon", horizon);
  Uniform3(skyProgram_, "uZenith", zenith);
  Uniform3(skyProgram_, "uGround", view.ambientGround);
  Uniform3(skyProgram_, "uSunDir", view.lightDirection);
  Uniform3(skyProgram_, "uSunColor", view.lightColor);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++drawCalls_;
  glDepthMask(GL_TRUE);
}

void SceneRenderer::DrawBatches(const SceneView& view, bool transparent) {
  std::size_t total = 0;
  for (const auto& b : view.batches)
    if (b.transparent == transparent) total += b.instances.size();
  if (!transparent) total += view.ownMeshes.size();
  if (total == 0) return;
  meshProgram_.Use();
  SetMatrix(meshProgram_, "uViewProj", view.projection * view.view);
  Uniform3(meshProgram_, "uLightDir", view.lightDirection);
  Uniform3(meshProgram_, "uLightColor", view.lightColor);
  Uniform3(meshProgram_, "uAmbSky", view.ambientSky);
  Uniform3(meshProgram_, "uAmbGround", view.ambientGround);
  SetFog(meshProgram_, view);
  // The point lights nearest the camera.
  std::vector<PointLightView> lights = view.pointLights;
  std::sort(lights.begin(), lights.end(), [&](const PointLightView& a, const PointLightView& b) {
    return glm::distance(a.position, view.eye) < glm::distance(b.position, view.eye);
  });
  const int count = std::min<int>(kMaxPointLights, static_cast<int>(lights.size()));
  Vec4 pos[kMaxPointLights];
  Vec3 col[kMaxPointLights];
  for (int i = 0; i < count; ++i) {
    pos[i] = Vec4(lights[static_cast<std::size_t>(i)].position, lights[static_cast<std::size_t>(i)].range);
    col[i] = lights[static_cast<std::size_t>(i)].color;
  }
  glUniform1i(meshProgram_.Uniform("uPointCount"), count);
  if (count > 0) {
    glUniform4fv(meshProgram_.Uniform("uPointPos"), count, glm::value_ptr(pos[0]));
    glUniform3fv(meshProgram_.Uniform("uPointColor"), count, glm::value_ptr(col[0]));
  }
  glUniform1i(meshProgram_.Uniform("uTex"), 0);
  glUniform1i(meshProgram_.Uniform("uGrain"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, grainTexture_);
  const int texturedLoc = meshProgram_.Uniform("uTextured");

  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(MeshInstance)), nullptr, GL_STREAM_DRAW);
  std::size_t offset = 0;
  for (const auto& b : view.batches) {
    if (b.transparent != transparent || b.instances.empty()) continue;
    const std::size_t bytes = b.instances.size() * sizeof(MeshInstance);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), b.instances.data());
    const GpuMesh& mesh = meshes_[static_cast<std::size_t>(b.shape)];
    glBindVertexArray(mesh.vao);
    for (int c = 0; c < 4; ++c)
      glVertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                            reinterpret_cast<void*>(offset + offsetof(MeshInstance, model) + sizeof(Vec4) * static_cast<std::size_t>(c)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(offset + offsetof(MeshInstance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(offset + offsetof(MeshInstance, uv)));
    const unsigned tex = textures_.GlTexture(b.texture);
    glUniform1i(texturedLoc, tex ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Planes are seen from both sides.
    if (b.shape == engine::MeshPrimitive::Shape::Plane) glDisable(GL_CULL_FACE);
    else if (!transparent) glEnable(GL_CULL_FACE);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b.instances.size()));
    ++drawCalls_;
    offset += bytes;
  }
  if (transparent) return;
  // Terrain and the like: one instance each, untextured, seen from both sides.
  glUniform1i(texturedLoc, 0);
  glDisable(GL_CULL_FACE);
  for (const OwnMesh& own : view.ownMeshes) {
    const MeshInstance instance{own.model, Vec4(own.mesh->color.r, own.mesh->color.g, own.mesh->color.b, own.mesh->color.a),
                                Vec4(0, 0, 1, 1)};
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), sizeof(MeshInstance), &instance);
    const GpuMesh& mesh = OwnMeshOnGpu(*own.mesh);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (int c = 0; c < 4; ++c)
      glVertexAttribPointer(static_cast<GLuint>(3 + c), 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                            reinterpret_cast<void*>(offset + offsetof(MeshInstance, model) + sizeof(Vec4) * static_cast<std::size_t>(c)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(offset + offsetof(MeshInstance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance), reinterpret_cast<void*>(offset + offsetof(MeshInstance, uv)));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, 1);
    ++drawCalls_;
    offset += sizeof(MeshInstance);
  }
  glEnable(GL_CULL_FACE);
}

void SceneRenderer::DrawShadows(const SceneView& view) {
  if (view.shadows.empty()) return;
  shadowProgram_.Use();
  SetMatrix(shadowProgram_, "uViewProj", view.projection * view.view);
  const int model = shadowProgram_.Uniform("uModel"), strength = shadowProgram_.Uniform("uStrength");
  glBindVertexArray(quad_.vao);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1, -1);
  for (const auto& s : view.shadows) {
    glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(s.model));
    glUniform1f(strength, s.strength);
    glDrawElements(GL_TRIANGLES, quad_.indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::DrawLines(const SceneView& view) {
  if (view.lines.empty()) return;
  lineProgram_.Use();
  SetMatrix(lineProgram_, "uViewProj", view.projection * view.view);
  SetFog(lineProgram_, view);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(view.lines.size() * sizeof(LineVertex)), view.lines.data(),
               GL_STREAM_DRAW);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-2, -2);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(view.lines.size()));
  glDisable(GL_POLYGON_OFFSET_FILL);
  ++drawCalls_;
}

void SceneRenderer::DrawParticles(const SceneView& view) {
  if (view.particles.empty()) return;
  particleProgram_.Use();
  SetMatrix(particleProgram_, "uViewProj", view.projection * view.view);
  SetFog(particleProgram_, view);
  const glm::mat4 inv = glm::inverse(view.view);
  Uniform3(particleProgram_, "uRight", Vec3(inv[0]));
  Uniform3(particleProgram_, "uUp", Vec3(inv[1]));
  glBindVertexArray(billboard_.vao);
  glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(view.particles.size() * sizeof(Billboard)),
               view.particles.data(), GL_STREAM_DRAW);
  glDrawElementsInstanced(GL_TRIANGLES, billboard_.indexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(view.particles.size()));
  ++drawCalls_;
}

}  // namespace torvane::frontend
