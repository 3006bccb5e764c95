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

namespace torvane::engine {

/// Thrown when code asks the run for a service that nobody installed: a wiring fault of the
/// host or of a test, never something to recover from silently.
class MissingService : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

namespace detail {
std::size_t NextServiceKey();
std::size_t NextRunValueKey();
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
  template <class T, class Make>
  T& Value(std::size_t key, const Make& make) {
    if (key >= values_.size()) values_.resize(key + 1);
    auto& slot = values_[key];
    if (!slot) slot = make();
    return *static_cast<T*>(slot.get());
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

  T& value() const { return RunContext::Current().Value<T>(key_, make_); }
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
