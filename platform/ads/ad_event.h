#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace torvane::platform::ads {

/// A list of listeners on one advert event; the ad network raises it.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;

  AdEvent() = default;
  AdEvent(const AdEvent&) = delete;
  AdEvent& operator=(const AdEvent&) = delete;
  ~AdEvent() { *alive_ = false; }

  /// Adds a listener; each one added runs once per raise, in the order added.
  AdEvent& operator+=(Handler handler) {
    if (handler) handlers_.push_back(std::move(handler));
    return *this;
  }
  /// Drops every listener, including the rest of a raise that is under way.
  void Clear() {
    handlers_.clear();
    ++generation_;
  }
  std::size_t Count() const { return handlers_.size(); }

  /// Calls the listeners. A listener may clear the event or destroy its owner:
  /// the remaining ones are then skipped.
  void Raise(Args... args) {
    const auto alive = alive_;
    const auto generation = generation_;
    const auto handlers = handlers_;
    for (const auto& handler : handlers) {
      if (!*alive || generation_ != generation) return;
      handler(args...);
    }
  }

 private:
  std::vector<Handler> handlers_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace torvane::platform::ads
