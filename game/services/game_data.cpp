/*
 * Logs the record as JSON and offers it to reflection as a single string field, converted afresh
 * on each read and write.
 */
#include "game/services/game_data.h"

#include "engine/reflect/type_builder.h"

#include "engine/log/log.h"

namespace torvane::game {

void GameData::CreateJson() { engine::Log::Info(ToJson(gameDataDTO)); }

void GameData::Register(engine::TypeBuilder<GameData>& t) {
  engine::FieldInfo record;
  record.name = "gameDataDTO";
  record.type = engine::FieldType(engine::FieldKind::String);
  record.get = [](const engine::Component& c) {
    return engine::Value(ToJson(static_cast<const GameData&>(c).gameDataDTO, -1));
  };
  // A value that is not a string is refused before parsing, leaving the record untouched;
  // otherwise FromJson's result and error text go straight to the caller.
  record.set = [](engine::Component& c, const engine::Value& v, std::string& error) {
    if (!v.is<std::string>()) {
      error = "expected the record's JSON text, got " + v.ToString();
      return false;
    }
    return FromJson(v.as<std::string>(), static_cast<GameData&>(c).gameDataDTO, error);
  };
  t.info().fields.push_back(std::move(record));
  t.Op("CreateJson", &GameData::CreateJson);
}

}  // namespace torvane::game
