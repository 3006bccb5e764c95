/*
 * Sets its own object's active state once at start, as the inverse of m_disableOnStart.
 */
#include "game/presentation/tool_tip.h"

#include "engine/reflect/type_builder.h"

namespace torvane::game {

void ToolTip::Start() { gameObject()->SetActive(!m_disableOnStart); }

void ToolTip::Register(engine::TypeBuilder<ToolTip>& t) { t.Field("m_disableOnStart", &ToolTip::m_disableOnStart); }

}  // namespace torvane::game
