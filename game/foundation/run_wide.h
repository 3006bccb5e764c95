#pragma once
#include <string>

#include "engine/core/run_value.h"

namespace torvane::game {

/// The values that outlive the menu scene and last for the whole run: the in-memory coin
/// balance with the key it is stored under, and the menu's class-wide vehicle slot and mode.
/// They live in the run context: every run (and every relaunch) starts from the launch state.
///
/// The coin balance works whatever scene is active, before and after a menu has run: until
/// something sets it, the first read in a run loads it from the store.
///
/// How the game uses it:
///  - The gameplay coin operation (GamePlayController::AddCoinsGamePlay(amount)) calls
///    `RunWide::AddCoins(amount)` — in-memory balance + amount, the whole new balance stored
///    under CoinBalanceKey() and the store flushed — then refreshes its coin label from the
///    store. It needs no live menu controller.
///  - MainMenuController exposes these as its own: its constructor starts the balance over
///    with `RunWide::SetCoinBalance(0)` (a fresh controller's in-memory balance is 0 until its
///    start-up loads the store), its "coinBalance" and "coinBalanceKey" fields are registered
///    as properties over CoinBalance/SetCoinBalance and CoinBalanceKey/SetCoinBalanceKey (a
///    scene value then arrives through the setter), its AddCoins/SubCoins call the ones here
///    before refreshing the labels, and its class-wide `currentCarIndex` / `currentmode` are
///    `RunWide::currentCarIndex` / `RunWide::currentmode`, registered with
///    `.Static("currentCarIndex", &RunWide::currentCarIndex)` and the like.
class RunWide {
 public:
  RunWide() = delete;

  static constexpr const char* kDefaultCoinBalanceKey = "CoinBalance";

  /// The in-memory coin balance; loaded from the store under CoinBalanceKey() on the first
  /// read of a run in which nothing has set it.
  static int CoinBalance();
  /// Replaces the in-memory balance without storing it.
  static void SetCoinBalance(int coins);
  /// Adds to the in-memory balance, stores the whole new balance and flushes the store.
  /// A sum beyond the 32-bit range is held at the limit, with a warning. Returns the balance.
  static int AddCoins(int amount);
  /// The same, subtracting.
  static int SubCoins(int amount);

  /// The key the balance is stored under ("CoinBalance" unless the menu's scene says otherwise).
  static const std::string& CoinBalanceKey();
  /// An empty key is refused with an error and the old one kept.
  static void SetCoinBalanceKey(std::string key);

  /// The 0-based garage slot now shown in the menu.
  static inline engine::RunValue<int> currentCarIndex{0};
  /// 0 career, 1 free mode; read by the menu's loading screen.
  static inline engine::RunValue<int> currentmode{0};


 private:
  static int Store(long long balance);
};

}  // namespace torvane::game
