// The garage view, stepping through the slots, buying, advert unlocks and the coin balance.
#include "game/menu/main_menu_controller.h"

#include <string>

#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"
#include "game/foundation/prefs_keys.h"
#include "game/menu/car_info_script.h"
#include "platform/tween/tween_runner.h"

namespace torvane::game {

using engine::GameObject;
using engine::Log;
using engine::PlayerPrefs;

namespace {
// Every garage tween uses this one duration, so the stage slide and the camera zoom start and
// finish together.
constexpr double kGarageMoveSeconds = 0.5;
constexpr float kGarageFieldOfView = 26;
constexpr float kMenuFieldOfView = 28;

// Brings a stepped index back into 0 to count - 1. In C++ the remainder of a negative number is
// negative or zero, hence the second addition: with 5 vehicles, -1 % 5 is -1, plus 5 is 4, and 4 %
// 5 stays 4. A count of zero would divide by zero, so callers have to rule it out first.
int Wrapped(int index, int count) { return ((index % count) + count) % count; }
}  // namespace

// Slots without unlock keys cost 0, and that test also runs before the table is indexed. Entry 0
// of kSlotPrices belongs to kFirstLockedSlot, so the table has to keep the order of the locked
// slots.
int MainMenuController::SlotPrice(int slot) {
  if (!keys::HasUnlockKeys(slot)) return 0;
  return kSlotPrices[slot - keys::kFirstLockedSlot];
}

// Returns null after logging when the slot is outside the list, when its reference is empty, or
// when the object lacks the component. Callers have to test the result before reading from it.
CarInfoScript* MainMenuController::RecordAt(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(Vehicals.size())) {
    Log::Errorf("MainMenuController: the garage has no vehicle in slot {} ({} vehicles)", slot, Vehicals.size());
    return nullptr;
  }
  GameObject* vehicle = Vehicals[static_cast<std::size_t>(slot)].get();
  CarInfoScript* record = vehicle ? vehicle->GetComponent<CarInfoScript>() : nullptr;
  if (!record) Log::Errorf("MainMenuController: the vehicle of slot {} has no CarInfoScript", slot);
  return record;
}

// An out-of-range selection is only replaced in the returned value; the stored preference stays as
// it was, so the error is logged again on the next call.
int MainMenuController::StoredSlot() const {
  const int slot = PlayerPrefs::GetInt(keys::kSelectedCar);
  if (slot >= 0 && slot < static_cast<int>(Vehicals.size())) return slot;
  Log::Errorf("MainMenuController: stored SelectedCar {} is no garage slot; showing slot 0", slot);
  return 0;
}

// Visits the whole list, so the previous vehicle needs no tracking. A slot outside the list would
// hide every vehicle.
void MainMenuController::ShowOnlyVehicle(int slot) {
  for (std::size_t i = 0; i < Vehicals.size(); ++i)
    if (GameObject* v = Vehicals[i].get()) v->SetActive(static_cast<int>(i) == slot);
}

// ---------------------------------------------------------------- garage view

void MainMenuController::InGarage() {
  // From here on UpdateCar also switches the vehicle on show. Browsing starts from the stored
  // selection, not from the slot last looked at.
  isInGarage = true;
  RunWide::currentCarIndex = StoredSlot();
  if (GameObject* stage = Garage.get(); stage && garagePos)
    platform::TweenRunner::MoveTo(stage->transform(), garagePos->transform().position(), kGarageMoveSeconds);
  // Narrowing the field of view from 28 to 26 degrees zooms in slightly. Stage and camera are
  // tested separately, so a missing one leaves the other tween running.
  if (engine::Camera* camera = mianMenuCamera.get())
    platform::TweenRunner::FieldOfViewTo(*camera, kGarageFieldOfView, kGarageMoveSeconds);
}

void MainMenuController::OutGarage() {
  // Has to be cleared before carOpen: UpdateCar would otherwise follow ShowOnlyVehicle and put the
  // browsed vehicle back on show in place of the stored one.
  isInGarage = false;
  carOpen();
  if (GameObject* stage = Garage.get(); stage && garageDefaultPosition)
    platform::TweenRunner::MoveTo(stage->transform(), garageDefaultPosition->transform().position(), kGarageMoveSeconds);
  if (engine::Camera* camera = mianMenuCamera.get())
    platform::TweenRunner::FieldOfViewTo(*camera, kMenuFieldOfView, kGarageMoveSeconds);
  SetMusicClip(menubg);
}

// Steps past the end to the start: with 5 vehicles, slot 4 gives 5 % 5 = 0. The new index is set
// before UpdateCar, which reads it from RunWide. Stepping does not write the stored selection.
void MainMenuController::SelectNextCar() {
  const int count = static_cast<int>(Vehicals.size());
  if (count == 0) return;
  RunWide::currentCarIndex = Wrapped(RunWide::currentCarIndex + 1, count);
  UpdateCar();
}

void MainMenuController::SelectPreviousCar() {
  const int count = static_cast<int>(Vehicals.size());
  if (count == 0) return;
  // From slot 0 of 5 this passes 5 + 0 - 1 = 4, the last slot.
  RunWide::currentCarIndex = Wrapped(count + RunWide::currentCarIndex - 1, count);
  UpdateCar();
}

void MainMenuController::UpdateCar() {
  // The order of these two calls and the button code matters. UnlockCar brings isLocked up to date
  // before it is tested below, and Updatecarstats writes the price, which the unlocked branch then
  // blanks. Run later, it would put the price back on an unlocked vehicle.
  UnlockCar();
  Updatecarstats();
  const int slot = RunWide::currentCarIndex;
  // Outside the garage the vehicle on show is left to carOpen, which picks the stored slot.
  if (isInGarage) ShowOnlyVehicle(slot);
  const CarInfoScript* record = RecordAt(slot);
  if (!record) return;
  if (!record->isLocked) {
    SetShown(lockIcon, false);
    SetShown(buyBtn, false);
    SetShown(WatchadButton, false);
    SetLabel(carPriceText, "");
    SetShown(slectcarBtn, true);
  } else {
    SetShown(lockIcon, true);
    SetShown(buyBtn, true);
    SetShown(WatchadButton, true);
    SetShown(slectcarBtn, false);
  }
}

// Copies stored unlocks into the vehicles' records. A slot counts as unlocked when its key holds
// the slot's own number, so slot 3 needs the value 3. Flags are only ever cleared here, never set
// back to locked.
void MainMenuController::UnlockCar() {
  for (int slot = keys::kFirstLockedSlot; slot <= keys::kLastLockedSlot; ++slot) {
    // A garage shorter than the locked range ends the loop here, before RecordAt would log an
    // error for each absent slot.
    if (slot >= static_cast<int>(Vehicals.size())) break;
    if (PlayerPrefs::GetInt(keys::CarUnlockKey(slot)) != slot) continue;
    if (CarInfoScript* record = RecordAt(slot)) record->isLocked = false;
  }
}

void MainMenuController::Updatecarstats() {
  const CarInfoScript* record = RecordAt(RunWide::currentCarIndex);
  if (!record) return;
  SetLabel(carPriceText, std::to_string(record->carPrice));
  SetLabel(carNameText, record->carName);
  // Pairs each bar with its fill value so that one loop can skip the bars that are not set.
  for (auto [bar, fill] : {std::pair{speedval.get(), record->speed}, std::pair{handlingval.get(), record->handling},
                           std::pair{roardgripval.get(), record->roadgrip},
                           std::pair{accelerationval.get(), record->acceleration}})
    if (bar) bar->SetFillAmount(fill);
  SetLabel(speedx, std::to_string(record->speedX));
  SetLabel(handlex, std::to_string(record->handlingX));
  SetLabel(gripx, std::to_string(record->roadgripX));
  SetLabel(accelerationx, std::to_string(record->accelerationX));
  SetLabel(classCat, record->classcat);
  SetLabel(rank, record->carRank);
  UpdateAdCounterUI();
}

// Writes views so far over views needed, such as "2/5". The count is read from the preferences
// each time, so a new count has to be stored before this is called.
void MainMenuController::UpdateAdCounterUI() {
  const int slot = RunWide::currentCarIndex;
  if (!keys::HasUnlockKeys(slot)) return;
  const CarInfoScript* record = RecordAt(slot);
  if (!record) return;
  SetLabel(watchadText, std::to_string(PlayerPrefs::GetInt(keys::CarAdvertsKey(slot))) + "/" +
                            std::to_string(record->totalwatchadCount));
}

void MainMenuController::carOpen() {
  ShowOnlyVehicle(StoredSlot());
  UpdateCar();
}

// ---------------------------------------------------------------- buying and advert unlocks

void MainMenuController::BuyCar() {
  const int slot = RunWide::currentCarIndex;
  if (!keys::HasUnlockKeys(slot)) return;
  const CarInfoScript* record = RecordAt(slot);
  if (!record) return;
  // A balance equal to the price is enough. The early return comes before SubCoins and the write
  // of the unlock key.
  if (PlayerPrefs::GetInt(coinBalanceKey()) < record->carPrice) {
    SetShown(insufficiantPanel, true);
    onNotEnoughCoin();
    return;
  }
  SubCoins(SlotPrice(slot));
  SetShown(buyBtn, false);
  SetShown(slectcarBtn, true);
  SetShown(popupBuyConfrim, false);
  SetShown(purchasedPanel, true);
  PlayerPrefs::SetInt(keys::CarUnlockKey(slot), record->carID);
  UpdateCar();
}

// Counts one finished view for the vehicle being browsed, so the slot is taken from the current
// index at the time of the call.
void MainMenuController::CountAdvertView() {
  const int slot = RunWide::currentCarIndex;
  if (!keys::HasUnlockKeys(slot)) return;
  const CarInfoScript* record = RecordAt(slot);
  if (!record) return;
  const int count = PlayerPrefs::GetInt(keys::CarAdvertsKey(slot)) + 1;
  PlayerPrefs::SetInt(keys::CarAdvertsKey(slot), count);
  UpdateAdCounterUI();
  if (count == record->totalwatchadCount) {
    // Stores the slot number because that is the value UnlockCar looks for; UpdateCar then runs
    // UnlockCar and swaps the buttons. With 3 views needed and 2 stored, this call counts 3 and
    // unlocks.
    PlayerPrefs::SetInt(keys::CarUnlockKey(slot), slot);
    UpdateCar();
  }
}

// ---------------------------------------------------------------- coins

void MainMenuController::AddCoins(int amount) {
  RunWide::AddCoins(amount);
  UpdateCoin();
}

void MainMenuController::ShowDailyRewardPanel() {
  if (engine::GameObject* panel = dailyrewardPanel.get()) panel->SetActive(true);
}

void MainMenuController::SubCoins(int amount) {
  RunWide::SubCoins(amount);
  UpdateCoin();
}

// One read feeds both labels, so the garage and the home view show the same number.
void MainMenuController::UpdateCoin() {
  const std::string shown = std::to_string(PlayerPrefs::GetInt(coinBalanceKey()));
  SetLabel(coinTextGarage, shown);
  SetLabel(coinTextHome, shown);
}

// Carries the stored balance into RunWide, then shows it.
void MainMenuController::LoadCoinBalance() {
  RunWide::SetCoinBalance(PlayerPrefs::GetInt(coinBalanceKey()));
  UpdateCoin();
}

}  // namespace torvane::game
