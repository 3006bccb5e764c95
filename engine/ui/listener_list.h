#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace torvane::engine {

/// Listeners added by code at run time, called in the order added.
template <class... A>
class ListenerList {
 public:
  using Listener = std::function<void(A...)>;

  /// Adds a listener; the id removes it again.
  int Add(Listener fn) {
    if (!fn) return 0;
    entries_.push_back({++lastId_, std::move(fn)});
    return lastId_;
  }
  void Remove(int id) { std::erase_if(entries_, [id](const Entry& e) { return e.id == id; }); }
  void Clear() { entries_.clear(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  /// Calls the listeners present when the call starts; ones added or removed meanwhile wait for the next call.
  void Invoke(A... args) const {
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) e.fn(args...);
  }

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  std::vector<Entry> entries_;
  int lastId_ = 0;
};

}  // namespace torvane::engine
