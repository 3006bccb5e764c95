#include "engine/core/run_context.h"

#include <cxxabi.h>

#include <cstdlib>

namespace torvane::engine {
namespace {
RunContext* g_current = nullptr;
}  // namespace

namespace detail {
std::size_t NextServiceKey() {
  static std::atomic<std::size_t> next{0};
  return next++;
}
std::size_t NextRunValueKey() {
  static std::atomic<std::size_t> next{0};
  return next++;
}
void* CurrentRunValue(std::size_t key, const std::function<std::shared_ptr<void>()>& make) {
  return RunContext::Current().ValueSlot(key, make);
}
std::string ReadableTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  // Drop our own namespaces: "torvane::platform::HttpClient" reads as "HttpClient".
  for (std::size_t pos; (pos = name.find("torvane::")) != std::string::npos;) {
    const std::size_t end = name.find("::", pos + 9);
    name.erase(pos, end == std::string::npos ? 9 : end + 2 - pos);
  }
  return name;
}
}  // namespace detail

RunContext::RunContext() : previous_(g_current) { g_current = this; }

RunContext::~RunContext() {
  // Owned services go first, newest first, then the values. Either may still log or read a
  // value while it goes; what that recreates is taken down by the next pass.
  while (!services_.empty() || !values_.empty()) {
    auto services = std::move(services_);
    services_.clear();
    while (!services.empty()) services.pop_back();
    auto values = std::move(values_);
    values_.clear();
    while (!values.empty()) values.pop_back();
  }
  if (g_current == this) g_current = previous_;
}

RunContext& RunContext::Current() {
  if (!g_current) throw MissingService("no run context: the game is not running");
  return *g_current;
}

RunContext* RunContext::CurrentOrNull() { return g_current; }

}  // namespace torvane::engine
