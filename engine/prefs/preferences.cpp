#include "engine/prefs/preferences.h"

namespace torvane::engine {

// Out of line so the vtable has one home, in the engine library.
Preferences::~Preferences() = default;

}  // namespace torvane::engine
