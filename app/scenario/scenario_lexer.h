#pragma once
#include <optional>
#include <string>
#include <vector>

namespace torvane::app {

/// One word of a scenario line; `quoted` words were written in double quotes.
struct Word {
  std::string text;
  bool quoted = false;
};

/// Splits a line into words: spaces separate, `#` outside quotes ends the line,
/// quotes may appear inside a word (tag:"Breakable Box") with \" and \\ escapes.
/// Returns nothing and sets error for an unterminated string.
std::optional<std::vector<Word>> SplitScenarioLine(const std::string& line, std::string& error);

}  // namespace torvane::app
