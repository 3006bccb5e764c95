/*
 * Holds two memory figures that start from fixed defaults and stay there until a setter or Reset
 * changes them; the device itself is not queried here.
 */
#include "engine/app/system_info.h"

#include "engine/core/run_value.h"

#include "engine/reflect/type_builder.h"

namespace torvane::engine {
namespace {

struct State {
  int graphicsMemory = 2048;
  int systemMemory = 8192;
};

RunValue<State> g_state;
State& S() { return g_state.value(); }

}  // namespace

int SystemInfo::graphicsMemorySize() { return S().graphicsMemory; }
// A negative size is stored as 0, so -1 reads back as 0 and 512 as 512.
void SystemInfo::SetGraphicsMemorySize(int mb) { S().graphicsMemory = mb < 0 ? 0 : mb; }
int SystemInfo::systemMemorySize() { return S().systemMemory; }
void SystemInfo::SetSystemMemorySize(int mb) { S().systemMemory = mb < 0 ? 0 : mb; }
void SystemInfo::Reset() { S() = State{}; }

void SystemInfo::Register(TypeBuilder<SystemInfo>& t) {
  // Registering the setters gives a write by name the same lower bound.
  t.Static("graphicsMemorySize", &SystemInfo::graphicsMemorySize, &SystemInfo::SetGraphicsMemorySize)
      .Static("systemMemorySize", &SystemInfo::systemMemorySize, &SystemInfo::SetSystemMemorySize);
}


}  // namespace torvane::engine
