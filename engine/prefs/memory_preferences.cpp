/*
 * Keeps preferences in an ordered map of variants, gone when the object is. Writes go through Put
 * and reads through Find, so a key has one value whose type is that of the last write.
 */
#include "engine/prefs/memory_preferences.h"

namespace torvane::engine {

const MemoryPreferences::Value* MemoryPreferences::Find(std::string_view key) const {
  // The map's transparent comparator looks up a string_view without building a string.
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

void MemoryPreferences::Put(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), std::move(value));
  else
    it->second = std::move(value);
}

int32_t MemoryPreferences::DoGetInt(std::string_view key, int32_t defaultValue) const {
  const Value* v = Find(key);
  // get_if gives null for the other type, so a mismatch falls back to the default just as a
  // missing key does.
  const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
  return i ? *i : defaultValue;
}

void MemoryPreferences::DoSetInt(std::string_view key, int32_t value) { Put(key, value); }

std::string MemoryPreferences::DoGetString(std::string_view key, std::string_view defaultValue) const {
  const Value* v = Find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(defaultValue);
}

void MemoryPreferences::DoSetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}

bool MemoryPreferences::DoHasKey(std::string_view key) const { return Find(key) != nullptr; }

void MemoryPreferences::DoDeleteKey(std::string_view key) {
  // Erasing through the iterator avoids a temporary string; a missing key is left as a no-op.
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

void MemoryPreferences::DoDeleteAll() { values_.clear(); }

// Nothing here outlives the process, so there is nothing to make durable.
void MemoryPreferences::DoSave() {}

std::vector<std::string> MemoryPreferences::DoKeys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  // Map order is the byte order that Keys promises.
  for (const auto& [key, value] : values_) keys.push_back(key);
  return keys;
}

}  // namespace torvane::engine
