// The garage: stepping with wrap-around, buying at the table's price, the unlock keys, advert
// unlocks counting to totalwatchadCount, and stored slots that name no vehicle.
#include "tests/game/menu_fixture.h"

namespace torvane::game::menu_test {
namespace {

class GarageTest : public MenuTest {
 protected:
  /// An established player in the garage with `coins`, the slot on show set to `slot`.
  void InGarageAt(int slot, int coins) {
    Established(3, coins);
    Enter();
    menu.mc->OnclickPlayButton();
    // The slot is set after the play button because opening the garage loads the stored slot into
    // this same value. UpdateCar then has to redraw the labels and buttons, as writing the index
    // alone refreshes nothing.
    RunWide::currentCarIndex = slot;
    menu.mc->UpdateCar();
  }
  // Reads the lock from the vehicle's record in the menu, not from the stored key, so the tests
  // can tell the two apart.
  bool Locked(int slot) const { return menu.records[static_cast<std::size_t>(slot)]->isLocked; }
};

// Slots run from 0 to 13: a step forward from 13 lands on 0, and a step back from 0 lands on 13.
// The vehicle that was left must be hidden, and the labels must follow the slot.
TEST_F(GarageTest, SteppingWrapsAroundBothEnds) {
  InGarageAt(13, 0);
  menu.mc->SelectNextCar();
  EXPECT_EQ(RunWide::currentCarIndex.value(), 0);
  EXPECT_TRUE(menu.vehicles[0]->activeSelf());
  EXPECT_FALSE(menu.vehicles[13]->activeSelf());
  menu.mc->SelectPreviousCar();
  EXPECT_EQ(RunWide::currentCarIndex.value(), 13);
  EXPECT_TRUE(menu.vehicles[13]->activeSelf());
  EXPECT_EQ(TextOf(menu.mc->carNameText), "Car 13");
  EXPECT_EQ(TextOf(menu.mc->speedx), "113");
  EXPECT_FLOAT_EQ(menu.mc->speedval->fillAmount(), 0.65f);
}

// No play button is pressed here, so the menu is outside the garage. The step moves the labels to
// slot 1 while vehicle 0 stays on the stage.
TEST_F(GarageTest, SteppingOutsideTheGarageChangesTheLabelsButNotTheStage) {
  Established(3, 0);
  Enter();
  menu.mc->SelectNextCar();
  EXPECT_EQ(TextOf(menu.mc->carNameText), "Car 1");
  EXPECT_TRUE(menu.vehicles[0]->activeSelf());
  EXPECT_FALSE(menu.vehicles[1]->activeSelf());
}

struct PriceCase {
  int slot;
  int price;
};

class GaragePriceTest : public GarageTest, public ::testing::WithParamInterface<PriceCase> {};

// Runs a refusal and a purchase on the same menu. For slot 2 at 1000, a balance of 999 is refused
// without touching the coins, the key or the lock; one more coin makes 1000, which buys the
// vehicle and leaves 0.
TEST_P(GaragePriceTest, AnExactBalanceBuysAndOneCoinLessRefuses) {
  const PriceCase c = GetParam();
  InGarageAt(c.slot, c.price - 1);
  EXPECT_TRUE(Shown(menu.mc->buyBtn));
  EXPECT_EQ(TextOf(menu.mc->carPriceText), std::to_string(c.price));
  menu.mc->BuyCar();
  EXPECT_TRUE(Shown(menu.mc->insufficiantPanel));
  EXPECT_EQ(menu.effects->clip, "no-coins");
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), c.price - 1);
  EXPECT_FALSE(PlayerPrefs::HasKey(keys::CarUnlockKey(c.slot)));
  EXPECT_TRUE(Locked(c.slot));

  // The refusal's panel is closed by hand so that the last check can show the purchase did not
  // open it again. The confirmation popup is opened for the opposite reason: the purchase has to
  // close it.
  menu.mc->insufficiantPanel->SetActive(false);
  menu.mc->AddCoins(1);
  menu.mc->popupBuyConfrim->SetActive(true);
  menu.mc->BuyCar();
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 0);
  EXPECT_EQ(TextOf(menu.mc->coinTextGarage), "0");
  // The unlock key stores the slot's own index rather than a plain 1, so buying slot 2 stores 2.
  // Loading compares against that index.
  EXPECT_EQ(PlayerPrefs::GetInt(keys::CarUnlockKey(c.slot)), c.slot);
  EXPECT_FALSE(Locked(c.slot));
  EXPECT_FALSE(Shown(menu.mc->buyBtn));
  EXPECT_FALSE(Shown(menu.mc->lockIcon));
  EXPECT_FALSE(Shown(menu.mc->popupBuyConfrim));
  EXPECT_TRUE(Shown(menu.mc->slectcarBtn));
  EXPECT_TRUE(Shown(menu.mc->purchasedPanel));
  EXPECT_EQ(TextOf(menu.mc->carPriceText), "");
  EXPECT_FALSE(Shown(menu.mc->insufficiantPanel));
}

// Covers slots 2 to 10, the ones that have unlock keys.
INSTANTIATE_TEST_SUITE_P(BuyingTable, GaragePriceTest,
                         ::testing::Values(PriceCase{2, 1000}, PriceCase{3, 1500}, PriceCase{4, 2000},
                                           PriceCase{5, 3000}, PriceCase{6, 4000}, PriceCase{7, 5000},
                                           PriceCase{8, 6500}, PriceCase{9, 8000}, PriceCase{10, 9500}));

TEST_F(GarageTest, BuyingDeductsTheTablePriceWhateverTheRecordShows) {
  // The record's price is set far from the table's 3000 for slot 5. Of 3500 coins 500 must remain;
  // charging the record's 100 would leave 3400.
  tweak = [](Menu& m) { m.records[5]->carPrice = 100; };
  InGarageAt(5, 3500);
  menu.mc->BuyCar();
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 500);
}

TEST_F(GarageTest, SlotsWithoutKeysCannotBeBought) {
  // Slot 11 lies past the last slot with a key. The balance exceeds the highest table price, so a
  // lack of coins cannot be why nothing is bought.
  InGarageAt(11, 50000);
  EXPECT_FALSE(Shown(menu.mc->buyBtn));
  EXPECT_TRUE(Shown(menu.mc->slectcarBtn));
  menu.mc->BuyCar();
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 50000);
  EXPECT_FALSE(Shown(menu.mc->purchasedPanel));
}

// Key names run one ahead of the slots: "Car3Unlock" belongs to slot 2. Three keys are filled, but
// only slot 5's holds its own index, so the mere presence of a key or a nonzero value must not
// unlock anything.
TEST_F(GarageTest, OnlyTheSlotsOwnIndexUnderItsKeyUnlocksIt) {
  PlayerPrefs::SetInt("Car3Unlock", 5);  // slot 2's key holding another slot
  PlayerPrefs::SetInt("Car5Unlock", 1);
  PlayerPrefs::SetInt("Car6Unlock", 5);
  InGarageAt(2, 0);
  EXPECT_TRUE(Locked(2));
  EXPECT_TRUE(Locked(4));
  EXPECT_FALSE(Locked(5));
  EXPECT_TRUE(Shown(menu.mc->lockIcon));
  EXPECT_TRUE(Shown(menu.mc->WatchadButton));
  EXPECT_FALSE(Shown(menu.mc->slectcarBtn));
}

TEST_F(GarageTest, ABoughtVehicleIsUnlockedAgainAfterARestart) {
  InGarageAt(3, 1500);
  menu.mc->BuyCar();
  // Entering again stands for the restart: the lock has to be worked out from the stored key. Slot
  // 2, which was not bought, stays locked.
  Enter();
  EXPECT_FALSE(Locked(3));
  EXPECT_TRUE(Locked(2));
}

TEST_F(GarageTest, AdvertViewsCountToTheRecordsTotalAndThenUnlock) {
  InGarageAt(4, 0);
  EXPECT_EQ(TextOf(menu.mc->watchadText), "0/3");
  // With this value GiveReward counts a view for the vehicle on show and pays no coins. It is
  // stored once for three calls, so giving a reward does not use it up.
  PlayerPrefs::SetInt("RewardID", 9);
  menu.mc->GiveReward();
  menu.mc->GiveReward();
  EXPECT_EQ(TextOf(menu.mc->watchadText), "2/3");
  EXPECT_TRUE(Locked(4));
  // The third view reaches the total of 3. The count stays under "Car5", and slot 4's unlock key
  // receives 4, the same value a purchase would store.
  menu.mc->GiveReward();
  EXPECT_EQ(PlayerPrefs::GetInt("Car5"), 3);
  EXPECT_EQ(TextOf(menu.mc->watchadText), "3/3");
  EXPECT_EQ(PlayerPrefs::GetInt("Car5Unlock"), 4);
  EXPECT_FALSE(Locked(4));
  EXPECT_TRUE(Shown(menu.mc->slectcarBtn));
  EXPECT_EQ(PlayerPrefs::GetInt("CoinBalance"), 0);
}

TEST_F(GarageTest, AdvertViewsOnSlotsWithoutKeysCountNothing) {
  // These are the slots outside 2 to 10. The inner loop looks at the advert keys of all nine keyed
  // slots, so a view credited to a neighbouring slot would show up too.
  for (int slot : {0, 1, 11, 12, 13}) {
    InGarageAt(slot, 0);
    PlayerPrefs::SetInt("RewardID", 9);
    menu.mc->GiveReward();
    for (int s = 2; s <= 10; ++s) EXPECT_FALSE(PlayerPrefs::HasKey(keys::CarAdvertsKey(s))) << "slot " << slot;
  }
}

TEST_F(GarageTest, TheGarageViewTakesTheStoredSlotAndMovesStageAndCamera) {
  Established(3, 0);
  PlayerPrefs::SetInt("SelectedCar", 6);
  Enter();
  EXPECT_TRUE(menu.vehicles[6]->activeSelf());
  // Moves the current slot away from the stored 6, so that finding 6 again proves InGarage reloads
  // it.
  RunWide::currentCarIndex = 2;
  menu.mc->InGarage();
  EXPECT_EQ(RunWide::currentCarIndex.value(), 6);
  // Gives the moves of stage and camera time to finish. Entering ends at x 0 with a field of view
  // of 26, leaving at x 3 with 28.
  RunFor(0.6);
  EXPECT_NEAR(menu.mc->Garage->transform().position().x, 0, 1e-4);
  EXPECT_NEAR(menu.mc->mianMenuCamera->fieldOfView(), 26, 1e-4);
  menu.mc->OutGarage();
  RunFor(0.6);
  EXPECT_FALSE(menu.mc->isInGarage);
  EXPECT_NEAR(menu.mc->Garage->transform().position().x, 3, 1e-4);
  EXPECT_NEAR(menu.mc->mianMenuCamera->fieldOfView(), 28, 1e-4);
  EXPECT_EQ(menu.music->clip, "menu-music");
}

class StoredSlotTest : public GarageTest, public ::testing::WithParamInterface<int> {};

TEST_P(StoredSlotTest, AStoredSlotThatNamesNoVehicleShowsSlotZero) {
  Established(3, 0);
  PlayerPrefs::SetInt("SelectedCar", GetParam());
  Enter();
  EXPECT_TRUE(menu.vehicles[0]->activeSelf());
  menu.mc->OnclickPlayButton();
  EXPECT_EQ(RunWide::currentCarIndex.value(), 0);
  EXPECT_TRUE(menu.vehicles[0]->activeSelf());
  EXPECT_EQ(TextOf(menu.mc->carNameText), "Car 0");
  // The fallback to slot 0 affects what is shown; the stored value stays as it was.
  EXPECT_EQ(PlayerPrefs::GetInt("SelectedCar"), GetParam());
}

// 14 is the first index past the last vehicle, 99 is far beyond it, and -1 lies below the first.
INSTANTIATE_TEST_SUITE_P(OutOfRange, StoredSlotTest, ::testing::Values(14, 99, -1));

}  // namespace
}  // namespace torvane::game::menu_test
