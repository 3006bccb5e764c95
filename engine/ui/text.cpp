/*
 * Describes a label's fields to reflection, then adds Graphic as its base; the enum names are
 * listed in the order the enumerators are declared, so change both together.
 */
#include "engine/ui/text.h"

#include "engine/reflect/type_builder.h"

namespace torvane::engine {

void Text::Register(TypeBuilder<Text>& t) {
  t.Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Enum("fontStyle", &Text::fontStyle, {"Normal", "Bold", "Italic", "BoldAndItalic"})
      .Enum("alignment", &Text::alignment,
            {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
             "LowerCenter", "LowerRight"})
      .Base<Graphic>();
}


}  // namespace torvane::engine
