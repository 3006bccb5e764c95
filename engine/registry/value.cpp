/*
 * Compares, converts and prints the variant that carries field values and operation arguments.
 * Printing visits the alternative held and recurses through lists, while the numeric conversion
 * accepts just the integer and the double.
 */
#include "engine/registry/value.h"

#include <fmt/format.h>

namespace torvane::engine {

// The alternative must match as well as the content: Value(1) and Value(1.0) are unequal.
bool operator==(const Value& a, const Value& b) { return a.v == b.v; }

// On failure `out` keeps the caller's value, which TypeBuilder's ArgFrom relies on by starting
// from 0. A bool does not count as a number.
bool Value::ToNumber(double& out) const {
  if (is<std::int64_t>()) {
    out = static_cast<double>(as<std::int64_t>());
    return true;
  }
  if (is<double>()) {
    out = as<double>();
    return true;
  }
  return false;
}

std::string Value::ToString() const {
  struct V {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    // Six significant digits: 1234567.0 prints as 1.23457e+06, and 2.0 as 2, just like the
    // integer.
    std::string operator()(double d) const { return fmt::format("{:g}", d); }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(const Vec2& x) const { return fmt::format("({:g}, {:g})", x.x, x.y); }
    std::string operator()(const Vec3& x) const { return fmt::format("({:g}, {:g}, {:g})", x.x, x.y, x.z); }
    std::string operator()(const Vec4& x) const { return fmt::format("({:g}, {:g}, {:g}, {:g})", x.x, x.y, x.z, x.w); }
    std::string operator()(const Quat& q) const { return fmt::format("quat({:g}, {:g}, {:g}, {:g})", q.x, q.y, q.z, q.w); }
    std::string operator()(const Color& c) const { return fmt::format("rgba({:g}, {:g}, {:g}, {:g})", c.r, c.g, c.b, c.a); }
    std::string operator()(const RefValue& r) const { return r.id ? fmt::format("ref#{}", r.id.slot) : "null"; }
    std::string operator()(const ValueList& l) const {
      std::string out = "[";
      for (std::size_t i = 0; i < l.size(); ++i) out += (i ? ", " : "") + l[i].ToString();
      return out + "]";
    }
  };
  return std::visit(V{}, v);
}

}  // namespace torvane::engine
