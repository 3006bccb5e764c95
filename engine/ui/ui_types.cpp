// The component classes of this subsystem, registered once by the host at start-up.
#include "engine/engine_types.h"

#include "engine/reflect/type_builder.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace torvane::engine {

// Registers each interface component class under a name equal to its class name. A new component
// class of this subsystem needs its own line here as well as a Register function. Graphic comes
// before Text, whose own Register names it as its base.
void RegisterUiTypes() {
  engine::RegisterComponent<Button>("Button");
  engine::RegisterComponent<EventSystem>("EventSystem");
  engine::RegisterComponent<Graphic>("Graphic");
  engine::RegisterComponent<Image>("Image");
  engine::RegisterComponent<RectTransform>("RectTransform");
  engine::RegisterComponent<ScrollRect>("ScrollRect");
  engine::RegisterComponent<Slider>("Slider");
  engine::RegisterComponent<Text>("Text");
  engine::RegisterComponent<Toggle>("Toggle");
}

}  // namespace torvane::engine
