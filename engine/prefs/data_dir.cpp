#include "engine/prefs/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdlib>
#include <string>

#include "engine/log/log.h"

namespace torvane::engine {
namespace {

std::filesystem::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  // Services and some sandboxes run without HOME; the account database still knows.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  Log::Warning("Data directory: neither HOME nor the account's home directory is known; using the current directory");
  return std::filesystem::current_path();
}

}  // namespace

std::filesystem::path DefaultDataDir() {
#ifdef __EMSCRIPTEN__
  // In a browser the page mounts the origin's persistent storage (IndexedDB) here; under node
  // the machine's own folders apply.
  if (EM_ASM_INT({ return typeof window !== 'undefined' ? 1 : 0; })) return "/data";
#endif
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    std::filesystem::path base(xdg);
    // The XDG rules say a relative value is invalid and must be ignored.
    if (base.is_absolute()) return base / "torvane";
    Log::Warningf("Data directory: ignoring XDG_DATA_HOME={} because it is not an absolute path", xdg);
  }
  return HomeDir() / ".local" / "share" / "torvane";
}

}  // namespace torvane::engine
