#pragma once

namespace torvane::game {

/// Registers every component class of the game layer; idempotent, called by the host
/// before any scene is built.
void RegisterGameTypes();

void RegisterAdsTypes();
void RegisterAudioTypes();
void RegisterFlowTypes();
void RegisterGameplayTypes();
void RegisterMenuTypes();
void RegisterPresentationTypes();
void RegisterRewardsTypes();
void RegisterServicesTypes();
void RegisterWorldTypes();

}  // namespace torvane::game
