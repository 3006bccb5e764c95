#pragma once
#include <string>
#include <utility>

#include "engine/reflect/type_builder_fwd.h"

namespace torvane::game {

/// Reflects an advert handle (banner view or full-screen advert) as a read-only field: null
/// while there is none, else the handle's advert unit id. Writes are ignored, so copying a
/// manager never shares the SDK objects it owns.
template <class T, class H>
void AddAdHandleField(engine::TypeBuilder<T>& t, std::string name, H T::*member) {
  t.info().fields.push_back({std::move(name), engine::FieldType{engine::FieldKind::String},
                             [member](const engine::Component& c) -> engine::Value {
                               const auto& handle = static_cast<const T&>(c).*member;
                               if (!handle) return engine::Value{};
                               return engine::Value(handle->GetAdUnitId());
                             },
                             [](engine::Component&, const engine::Value&, std::string&) { return true; }});
}

}  // namespace torvane::game
