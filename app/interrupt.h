#pragma once

namespace torvane::app {

/// Ctrl-C in a terminal: the first one asks the game to quit cleanly (the store saved); a
/// second one ends the process at once.
class Interrupt {
 public:
  Interrupt() = delete;

  /// Installs the handler for SIGINT and SIGTERM.
  static void Install();
  /// Whether Ctrl-C has been pressed since Install.
  static bool requested();
};

}  // namespace torvane::app
