/*
 * Keeps one component handle and cross-casts it to RewardScreen on each read, so a component of
 * another type reads as null.
 */
#include "game/rewards/reward_screen.h"

#include "engine/core/run_value.h"
#include "engine/scene/component.h"

namespace torvane::game {
namespace {
engine::RunValue<engine::Ref<engine::Component>> g_screen;
}

RewardScreen* RewardScreen::Current() { return dynamic_cast<RewardScreen*>(g_screen.value().get()); }

void RewardScreen::Set(engine::Component* screen) { g_screen = engine::Ref<engine::Component>(screen); }

}  // namespace torvane::game
