#pragma once
#include <filesystem>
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

/// A scenario file's lines; \n, \r\n and a lone \r each end one.
struct ScenarioText {
  std::vector<std::string> lines;
  int errorLine = 0;  // where reading stopped, when it failed: 0 before the first line
  std::string error;  // empty when the whole file was read
};
/// Reads a whole scenario file. Anything but a regular file (a FIFO, a device, a folder) is
/// refused without opening it for reading, so that nothing blocks; a read error fails the file.
ScenarioText ReadScenarioFile(const std::filesystem::path& file);

}  // namespace torvane::app
