#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/run_value.h"

namespace torvane::engine {

/// Thrown when code asks the run for a service that nobody installed: a wiring fault of the
/// host or of a test, never something to recover from silently.
class MissingService : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

namespace detail {
std::size_t NextServiceKey();
std::string ReadableTypeName(const std::type_info& type);
template <class T>
std::size_t ServiceKey() {
  static const std::size_t key = NextServiceKey();
  return key;
}
}  // namespace detail

/// Everything that lives for one run of the game: the services the host installs (world,
/// preferences, HTTP, analytics, advert network, bridges, audio device) and the per-run
/// values of every layer (`RunValue`). The host creates one per run; a relaunch, a new host
/// and each scenario file get a fresh one, so nothing carries over but what the store holds.
///
/// Contexts nest: constructing one makes it current, destroying it restores the previous one.
/// Main thread only.
class RunContext {
 public:
  RunContext();
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  /// The current run; throws MissingService when there is none.
  static RunContext& Current();
  static RunContext* CurrentOrNull();

  /// Installs a service the caller keeps alive for as long as this context uses it.
  template <class T>
  void Provide(T& service) {
    SlotFor(detail::ServiceKey<T>()) = {&service, nullptr};
  }
  /// Installs a service this context owns.
  template <class T>
  T& Own(std::unique_ptr<T> service) {
    T& ref = *service;
    SlotFor(detail::ServiceKey<T>()) = {&ref, std::shared_ptr<void>(std::move(service))};
    return ref;
  }
  template <class T, class... A>
  T& Emplace(A&&... args) {
    return Own(std::make_unique<T>(std::forward<A>(args)...));
  }
  /// Removes a service (only when it is the one given, if given).
  template <class T>
  void Withdraw(const T* only = nullptr) {
    const std::size_t key = detail::ServiceKey<T>();
    if (key < services_.size() && (!only || services_[key].ptr == only)) services_[key] = {};
  }

  /// The installed service; throws MissingService naming it when none is.
  template <class T>
  T& Get() {
    if (T* s = Find<T>()) return *s;
    throw MissingService("no " + detail::ReadableTypeName(typeid(T)) + " is installed in this run");
  }
  template <class T>
  T* Find() {
    const std::size_t key = detail::ServiceKey<T>();
    return key < services_.size() ? static_cast<T*>(services_[key].ptr) : nullptr;
  }

  /// A relaunch inside this context (tests that keep their world): every per-run value goes
  /// back to its initial state on next use; the installed services stay.
  void ClearValues() {
    auto values = std::move(values_);
    values_.clear();
    while (!values.empty()) values.pop_back();
  }

  /// The storage of one per-run value, made by `make` on first use.
  void* ValueSlot(std::size_t key, const std::function<std::shared_ptr<void>()>& make) {
    if (key >= values_.size()) values_.resize(key + 1);
    auto& slot = values_[key];
    if (!slot) slot = make();
    return slot.get();
  }

 private:
  struct Slot {
    void* ptr = nullptr;
    std::shared_ptr<void> owned;
  };
  Slot& SlotFor(std::size_t key) {
    if (key >= services_.size()) services_.resize(key + 1);
    return services_[key];
  }

  RunContext* previous_;
  std::vector<Slot> services_;
  std::vector<std::shared_ptr<void>> values_;
};

}  // namespace torvane::engine
