// The component classes of this subsystem, registered once by the host at start-up.
#include "engine/engine_types.h"

#include "engine/reflect/type_builder.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"

namespace torvane::engine {

void RegisterAudioTypes() {
  engine::RegisterComponent<AudioListener>("AudioListener");
  engine::RegisterComponent<AudioSource>("AudioSource");
}

}  // namespace torvane::engine
