/*
 * Builds the per-slot preference keys and decides from the stored values whether a garage slot is
 * open.
 */
#include "game/foundation/prefs_keys.h"

#include <fmt/format.h>

#include "engine/prefs/player_prefs.h"

namespace torvane::game::keys {

bool HasUnlockKeys(int slot) { return slot >= kFirstLockedSlot && slot <= kLastLockedSlot; }

std::string CarUnlockKey(int slot) { return HasUnlockKeys(slot) ? fmt::format("Car{}Unlock", slot + 1) : std::string(); }

std::string CarAdvertsKey(int slot) { return HasUnlockKeys(slot) ? fmt::format("Car{}", slot + 1) : std::string(); }

bool IsSlotUnlocked(int slot) {
  if (slot < 0 || slot >= kGarageSlots) return false;
  if (!HasUnlockKeys(slot)) return true;
  // The stored value must equal the slot's own index: slot 2 reads "Car3Unlock" and opens on 2, so
  // an absent key, which reads 0, leaves it locked.
  return engine::PlayerPrefs::GetInt(CarUnlockKey(slot)) == slot;
}

std::string CalendarKey(std::string_view key, int instance) {
  return instance == 0 ? std::string(key) : fmt::format("{}_{}", key, instance);
}

}  // namespace torvane::game::keys
