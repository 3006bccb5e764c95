/*
 * Turns SAX events into nodes in one flat array, with all keys and text in one shared character
 * buffer, and reads them back through JsonValue. A container holds the index of its first child
 * and each child the index of its next sibling, so links survive the array's growth. While
 * parsing, the builder's two stacks grow and shrink together, and their tops say where the next
 * node attaches. Lookup, indexing and printing afterwards just walk those links.
 */
#include "engine/scenefile/json_tree.h"

#include <bit>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace torvane::engine {

/// Receives nlohmann-json's SAX events and appends nodes, linking each to its container.
struct JsonTreeBuilder {
  using json = nlohmann::json;
  using Node = JsonTree::Node;
  using Type = JsonTree::Type;

  JsonTree& tree;
  std::vector<std::int32_t> open;  // containers being filled
  std::vector<std::int32_t> last;  // the last child of each, -1 while empty
  // A key arrives as its own event before its value, so it waits here until the next Add takes it.
  std::uint32_t pendingKey = 0, keyLength = 0;
  bool hasKey = false;
  std::string error;

  // Gives back an offset, not a pointer, because chars_ may reallocate as it grows.
  std::uint32_t Store(const std::string& s, std::uint32_t& length) {
    const auto at = static_cast<std::uint32_t>(tree.chars_.size());
    tree.chars_ += s;
    length = static_cast<std::uint32_t>(s.size());
    return at;
  }

  // The returned reference holds only until the next Add, which may move the nodes.
  Node& Add(Type type) {
    const auto n = static_cast<std::int32_t>(tree.nodes_.size());
    Node& node = tree.nodes_.emplace_back();
    node.type = type;
    if (hasKey) {
      node.key = pendingKey;
      node.keyLength = keyLength;
      hasKey = false;
    }
    // For [7,8] the array is node 0; 7 becomes node 1 and the array's first, then 8 becomes node 2
    // and node 1's next, leaving size 2.
    if (!open.empty()) {
      Node& parent = tree.nodes_[open.back()];
      ++parent.size;
      if (last.back() >= 0) tree.nodes_[last.back()].next = n;
      else parent.first = n;
      last.back() = n;
    }
    return tree.nodes_.back();
  }
  bool Open(Type type) {
    // Added before it is pushed, so the container links to its parent and not to itself.
    Add(type);
    open.push_back(static_cast<std::int32_t>(tree.nodes_.size() - 1));
    last.push_back(-1);
    return true;
  }
  bool Close() {
    open.pop_back();
    last.pop_back();
    return true;
  }

  bool null() {
    Add(Type::Null);
    return true;
  }
  bool boolean(bool b) {
    Add(Type::Bool).flag = b;
    return true;
  }
  // The parser sends negative integers here and the others to number_unsigned, so 5 is stored as
  // Unsigned and -5 as Int.
  bool number_integer(json::number_integer_t i) {
    Add(Type::Int).bits = std::bit_cast<std::uint64_t>(i);
    return true;
  }
  bool number_unsigned(json::number_unsigned_t u) {
    Add(Type::Unsigned).bits = u;
    return true;
  }
  // The source text is kept beside the double so that Append can print 1.50 as written.
  bool number_float(json::number_float_t d, const json::string_t& text) {
    std::uint32_t length = 0;
    const std::uint32_t at = Store(text, length);
    Node& n = Add(Type::Float);
    n.bits = std::bit_cast<std::uint64_t>(d);
    n.text = at;
    n.textLength = length;
    return true;
  }
  bool string(json::string_t& s) {
    std::uint32_t length = 0;
    const std::uint32_t at = Store(s, length);
    Node& n = Add(Type::String);
    n.text = at;
    n.textLength = length;
    return true;
  }
  bool binary(json::binary_t&) { return true; }  // JSON text has none
  bool start_object(std::size_t) { return Open(Type::Object); }
  bool end_object() { return Close(); }
  bool start_array(std::size_t) { return Open(Type::Array); }
  bool end_array() { return Close(); }
  bool key(json::string_t& k) {
    pendingKey = Store(k, keyLength);
    hasKey = true;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    error = e.what();
    // "[json.exception.parse_error.101] parse error at ...": the prefix means nothing to a designer.
    if (auto p = error.find("] "); p != std::string::npos) error.erase(0, p + 2);
    // False stops sax_parse, which then returns false to Parse.
    return false;
  }
};

bool JsonTree::Parse(std::string_view text, std::string& error) {
  nodes_.clear();
  chars_.clear();
  nodes_.reserve(text.size() / 8 + 1);  // about one value per eight characters of a scene file
  chars_.reserve(text.size() / 2);
  JsonTreeBuilder builder{*this, {}, {}, 0, 0, false, {}};
  const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
  if (!ok || nodes_.empty()) {
    error = builder.error.empty() ? std::string("empty document") : builder.error;
    // Dropping the partial tree makes root() return none after a failure.
    nodes_.clear();
    return false;
  }
  return true;
}

JsonValue JsonTree::root() const { return nodes_.empty() ? JsonValue() : JsonValue(this, 0); }

// Reads the stored bits as signed, so the result is right for Int, and for Unsigned only up to the
// int64 maximum.
std::int64_t JsonValue::integer() const { return std::bit_cast<std::int64_t>(node().bits); }

double JsonValue::number() const {
  const auto& n = node();
  switch (n.type) {
    case Type::Int: return static_cast<double>(std::bit_cast<std::int64_t>(n.bits));
    case Type::Unsigned: return static_cast<double>(n.bits);
    case Type::Float: return std::bit_cast<double>(n.bits);
    default: return 0;
  }
}

// The view points into the tree's buffer and ends with the next Parse; a value without text gives
// an empty view.
std::string_view JsonValue::string() const {
  if (!tree_) return {};
  const auto& n = node();
  return std::string_view(tree_->chars_).substr(n.text, n.textLength);
}

std::string_view JsonValue::key() const {
  if (!tree_) return {};
  const auto& n = node();
  return std::string_view(tree_->chars_).substr(n.key, n.keyLength);
}

// Follows sibling links from the start, so loops over all elements should use the iterator. An
// index past the end gives none.
JsonValue JsonValue::operator[](std::size_t index) const {
  for (JsonValue v : *this)
    if (index-- == 0) return v;
  return {};
}

// Compares members in file order, so the first of duplicate keys wins.
JsonValue JsonValue::Find(std::string_view k) const {
  if (!isObject()) return {};
  for (JsonValue v : *this)
    if (v.key() == k) return v;
  return {};
}

namespace {
void AppendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{:04x}", static_cast<int>(c));
    else out += c;
  }
  out += '"';
}
}  // namespace

// The limit is tested on entry and after each child, so a huge container stops early, though one
// long string is still appended whole.
void JsonValue::Append(std::string& out, std::size_t maxLength) const {
  if (out.size() > maxLength) return;
  switch (type()) {
    case Type::Null: out += "null"; break;
    case Type::Bool: out += boolean() ? "true" : "false"; break;
    case Type::Int: out += std::to_string(integer()); break;
    case Type::Unsigned: out += std::to_string(unsignedInteger()); break;
    case Type::Float: out += string(); break;
    case Type::String: AppendQuoted(out, string()); break;
    case Type::Array:
    case Type::Object: {
      const bool object = isObject();
      out += object ? '{' : '[';
      bool firstMember = true;
      for (JsonValue v : *this) {
        if (!firstMember) out += ',';
        firstMember = false;
        if (object) {
          AppendQuoted(out, v.key());
          out += ':';
        }
        v.Append(out, maxLength);
        // Leaves the brackets unclosed, which is harmless because Show cuts anything over the
        // limit.
        if (out.size() > maxLength) return;
      }
      out += object ? '}' : ']';
      break;
    }
  }
}

std::string JsonValue::Show(std::size_t maxLength) const {
  std::string out;
  Append(out, maxLength);
  // With the default 60, 57 bytes are kept and the dots bring it back to 60; maxLength must be at
  // least 3 for the subtraction to hold.
  if (out.size() > maxLength) out = out.substr(0, maxLength - 3) + "...";
  return out;
}

}  // namespace torvane::engine
