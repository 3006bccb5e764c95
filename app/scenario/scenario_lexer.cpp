/*
 * Loads a scenario file as lines and cuts a single line into words. ReadScenarioFile gathers the
 * bytes in one string and hands them to SplitLines; when anything fails it returns no lines, only
 * the error and the line it got to. SplitScenarioLine is a separate step that keeps nothing
 * between calls, so a quoted string has to close on the line where it opens.
 */
#include "app/scenario/scenario_lexer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace torvane::app {
namespace {

/// Larger than any scenario anyone writes by hand or generates.
constexpr std::size_t kMaxScenarioBytes = 16u << 20;

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

void SplitLines(const std::string& text, std::vector<std::string>& lines) {
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      lines.push_back(std::exchange(cur, {}));
      // Steps over the \n of a \r\n pair, which would otherwise end a second, empty line and shift
      // every later line number.
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    cur += ch;
  }
  // Text after the last line ending still counts as a line, but a final newline adds none:
  // "a\r\nb\n" gives "a" and "b".
  if (!cur.empty()) lines.push_back(std::move(cur));
}

}  // namespace

ScenarioText ReadScenarioFile(const std::filesystem::path& file) {
  ScenarioText out;
  // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then refuses it.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    out.error = std::string("cannot open the scenario file: ") + std::strerror(errno);
    return out;
  }
  // Zeroed so that when fstat fails the mode is not that of a regular file, and errorLine stays 0.
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) != 0) {
    out.error = std::string("cannot read the scenario file: ") + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    out.error = std::string("cannot read the scenario file: it is ") + KindOf(st.st_mode);
  } else {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        out.error = std::string("read error: ") + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      text.append(buf, static_cast<std::size_t>(n));
      if (text.size() > kMaxScenarioBytes) {
        out.error = "the scenario file is larger than 16 MiB";
        break;
      }
    }
  }
  ::close(fd);
  if (!out.error.empty()) {
    // A read that failed part-way names the line it was reading; one that could not start, line 0.
    if (S_ISREG(st.st_mode)) {
      SplitLines(text, out.lines);
      const bool partLine = !text.empty() && text.back() != '\n' && text.back() != '\r';
      // SplitLines counts an unfinished last line, so that count is already the line being read:
      // "a\nb" gives 2. After "a\n" it gives 1 and the next line was due, hence the added 1.
      out.errorLine = static_cast<int>(out.lines.size()) + (partLine ? 0 : 1);
      out.lines.clear();
    }
    return out;
  }
  SplitLines(text, out.lines);
  return out;
}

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
    // Set before the quote test, so "" yields an empty quoted word instead of vanishing.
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
