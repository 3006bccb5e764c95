/*
 * Keeps the run's coin balance in memory in front of the preferences store. The first read loads
 * it unless something has set it already; AddCoins and SubCoins both go through Store, which
 * limits the result, writes it under the current key and flushes. Changing the key leaves a
 * balance already in memory untouched.
 */
#include "game/foundation/run_wide.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/core/run_value.h"
#include "engine/log/log.h"
#include "engine/prefs/player_prefs.h"

namespace torvane::game {
namespace {

using engine::Log;
using engine::PlayerPrefs;

engine::RunValue<std::optional<int>> g_balance;
engine::RunValue<std::string> g_key{RunWide::kDefaultCoinBalanceKey};

std::optional<int>& Balance() { return g_balance.value(); }
std::string& Key() { return g_key.value(); }

}  // namespace

int RunWide::CoinBalance() {
  // An empty optional marks "not loaded yet", so a balance set to 0 is kept and not read again.
  if (!Balance()) Balance() = PlayerPrefs::GetInt(Key());
  return *Balance();
}

void RunWide::SetCoinBalance(int coins) { Balance() = coins; }

// Widened before adding, so 2147483647 + 1 reaches Store intact and is limited there.
int RunWide::AddCoins(int amount) { return Store(static_cast<long long>(CoinBalance()) + amount); }

int RunWide::SubCoins(int amount) { return Store(static_cast<long long>(CoinBalance()) - amount); }

int RunWide::Store(long long balance) {
  constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
  constexpr long long kMin = std::numeric_limits<std::int32_t>::min();
  if (balance > kMax || balance < kMin) {
    Log::Warningf("Coin balance {} is beyond the storable range; keeping {}", balance, balance > kMax ? kMax : kMin);
    balance = balance > kMax ? kMax : kMin;
  }
  Balance() = static_cast<int>(balance);
  PlayerPrefs::SetInt(Key(), *Balance());
  PlayerPrefs::Save();
  return *Balance();
}

const std::string& RunWide::CoinBalanceKey() { return Key(); }

void RunWide::SetCoinBalanceKey(std::string key) {
  if (key.empty()) {
    Log::Errorf("An empty coin balance key was refused; coins stay under \"{}\"", Key());
    return;
  }
  Key() = std::move(key);
}


}  // namespace torvane::game
