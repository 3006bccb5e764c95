/*
 * Checks the cross promotion, which picks one of several promoted games, plays one of its clips
 * and opens that game's store link when the video is tapped. A test builds the scene with Make,
 * runs one frame so that the promotion starts, and then reads the player or presses the button.
 * The pick can differ between runs, so the tests work back from the clip that plays to the game
 * that owns it. Opened links are recorded by the application object, which is reset between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "game/ads/cross_platform_ads.h"

namespace torvane::game {
namespace {

using engine::GameObject;
using engine::Log;

/// One promoted game for a fixture: its clips and its two store links.
struct Promoted {
  std::vector<std::string> clips;
  std::string android;
  std::string ios;
};

class CrossPlatformAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::Reset();
    Log::Clear();
  }

  /// A video player with its tap button and a promotion over the given games; not yet started.
  CrossPlatformAds* Make(const std::vector<Promoted>& games) {
    // The bracket holds back start-up until the player and the list of games are filled in,
    // because the promotion makes its choice when it starts.
    world.BeginConstruction();
    GameObject* video = GameObject::Create("Video");
    player = video->AddComponent<engine::VideoPlayer>();
    // A known value, so that a test can tell whether the promotion replaced the clip.
    player->clip = "placeholder";
    button = video->AddComponent<engine::Button>();
    GameObject* root = GameObject::Create("CrossPromotion");
    auto* promo = root->AddComponent<CrossPlatformAds>();
    promo->videoPlayer = player;
    for (const Promoted& g : games) {
      auto* entry = GameObject::Create("Game")->AddComponent<AdsProperties>();
      entry->videoClips = g.clips;
      entry->androidGameURL = g.android;
      entry->iOSGameURL = g.ios;
      promo->crossPromotionalAds.emplace_back(entry);
    }
    world.EndConstruction();
    return promo;
  }

  static int WarningsContaining(const std::string& text) {
    int n = 0;
    // The condition is a bool, so each matching line adds 1 and any other adds 0. Lines of another
    // level do not count even if the text matches.
    for (const auto& line : Log::Lines()) n += line.level == engine::LogLevel::Warning && line.text.find(text) != std::string::npos;
    return n;
  }

  // Both pointers belong to the latest Make call; after the world's objects are destroyed they
  // must not be used until Make runs again.
  engine::VideoPlayer* player = nullptr;
  engine::Button* button = nullptr;
  engine::World world;
};

TEST_F(CrossPlatformAdsTest, NothingToPromoteLeavesThePlayerAndButtonAlone) {
  struct Row {
    const char* situation;
    std::vector<Promoted> games;
    const char* warning;
  };
  // The second game has links but no clips, which shows that a link alone is not enough to set up
  // the tap.
  const Row rows[] = {
      {"empty list", {}, "No crossPromotionalAds available."},
      {"chosen game without clips", {{{}, "https://store/a", "https://ios/a"}},
       "No videoClips available for the selected crossPromotionalAds."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.situation);
    world.DestroyEverything();
    Log::Clear();
    engine::Application::Reset();
    Make(row.games);
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(WarningsContaining(row.warning), 1);
    EXPECT_EQ(player->clip, "placeholder");
    // The press itself succeeds, so the empty list of links below comes from a missing handler and
    // not from a dead button.
    EXPECT_TRUE(button->Press());
    EXPECT_TRUE(engine::Application::openedUrls().empty()) << "no tap handler was added";
  }
}

TEST_F(CrossPlatformAdsTest, TapOpensTheAndroidLinkOfTheGameWhoseClipPlays) {
  const std::vector<Promoted> games = {
      {{"a1", "a2"}, "https://store/a", "https://ios/a"},
      {{"b1"}, "https://store/b", "https://ios/b"},
      {{"c1", "c2", "c3"}, "https://store/c", "https://ios/c"},
  };
  // Works only while no clip name appears in two games. The pointer refers into games, which stays
  // unchanged during the draws.
  auto ownerOf = [&](const std::string& clip) -> const Promoted* {
    for (const Promoted& g : games)
      for (const std::string& c : g.clips)
        if (c == clip) return &g;
    return nullptr;
  };
  const engine::RuntimePlatform platforms[] = {engine::RuntimePlatform::Editor, engine::RuntimePlatform::Android,
                                               engine::RuntimePlatform::IPhonePlayer};
  // Many draws, so that a handler bound to another entry than the one drawn shows up.
  for (int draw = 0; draw < 30; ++draw) {
    world.DestroyEverything();
    engine::Application::Reset();
    // Cycles through the platforms, ten draws for each: draw 0 is the Editor, 1 is Android, 2 is
    // iOS and 3 is the Editor again.
    engine::Application::SetPlatform(platforms[draw % 3]);
    Make(games);
    world.RunFrame(1.0 / 60);
    const Promoted* owner = ownerOf(player->clip);
    ASSERT_NE(owner, nullptr) << "clip " << player->clip;
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(button->Press());
    ASSERT_EQ(engine::Application::openedUrls().size(), 1u);
    EXPECT_EQ(engine::Application::openedUrls()[0], owner->android);
  }
}

TEST_F(CrossPlatformAdsTest, OutOfRangeIndexOpensNothing) {
  CrossPlatformAds* promo = Make({{{"a1"}, "https://store/a", ""}});
  world.RunFrame(1.0 / 60);
  // With one game only index 0 is valid. The calls skip the button to reach both sides of the
  // range: 3 lies past the end and -1 before the start.
  promo->OnAdButtonClicked(3);
  promo->OnAdButtonClicked(-1);
  EXPECT_TRUE(engine::Application::openedUrls().empty());
  EXPECT_TRUE(Log::Contains("no promoted game at index 3"));
}

}  // namespace
}  // namespace torvane::game
