// The review manager's fallbacks to the store page, the share button's one-at-a-time rule,
// links, the installed version read and the game-data record.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/core/main_thread.h"
#include "engine/log/log.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "game/services/game_data.h"
#include "game/services/global_value.h"
#include "game/services/in_game_review_manager.h"
#include "game/services/my_remote_config.h"
#include "game/services/privacy_policy_panel.h"
#include "game/services/share_button.h"
#include "game/services/store_links.h"
#include "engine/registry/type_info.h"
#include "platform/review/desktop_store_review.h"
#include "platform/review/scripted_store_review.h"
#include "platform/share/scripted_share_sheet.h"

namespace torvane::game {
namespace {

using namespace torvane::engine;
using platform::review::ScriptedStoreReview;

// Gives each test an empty world with scripted review and share services installed as the current
// ones. Components find these through static accessors, so the installation has to come before a
// test creates any.
class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    MainThread::Clear();
    Application::Reset();
    Log::Clear();
    platform::review::StoreReview::SetCurrent(&review);
    platform::ShareSheet::SetCurrent(&share);
  }
  // The objects are destroyed here, while the scripted services are still alive. Left to the
  // destructors, they would go too late: members are destroyed in reverse order, so world outlives
  // review and share.
  void TearDown() override {
    world.DestroyEverything();
    MainThread::Clear();
    Application::Reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(1.0 / 60);
  }
  // Counts exact matches among the opened addresses, so a page opened twice by one tap shows up as
  // 2.
  long Opened(const std::string& url) const {
    const auto& all = Application::openedUrls();
    return std::count(all.begin(), all.end(), url);
  }

  World world;
  ScriptedStoreReview review;
  platform::ScriptedShareSheet share;
};

// ---------------------------------------------------------------- review

struct ReviewCase {
  const char* name;
  bool available, prepares, launches;
  int rateTaps;
  long storePagesOpened;
  int sheetsShown;
};

class ReviewFallbacks : public ServicesFixture, public ::testing::WithParamInterface<ReviewCase> {};

// Runs the start-up preparation and then the taps against one combination of working and failing
// steps. The page count after start-up is checked separately, so that a page opened there cannot
// hide among those opened by the taps.
TEST_P(ReviewFallbacks, OpenTheStorePageOnlyWhenAForcedPreparationOrALaunchFails) {
  const ReviewCase& c = GetParam();
  review.SetAvailable(c.available);
  review.SetRequestSucceeds(c.prepares);
  review.SetLaunchSucceeds(c.launches);
  auto* manager = GameObject::Create("Review")->AddComponent<InGameReviewManager>();
  Frames(3);  // the start-up preparation has answered
  EXPECT_EQ(Opened(AndroidStorePage()), 0) << "an unforced preparation never opens the page";
  for (int i = 0; i < c.rateTaps; ++i) {
    manager->RateAndReview();
    // Four frames let a tap's preparation and launch be answered before the next tap or the
    // checks.
    Frames(4);
  }
  EXPECT_EQ(Opened(AndroidStorePage()), c.storePagesOpened);
  EXPECT_EQ(review.SheetsShown(), c.sheetsShown);
  EXPECT_FALSE(manager->HasPreparedReview()) << "a launch uses the request up, whatever its outcome";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReviewFallbacks,
    ::testing::Values(
        // A working service: the sheet, never the page; the second tap prepares afresh.
        ReviewCase{"Works", true, true, true, 2, 0, 2},
        // Preparation fails at start-up and again with force: the page, then the launch
        // without a request fails too and opens it a second time.
        ReviewCase{"PrepareFails", true, false, true, 1, 2, 0},
        // Prepared, but the launch fails: the page once.
        ReviewCase{"LaunchFails", true, true, false, 1, 1, 0},
        // No service on the device: both fallbacks.
        ReviewCase{"NotAvailable", false, true, true, 1, 2, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ServicesFixture, ASecondRateTapPreparesAgainBecauseTheFirstLaunchUsedTheRequest) {
  auto* manager = GameObject::Create("Review")->AddComponent<InGameReviewManager>();
  Frames(3);
  manager->RateAndReview();
  Frames(4);
  manager->RateAndReview();
  Frames(6);
  using K = ScriptedStoreReview::Call::Kind;
  std::vector<K> kinds;
  for (const auto& call : review.Calls()) kinds.push_back(call.kind);
  // The first request comes from start-up and the first tap only launches it. The second tap finds
  // nothing prepared, so it makes its own request and then launches that.
  EXPECT_EQ(kinds, (std::vector<K>{K::Request, K::Launch, K::Request, K::Launch}));
  EXPECT_NE(review.Calls()[1].infoId, review.Calls()[3].infoId) << "each launch had its own request";
}

TEST_F(ServicesFixture, TheDesktopServiceIsNotAvailableSoRatingOpensTheStorePage) {
  platform::review::DesktopStoreReview desktop;
  // The desktop service takes the place of the scripted one before the manager is created, so the
  // start-up preparation meets it too.
  platform::review::StoreReview::SetCurrent(&desktop);
  auto* manager = GameObject::Create("Review")->AddComponent<InGameReviewManager>();
  Frames(3);
  manager->RateAndReview();
  Frames(5);
  // One tap opens the page twice: once when the forced preparation fails and again when the launch
  // without a request fails.
  EXPECT_EQ(Opened(AndroidStorePage()), 2);
  EXPECT_EQ(AndroidStorePage(), "https://play.google.com/store/apps/details?id=com.torvane.game");
}

TEST_F(ServicesFixture, ASecondReviewManagerInTheSceneRemovesItself) {
  auto* first = GameObject::Create("A")->AddComponent<InGameReviewManager>();
  GameObject* second = GameObject::Create("B");
  second->AddComponent<InGameReviewManager>();
  Frames(1);
  // The earlier manager keeps the static Instance. The later one takes its whole object with it,
  // and that object can no longer be found after one frame.
  EXPECT_EQ(InGameReviewManager::Instance.get(), first);
  EXPECT_EQ(GameObject::Find("B"), nullptr);
}

// ---------------------------------------------------------------- share

class ShareFixture : public ServicesFixture {
 protected:
  // The platform is chosen after the base set-up, which resets Application and would undo it. The
  // button is assigned before the first frame, so it is known when the component starts.
  void SetUp() override {
    ServicesFixture::SetUp();
    Application::SetPlatform(RuntimePlatform::Android);
    GameObject* object = GameObject::Create("Share");
    button = object->AddComponent<Button>();
    sharer = object->AddComponent<ShareButton>();
    sharer->shareButton = button;
    Frames(1);
  }
  Button* button = nullptr;
  ShareButton* sharer = nullptr;
};

TEST_F(ShareFixture, TapsWhileTheSheetIsUpStartNothingAndTheFlagClearsWithTheFocus) {
  // Holding keeps the sheet open until Close is called, which gives the test time to tap again in
  // the middle of a share.
  share.SetHold(true);
  ASSERT_TRUE(button->Press());
  EXPECT_TRUE(sharer->isProcessing);
  Frames(3);
  EXPECT_FALSE(sharer->isFocus) << "the sheet has the focus";
  button->Press();
  // This call goes past the button, so the refusal has to come from the share itself and not only
  // from the button's state.
  sharer->ShareText();
  EXPECT_EQ(share.Opened().size(), 1u) << "no second sheet while one share is in progress";
  Frames(3);
  EXPECT_TRUE(sharer->isProcessing);

  share.Close();
  EXPECT_TRUE(sharer->isProcessing) << "cleared by the routine at the next frame, not by the focus report";
  Frames(1);
  EXPECT_FALSE(sharer->isProcessing);
  ASSERT_EQ(share.SharedTexts().size(), 1u);
  EXPECT_EQ(share.SharedTexts()[0], "Play and Enjoy the car Drive " + AndroidStorePage());

  const auto& intent = share.Opened()[0];
  EXPECT_EQ(intent.action, "android.intent.action.SEND");
  EXPECT_EQ(intent.type, "text/plain");
  EXPECT_EQ(intent.subject, "Torvane");
  EXPECT_EQ(intent.chooserTitle, "Share your high score");
}

TEST_F(ShareFixture, ACancelledShareAlsoEndsTheProcessingAndAllowsANewOne) {
  share.SetOutcome(platform::ScriptedShareSheet::Outcome::Cancelled);
  button->Press();
  Frames(4);
  EXPECT_FALSE(sharer->isProcessing);
  // A cancelled sheet counts as opened but adds no shared text, which is how the two outcomes are
  // told apart.
  EXPECT_TRUE(share.SharedTexts().empty());
  button->Press();
  EXPECT_EQ(share.Opened().size(), 2u);
}

TEST_F(ShareFixture, InTheEditorTheSheetIsSkippedAndTheFlagStillReturnsToFalse) {
  // Replaces the Android platform chosen in SetUp. The flag is still raised by the press, so the
  // routine has to lower it without any sheet taking or returning the focus.
  Application::SetPlatform(RuntimePlatform::Editor);
  button->Press();
  EXPECT_TRUE(sharer->isProcessing);
  Frames(2);
  EXPECT_FALSE(sharer->isProcessing);
  EXPECT_TRUE(share.Opened().empty());
}

TEST_F(ShareFixture, HidingTheButtonMidShareDoesNotLeaveItBlocked) {
  share.SetHold(true);
  button->Press();
  Frames(2);
  sharer->gameObject()->SetActive(false);
  // The sheet closes while the button's object is inactive, so the usual end of a share falls in a
  // time when the component is hidden. The flag must still be down one frame after the object
  // returns.
  share.Close();
  sharer->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_FALSE(sharer->isProcessing);
  sharer->ShareText();
  // The cleared flag alone would not prove that the button works again, so a new share is started
  // and has to be accepted.
  EXPECT_TRUE(sharer->isProcessing);
}

// ---------------------------------------------------------------- links, version, game data

TEST_F(ServicesFixture, EmptyLinksOpenNothingAndTheStoreLinkIsLogged) {
  auto* privacy = GameObject::Create("Privacy")->AddComponent<PrivacyPolicyPanel>();
  privacy->privacyPolicyUrl = GlobalValue::PrivacyPolicyLink.value();
  privacy->OpenPrivayPolicyLink();
  EXPECT_TRUE(Application::openedUrls().empty());

  // The address is taken from the component's field when the link is opened, so the new value
  // counts without creating the panel again.
  privacy->privacyPolicyUrl = "https://torvane.example/privacy-policy";
  privacy->OpenPrivayPolicyLink();
  EXPECT_EQ(Opened("https://torvane.example/privacy-policy"), 1);

  auto* config = GameObject::Create("Config")->AddComponent<MyRemoteConfig>();
  config->OpenStoreLink();
  EXPECT_TRUE(Log::Contains("Add Here your store link"));
  EXPECT_EQ(Opened(AndroidStorePage()), 1);
}

TEST_F(ServicesFixture, TheVersionIsReadAndLoggedOnAndroidOnly) {
  GameObject::Create("Config")->AddComponent<MyRemoteConfig>();
  Frames(1);
  EXPECT_FALSE(Log::Contains("App Bundle Code"));

  // The platform changes before the second component is created, because the version is read as a
  // component starts. The first one has already started and logged nothing.
  Application::SetPlatform(RuntimePlatform::Android);
  auto* config = GameObject::Create("Config2")->AddComponent<MyRemoteConfig>();
  Frames(1);
  const TypeInfo* type = config->type();
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->FindField("packageName")->get(*config).as<std::string>(), "com.torvane.game");
  const auto code = type->FindField("versionCode")->get(*config).as<std::int64_t>();
  EXPECT_GT(code, 0);
  // The number follows the text without a space, so a code of 7 would be logged as App Bundle
  // Code7.
  EXPECT_TRUE(Log::Contains("App Bundle Code" + std::to_string(code)));
}

TEST(GameDataRecord, CreateJsonWritesTheFieldsInDeclarationOrderWithNestedRecords) {
  World world;
  Log::Clear();
  auto* data = GameObject::Create("Data")->AddComponent<GameData>();
  data->CreateJson();
  ASSERT_FALSE(Log::Lines().empty());
  // The ordered variant keeps the keys as they stand in the text. The library's default object
  // type sorts them by name, which would make the order checks meaningless.
  const auto json = nlohmann::ordered_json::parse(Log::Lines().back().text);
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"useAnalytics", "useAds", "gameStrings", "adIds"}));
  EXPECT_EQ(json["adIds"]["AdCounter"], 2);
  EXPECT_EQ(json["adIds"]["testAds"], true);
  // An empty list has to be written as an empty array and not be left out or written as null.
  EXPECT_EQ(json["adIds"]["interstitialAdIds"], nlohmann::json::array());
  EXPECT_EQ(json["adIds"]["AndroidIds"], "---------------------ANDROID---------------------");
  EXPECT_EQ(json["adIds"].begin().key(), "testAds");
  // The first and last keys of the nested record are checked, as declaration order has to hold
  // inside it as well.
  EXPECT_EQ((--json["adIds"].end()).key(), "interstitialAdIdsIOS");
}

TEST(GameDataRecord, SceneTextIsReadDefensively) {
  World world;
  auto* data = GameObject::Create("Data")->AddComponent<GameData>();
  const FieldInfo* field = data->type()->FindField("gameDataDTO");
  ASSERT_NE(field, nullptr);
  std::string error;
  // The whole record is set from one text through its reflected field. The text names just two
  // values, so it also shows how a partial record is merged.
  EXPECT_TRUE(field->set(*data, Value(R"({"useAds": true, "adIds": {"AdCounter": 5}})"), error)) << error;
  EXPECT_TRUE(data->gameDataDTO.useAds);
  EXPECT_EQ(data->gameDataDTO.adIds.AdCounter, 5);
  EXPECT_EQ(data->gameDataDTO.adIds.bannerAdId, "test/banner") << "absent keys keep their new values";

  // The refused texts are, in turn, cut off, a word where a number belongs, a number beyond the
  // 32-bit range, a list in place of a record and a number in a list of strings.
  for (const char* bad : {"{", R"({"adIds": {"AdCounter": "five"}})", R"({"adIds": {"AdCounter": 99999999999}})",
                          R"({"gameStrings": []})", R"({"adIds": {"interstitialAdIds": [1]}})"}) {
    // Cleared on each pass, so that a message left by the previous text cannot satisfy the check
    // below.
    error.clear();
    EXPECT_FALSE(field->set(*data, Value(bad), error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
    // The 5 comes from the accepted text above. If a refused text were applied in part before its
    // error was found, this value could be lost.
    EXPECT_EQ(data->gameDataDTO.adIds.AdCounter, 5) << "a refused text changes nothing: " << bad;
  }
}

TEST(GlobalValues, AreReflectedAsClassWideValues) {
  const TypeInfo* type = TypeRegistry::Get().Find("GlobalValue");
  ASSERT_NE(type, nullptr);
  // This class-wide AdCounter is 1 and is separate from the field of the same name in the
  // game-data record, which starts at 2.
  EXPECT_EQ(type->FindStatic("AdCounter")->get().as<std::int64_t>(), 1);
  std::string error;
  ASSERT_TRUE(type->FindStatic("RateUsLink")->set(Value("https://torvane.example/rate"), error));
  // Reading the C++ variable directly shows that the registry writes to the value itself and not
  // to a copy.
  EXPECT_EQ(GlobalValue::RateUsLink.value(), "https://torvane.example/rate");
  EXPECT_EQ(type->FindStatic("PrivacyPolicyLink")->get().as<std::string>(), "");
}

}  // namespace
}  // namespace torvane::game
