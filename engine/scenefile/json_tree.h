#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::engine {

class JsonValue;

/// A read-only JSON document kept in two flat arrays, filled from nlohmann-json's SAX parser.
/// A scene of thousands of objects parses several times faster this way than into the library's
/// tree, which allocates every value separately. Members keep their file order.
class JsonTree {
 public:
  enum class Type : std::uint8_t { Null, Bool, Int, Unsigned, Float, String, Array, Object };

  /// Parses text; on a syntax error returns false and says where ("parse error at line 2, column 18: ...").
  bool Parse(std::string_view text, std::string& error);
  /// The top-level value; none before a successful Parse.
  JsonValue root() const;

 private:
  friend class JsonValue;
  friend struct JsonTreeBuilder;
  struct Node {
    Type type = Type::Null;
    bool flag = false;
    std::uint32_t size = 0;  // children of an array or object
    std::int32_t first = -1, next = -1;
    std::uint32_t key = 0, keyLength = 0;    // a member's key, in chars_
    std::uint32_t text = 0, textLength = 0;  // a string, or a decimal number as written
    std::uint64_t bits = 0;                  // the number: an int64, uint64 or double by type
  };
  std::vector<Node> nodes_;
  std::string chars_;
};

/// One value of a JsonTree, or none (a missing member); cheap to copy, valid while its tree lives.
class JsonValue {
 public:
  using Type = JsonTree::Type;

  JsonValue() = default;
  /// False for none.
  explicit operator bool() const { return tree_ != nullptr; }
  Type type() const { return node().type; }
  bool isNull() const { return type() == Type::Null; }
  bool isBool() const { return type() == Type::Bool; }
  bool isString() const { return type() == Type::String; }
  bool isArray() const { return type() == Type::Array; }
  bool isObject() const { return type() == Type::Object; }
  /// Integers written without a fraction or exponent.
  bool isInteger() const { return type() == Type::Int || type() == Type::Unsigned; }
  bool isUnsigned() const { return type() == Type::Unsigned; }
  bool isNumber() const { return isInteger() || type() == Type::Float; }

  bool boolean() const { return node().flag; }
  std::int64_t integer() const;
  std::uint64_t unsignedInteger() const { return node().bits; }
  /// Any number as a double.
  double number() const;
  std::string_view string() const;
  /// The member's key, when the value sits in an object.
  std::string_view key() const;

  std::size_t size() const { return node().size; }
  /// An array's element by position.
  JsonValue operator[](std::size_t index) const;
  /// An object's first member with this key, or none.
  JsonValue Find(std::string_view key) const;

  /// Walks an array's elements or an object's members, in file order.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = JsonValue;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = JsonValue;
    Iterator(const JsonTree* t, std::int32_t i) : tree_(t), index_(i) {}
    JsonValue operator*() const { return {tree_, index_}; }
    Iterator& operator++() {
      index_ = tree_->nodes_[index_].next;
      return *this;
    }
    bool operator==(const Iterator& o) const { return index_ == o.index_; }

   private:
    const JsonTree* tree_;
    std::int32_t index_;
  };
  Iterator begin() const { return {tree_, tree_ ? node().first : -1}; }
  Iterator end() const { return {tree_, -1}; }

  /// Compact JSON text for messages, shortened past about maxLength characters.
  std::string Show(std::size_t maxLength = 60) const;

 private:
  friend class JsonTree;
  JsonValue(const JsonTree* t, std::int32_t i) : tree_(t), index_(i) {}
  const JsonTree::Node& node() const { return tree_ ? tree_->nodes_[index_] : kNone; }
  void Append(std::string& out, std::size_t maxLength) const;

  static inline const JsonTree::Node kNone{};  // what none reads as: null, no children
  const JsonTree* tree_ = nullptr;
  std::int32_t index_ = -1;
};

}  // namespace torvane::engine
