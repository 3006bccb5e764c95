#include "app/scenario/scenario_lexer.h"

#include <utility>

namespace torvane::app {

std::optional<std::vector<Word>> SplitScenarioLine(const std::string& line, std::string& error) {
  std::vector<Word> words;
  Word cur;
  bool inWord = false, inQuote = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char ch = line[i];
    if (inQuote) {
      if (ch == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
        cur.text += line[++i];
      } else if (ch == '"') {
        inQuote = false;
      } else {
        cur.text += ch;
      }
      continue;
    }
    if (ch == '#') break;
    if (ch == ' ' || ch == '\t' || ch == '\r') {
      if (inWord) words.push_back(std::exchange(cur, {}));
      inWord = false;
      continue;
    }
    inWord = true;
    if (ch == '"') {
      inQuote = true;
      cur.quoted = true;
    } else {
      cur.text += ch;
    }
  }
  if (inQuote) {
    error = "unterminated string";
    return std::nullopt;
  }
  if (inWord) words.push_back(std::move(cur));
  return words;
}

}  // namespace torvane::app
