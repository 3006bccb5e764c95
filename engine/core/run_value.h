#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

// Per-run values without the run context itself (engine/core/run_context.h), which few units need.
namespace torvane::engine {

namespace detail {
std::size_t NextRunValueKey();
/// The current run's storage of one value, made by `make` on first use; throws MissingService
/// when no run is current.
void* CurrentRunValue(std::size_t key, const std::function<std::shared_ptr<void>()>& make);
}  // namespace detail

/// A value that lives for one run: a class-wide field of a component class, or a layer's
/// module state. Declared once as a static; each run context holds its own copy, starting
/// from the initial value, so a relaunch or a new run never sees the last run's value.
template <class T>
class RunValue {
 public:
  /// Each run starts from a default-constructed value.
  RunValue() : make_([] { return std::shared_ptr<void>(std::make_shared<T>()); }), key_(detail::NextRunValueKey()) {}
  /// Each run starts from a copy of `initial`.
  RunValue(T initial)  // NOLINT: reads like the initialiser of the field it replaces
      : make_([initial = std::move(initial)] { return std::shared_ptr<void>(std::make_shared<T>(initial)); }),
        key_(detail::NextRunValueKey()) {}
  RunValue(const RunValue&) = delete;
  RunValue& operator=(const RunValue&) = delete;

  T& value() const { return *static_cast<T*>(detail::CurrentRunValue(key_, make_)); }
  operator T&() const { return value(); }  // NOLINT: reads like the field it replaces
  RunValue& operator=(T v) {
    value() = std::move(v);
    return *this;
  }
  /// Member access of the value (for handles, one more step to the object they name).
  T& operator->() const
    requires requires(T& t) { t.operator->(); }
  {
    return value();
  }
  T* operator->() const
    requires(!requires(T& t) { t.operator->(); })
  {
    return &value();
  }

 private:
  std::function<std::shared_ptr<void>()> make_;
  std::size_t key_;
};

/// A class-wide instance reference (`instance`, `Instance`, `instsnce` as classes spell
/// them): a handle that lives for one run and reads as null once its object is destroyed.
template <class H>
class RunHandle {
 public:
  using Target = std::remove_pointer_t<decltype(std::declval<H>().get())>;
  RunHandle() = default;
  RunHandle(const RunHandle&) = delete;
  RunHandle& operator=(const RunHandle&) = delete;

  Target* get() const { return slot_.value().get(); }
  Target* operator->() const { return get(); }
  Target& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  operator Target*() const { return get(); }  // NOLINT: reads like the field it replaces
  RunHandle& operator=(const H& h) {
    slot_.value() = h;
    return *this;
  }
  RunHandle& operator=(Target* p) {
    slot_.value() = H(p);
    return *this;
  }
  RunHandle& operator=(std::nullptr_t) {
    slot_.value() = H();
    return *this;
  }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const Target* p) const { return get() == p; }
  H& handle() const { return slot_.value(); }

 private:
  RunValue<H> slot_;
};

}  // namespace torvane::engine
