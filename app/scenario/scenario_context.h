#pragma once
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/scenario/scenario_lexer.h"
#include "engine/registry/type_info.h"

namespace torvane::engine {
class Component;
class GameObject;
}  // namespace torvane::engine

namespace torvane::app {

class GameHost;

/// The outcome of one scenario line.
struct LineResult {
  enum class Kind { Ran, CannotRun, Passed, Failed };
  Kind kind = Kind::Ran;
  std::string message;  // the reason a line cannot run, or "expected ..., got ..."

  static LineResult Ok() { return {}; }
  static LineResult Error(std::string why) { return {Kind::CannotRun, std::move(why)}; }
  static LineResult Pass() { return {Kind::Passed, {}}; }
  static LineResult Fail(std::string expected, std::string got) {
    return {Kind::Failed, "expected " + expected + ", got " + got};
  }
};

/// What a reference names: an object, a component, or the value of a reflected field.
struct Resolved {
  engine::GameObject* object = nullptr;
  engine::Component* component = nullptr;
  // Set when the reference ends in a field:
  std::optional<engine::Value> value;
  const engine::FieldInfo* field = nullptr;
  engine::Component* fieldOwner = nullptr;
  const engine::StaticFieldInfo* staticField = nullptr;
  std::optional<std::size_t> index;  // element of a list field
};

/// State shared by the commands of one scenario file.
struct ScenarioContext {
  GameHost& host;
  double frameTime = 1.0 / 60.0;

  void RunFrames(int n);
  /// Runs frames until this much unscaled time has passed.
  void RunFor(double seconds);

  /// Resolves REF as the scenario format describes; returns nothing and sets error when it cannot.
  std::optional<Resolved> Resolve(const std::string& ref, std::string& error);
  /// The object a reference names (a component's or a reference field's object).
  engine::GameObject* ResolveObject(const std::string& ref, std::string& error);
};

using CommandFn = std::function<LineResult(ScenarioContext&, std::span<const Word> args)>;

/// The scenario commands by name; `expect` commands are registered under their second word.
class ScenarioCommands {
 public:
  static void Add(std::string name, CommandFn fn);
  static void AddExpect(std::string name, CommandFn fn);
  static const CommandFn* Find(const std::string& name);
  static const CommandFn* FindExpect(const std::string& name);
};

/// Parses a literal: integer, decimal, true/false, null or a quoted string; never inf or nan.
std::optional<engine::Value> ParseLiteral(const Word& w);
/// Parses a finite number; false when the word is not one.
bool ParseNumber(const std::string& s, double& out);

/// What a command's number may be. Every number a command reads goes through ReadNumber, so that
/// none reaches the game as inf, nan or a count that overflows.
struct NumberRule {
  double min = -1e9, max = 1e9;
  bool whole = false;  // a count or an index
};
/// Frames one line may run, by `frames` or by `wait`: about 4.6 hours of game time at 60 frames a second.
inline constexpr double kMaxFramesPerLine = 1'000'000;
inline constexpr NumberRule kIndexRule{0, 2147483647, true};
/// Reads a command's number: finite, within the rule and whole when asked. Returns nothing with the
/// reason in error, naming the number: "frames: 10000000000 is out of range (0 to 1000000)".
std::optional<double> ReadNumber(const Word& w, const std::string& what, const NumberRule& rule, std::string& error);
/// Compares numbers with the runner's tolerance, or other values for equality.
bool ValuesEqual(const engine::Value& a, const engine::Value& b, double tolerance = 0.0001);
/// The comparisons of `expect field` and `expect speed`: =, <, <=, >, >= with the runner's tolerance.
bool CompareNumbers(const std::string& op, double got, double want);
bool IsComparison(const Word& w);
/// A value as the runner prints it; references print their object's name.
std::string Describe(const engine::Value& v);

}  // namespace torvane::app
