/*
 * Checks vehicle models from the file on disk to the brake lights. The first test loads each .gltf
 * file in the source assets and looks at its parts, colour roles, bounds and geometry handles. The
 * second feeds the loader bad names and bad files and reads the log for the cause. The last moves
 * a car by its position alone and asks the renderer whether it is braking. The model directory and
 * the log are static state shared by the tests, so a test sets the directory before it loads
 * anything.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/log/log.h"
#include "engine/render/model_renderer.h"
#include "engine/render/models.h"
#include "engine/scene/world.h"

namespace torvane::engine {
namespace {

// Every vehicle the scenes name has a model file that reads, with the parts and the coloured
// roles the renderer relies on.
TEST(ModelsTest, EveryVehicleModelReadsWithItsBodyWheelAndLights) {
  Models::SetDirectory(std::filesystem::path(TORVANE_SOURCE_ASSETS) / "models");
  int files = 0;
  std::set<std::pair<int, int>> outlines;  // body length and height, in centimetres
  for (const auto& entry : std::filesystem::directory_iterator(Models::directory())) {
    if (entry.path().extension() != ".gltf") continue;
    ++files;
    std::string error;
    const auto model = Models::LoadFile(entry.path(), error);
    ASSERT_TRUE(model) << entry.path() << ": " << error;
    const ModelPart* body = model->Part("body");
    const ModelPart* wheel = model->Part("wheel");
    ASSERT_TRUE(body && wheel) << entry.path();
    std::set<std::string> roles;
    // The bounds grow from the first primitive's box rather than from zero, so a body that does
    // not reach the origin is still measured correctly. This needs at least one primitive.
    Vec3 lo = body->primitives.front().min, hi = body->primitives.front().max;
    for (const auto& p : body->primitives) {
      roles.insert(p.role);
      lo = glm::min(lo, p.min);
      hi = glm::max(hi, p.max);
      EXPECT_EQ(p.positions.size(), p.normals.size());
      EXPECT_GE(p.geometry, 0);
      // The handle must lead back to this very object, compared by address, not to an equal copy.
      EXPECT_EQ(Models::Geometry(p.geometry), &p);
    }
    for (const char* role : {"paint", "glass", "trim", "headlight", "taillight"})
      EXPECT_TRUE(roles.count(role)) << entry.path() << " has no " << role;
    // Wheels stand where the vehicle prefab's wheel objects are: about 0.36 m round the axle (y).
    EXPECT_NEAR(wheel->primitives.front().max.x, 0.36f, 0.01f);
    // The cast truncates: a body 4.256 m long and 1.5 m high becomes {425, 150}. Two models with
    // the same pair collapse into one entry, and the count after the loop then falls short of the
    // number of files.
    outlines.insert({static_cast<int>((hi.z - lo.z) * 100), static_cast<int>((hi.y - lo.y) * 100)});
    if (entry.path().stem() == "police") {
      EXPECT_TRUE(roles.count("lightbar_red") && roles.count("lightbar_blue"));
    }
  }
  EXPECT_GE(files, 14);
  EXPECT_EQ(outlines.size(), static_cast<std::size_t>(files)) << "the kinds should differ in shape, not only in colour";
}

TEST(ModelsTest, AMissingOrBrokenFileIsAClearErrorOnceAndDrawsNothing) {
  // The process id keeps test runs that overlap out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("torvane-models-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "broken.gltf") << "{ \"asset\": { \"version\": \"2.0\" }, \"meshes\": [ { \"primitives\": [ ";
  // Reads as JSON but its accessor points past its buffer.
  std::ofstream(dir / "short.gltf")
      << R"({"asset":{"version":"2.0"},"nodes":[{"name":"body","mesh":0}],"meshes":[{"primitives":[{"attributes":)"
      << R"({"POSITION":0,"NORMAL":0},"indices":1}]}],"accessors":[{"bufferView":0,"componentType":5126,"count":30,"type":"VEC3"},)"
      << R"({"bufferView":0,"componentType":5123,"count":3,"type":"SCALAR"}],"bufferViews":[{"buffer":0,"byteLength":12}],)"
      << R"("buffers":[{"byteLength":12,"uri":"data:application/octet-stream;base64,AAAAAAAAAAAAAAAA"}]})";
  Models::SetDirectory(dir);
  // For "short", 30 elements of three components cannot fit in 12 bytes: even at one byte a
  // component they would take 90.
  struct Case {
    const char* name;
    const char* says;
  } cases[] = {{"nowhere", "there is no such file"},
               {"broken", "broken.gltf"},
               {"short", "past its buffer"},
               {"../models/hatchback", "not a plain file name"}};
  for (const Case& c : cases) {
    Log::Clear();
    EXPECT_EQ(Models::Load(c.name), nullptr) << c.name;
    EXPECT_TRUE(Log::Contains(c.says)) << c.name;
    EXPECT_TRUE(Log::Contains(std::string("model '") + c.name + "'")) << c.name;
    // Cleared between the two loads, so anything found afterwards comes from the second one, which
    // must fail again but silently.
    Log::Clear();
    EXPECT_EQ(Models::Load(c.name), nullptr);
    EXPECT_FALSE(Log::Contains(c.name)) << "reported once: " << c.name;
  }
  Models::Clear();
  Models::SetDirectory({});
  std::filesystem::remove_all(dir);
}

TEST(ModelsTest, TheTaillightsLightWhileTheVehicleSlowsHardAndNotWhileItCruises) {
  World world;
  GameObject* car = GameObject::Create("car");
  auto* model = car->AddComponent<ModelRenderer>();
  const double dt = 0.02;
  float speed = 20, z = 0;
  // Speed and position are captured by reference and carry over from one call to the next. At 20
  // m/s and 0.02 s a frame the car moves 0.4 m.
  auto drive = [&](int frames, float deceleration) {
    for (int i = 0; i < frames; ++i) {
      speed = std::max(0.0f, speed - deceleration * static_cast<float>(dt));
      z += speed * static_cast<float>(dt);
      car->transform().SetPosition({0, 0, z});
      world.RunFrame(dt);
    }
  };
  drive(30, 0);
  EXPECT_FALSE(model->braking()) << "cruising";
  // 8 m/s² takes 0.16 m/s off each frame, so 20 frames bring the car from 20 to 16.8 m/s.
  drive(20, 8);
  EXPECT_TRUE(model->braking()) << "braking at 8 m/s²";
  drive(10, 0.5f);
  drive(20, 0.5f);
  EXPECT_FALSE(model->braking()) << "rolling out gently";
  // The car stops dead within one frame; after 0.4 s of standing still the lights must be out.
  speed = 0;
  drive(20, 0);
  EXPECT_FALSE(model->braking()) << "standing";
}

}  // namespace
}  // namespace torvane::engine
