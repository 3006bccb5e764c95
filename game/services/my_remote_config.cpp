/*
 * Records the installed package's name and version on Android, toggles the update prompt and
 * splash objects, and opens the store page. Start triggers only the package read; showing the
 * prompt, showing the splash and opening the link are separate operations that nothing here calls.
 */
#include "game/services/my_remote_config.h"

#include "engine/reflect/type_builder.h"

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "game/services/store_links.h"
#include "platform/android/package_manager.h"

namespace torvane::game {

using engine::Application;
using engine::Log;

void MyRemoteConfig::Start() { GetAndroidAppBundle(); }

void MyRemoteConfig::GetAndroidAppBundle() {
  // Elsewhere packageName and versionCode keep the values they already had.
  if (Application::platform() != engine::RuntimePlatform::Android) return;
  packageName = platform::PackageManager::GetPackageName();
  const auto info = platform::PackageManager::GetPackageInfo(packageName);
  // By this point packageName is already set, so a failed read leaves the new name beside the
  // earlier versionCode.
  if (!info) {
    // Nothing depends on the version; the read failing changes nothing else.
    Log::Warningf("The package {} could not be read", packageName);
    return;
  }
  versionCode = info->versionCode;
  Log::Error("App Bundle Code" + std::to_string(versionCode));
}

void MyRemoteConfig::FetchConfigData() {}

void MyRemoteConfig::ShowUpdatePopUp() {
  // An unset reference is skipped, so a scene may leave the prompt or the splash out.
  if (UpdatePopupTrans) UpdatePopupTrans->SetActive(true);
}

void MyRemoteConfig::ShowSplash() {
  if (UpdatePopupTrans) UpdatePopupTrans->SetActive(false);
  if (splash) splash->SetActive(true);
}

void MyRemoteConfig::OpenStoreLink() {
  Log::Info("Add Here your store link");
  // The address is built from a fresh package-name query, not from the packageName field, so it
  // does not depend on GetAndroidAppBundle having run.
  Application::OpenURL(AndroidStorePage());
}

void MyRemoteConfig::Register(engine::TypeBuilder<MyRemoteConfig>& t) {
  using M = MyRemoteConfig;
  t.Field("updateVersion", &M::updateVersion)
      .Field("Update", &M::Update)
      .Field("UpdatePopupTrans", &M::UpdatePopupTrans)
      .Field("splash", &M::splash)
      .Field("upDateTheAppBtn", &M::upDateTheAppBtn)
      .Field("versionCode", &M::versionCode)
      .Field("packageName", &M::packageName)
      .Op("GetAndroidAppBundle", &M::GetAndroidAppBundle)
      .Op("FetchConfigData", &M::FetchConfigData)
      .Op("ShowUpdatePopUp", &M::ShowUpdatePopUp)
      .Op("ShowSplash", &M::ShowSplash)
      .Op("OpenStoreLink", &M::OpenStoreLink);
}

}  // namespace torvane::game
