#pragma once
#include <string>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"
#include "engine/ui/button.h"

namespace torvane::game {

/// Reads the installed package name and version code when its first frame begins and offers
/// the update prompt's three operations. It fetches nothing: no value of the game changes
/// because of remote data.
class MyRemoteConfig : public engine::Component {
 public:
  void Start() override;

  /// On Android: the package name and version code from the package manager, and the
  /// "App Bundle Code" log line. Other platforms have no package to read.
  void GetAndroidAppBundle();
  /// Does nothing: there is no remote configuration.
  void FetchConfigData();
  void ShowUpdatePopUp();
  /// Hides the update prompt in favour of the splash.
  void ShowSplash();
  /// Opens the game's page on the Android store.
  void OpenStoreLink();

  static void Register(engine::TypeBuilder<MyRemoteConfig>& t);

 private:
  /// Version threshold of the update prompt; nothing reads it.
  float updateVersion = 0;
  std::string Update = "Update";
  engine::Ref<engine::GameObject> UpdatePopupTrans;
  engine::Ref<engine::GameObject> splash;
  engine::Ref<engine::Button> upDateTheAppBtn;
  int versionCode = 0;
  std::string packageName;
};

}  // namespace torvane::game
