/*
 * Checks SpriteAtlas against real picture files: that Load packs them unharmed, and that Missing
 * lists the images whose sprite is not there. Each test fills a temporary folder of its own, loads
 * the atlas from it and then compares pixels or messages.
 */
#include "frontend/ui_sprites.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <fstream>

#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace torvane::frontend {
namespace {

namespace fs = std::filesystem;

class SpriteAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps the tests of a run out of each other's folders, and whatever an
    // earlier run left there is removed before use.
    dir = fs::temp_directory_path() / ("torvane-sprites-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Cleared so that a message found later was logged by this test.
    engine::Log::Clear();
  }
  void TearDown() override { fs::remove_all(dir); }
  void Copy(const char* name) { fs::copy_file(fs::path(TORVANE_SOURCE_ASSETS) / "sprites" / name, dir / name); }

  fs::path dir;
};

TEST_F(SpriteAtlasTest, PacksEachSpriteWhereItsFrameSaysAndReportsAFileThatDoesNotDecode) {
  Copy("coins.png");
  Copy("needle.png");
  Copy("env_snow.png");
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // Load reads it.
  std::ofstream(dir / "broken.png") << "not a picture";
  SpriteAtlas atlas;
  // Counts the sprites that decoded: three of the four files.
  EXPECT_EQ(atlas.Load(dir), 3);
  EXPECT_TRUE(engine::Log::Contains("broken.png"));
  EXPECT_EQ(atlas.Find("broken"), nullptr);

  for (const char* name : {"coins", "needle", "env_snow"}) {
    SCOPED_TRACE(name);
    const SpriteFrame* f = atlas.Find(name);
    ASSERT_NE(f, nullptr);
    int w = 0, h = 0, n = 0;
    // Asks for 4 channels whatever the file has, to match the atlas's four bytes per pixel.
    unsigned char* src = stbi_load((dir / (std::string(name) + ".png")).c_str(), &w, &h, &n, 4);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(f->width, w);
    EXPECT_EQ(f->height, h);
    // Every pixel of the source is where the frame's coordinates point in the atlas.
    const int x0 = static_cast<int>(std::lround(f->u0 * static_cast<float>(atlas.width())));
    const int y0 = static_cast<int>(std::lround(f->v0 * static_cast<float>(atlas.height())));
    // Counted and checked once, so a shifted sprite gives one failure rather than thousands.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c)
          wrong += atlas.pixels()[((static_cast<std::size_t>(y0 + y) * atlas.width()) + x0 + x) * 4 + c] !=
                   src[(static_cast<std::size_t>(y) * w + x) * 4 + c];
    stbi_image_free(src);
    EXPECT_EQ(wrong, 0);
  }
  // Frames keep apart.
  const SpriteFrame* a = atlas.Find("coins");
  const SpriteFrame* b = atlas.Find("env_snow");
  // Two rectangles are apart if one ends before the other begins on either axis.
  const bool apart = a->u1 <= b->u0 || b->u1 <= a->u0 || a->v1 <= b->v0 || b->v1 <= a->v0;
  EXPECT_TRUE(apart);
}

TEST_F(SpriteAtlasTest, NamesEveryImageWhoseSpriteIsMissingShownOrNot) {
  Copy("coins.png");
  SpriteAtlas atlas;
  atlas.Load(dir);
  engine::World world;
  auto make = [](const char* name, const char* sprite, bool active) {
    engine::GameObject* o = engine::GameObject::Create(name);
    o->AddComponent<engine::RectTransform>();
    o->AddComponent<engine::Image>()->sprite = sprite;
    o->SetActive(active);
  };
  make("Coin", "coins", true);
  make("Plain", "", true);
  make("Lock", "lock", false);
  make("Dial", "dail", true);
  auto missing = atlas.Missing(world);
  // Sorted because the order of the messages is not part of the test.
  std::sort(missing.begin(), missing.end());
  EXPECT_EQ(missing, (std::vector<std::string>{"/Dial names the sprite \"dail\"", "/Lock names the sprite \"lock\""}));
}

}  // namespace
}  // namespace torvane::frontend
