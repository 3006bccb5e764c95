// The torvane executable: command line, then the desktop game, a headless run or scenarios.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <regex>
#include <iostream>
#include <thread>

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/desktop_game.h"
#include "app/describe.h"
#include "app/game_host.h"
#include "app/interrupt.h"
#include "app/profile_option.h"
#include "app/scenario/scenario_runner.h"
#include "app/menu_loop.h"
#include "app/soak.h"
#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/prefs/data_dir.h"
#include "engine/prefs/data_dir_lock.h"
#include "engine/prefs/sqlite_preferences.h"
#include "engine/prefs/player_prefs.h"
#include "engine/scene/world.h"

namespace {

// ---- Refusals of the command line and of a data directory the game cannot keep progress in.

/// The exit status of a game that refuses to start.
constexpr int kRefused = 2;

/// Whether `text` is a number written in decimal (with an optional exponent): not 0x10, not inf.
bool Decimal(const std::string& text) {
  static const std::regex decimal(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
  return std::regex_match(text, decimal);
}

/// Why `text` is not a finite decimal number within [min, max] (or (min, max] when minOpen); empty when it is.
std::string NumberProblem(const std::string& text, double min, double max, bool minOpen, const std::string& range,
                          double* out = nullptr) {
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size()) return "\"" + text + "\" is not a number";
  if (!std::isfinite(v) || errno == ERANGE) return text + " is not a finite number; give " + range;
  if (!Decimal(text)) return "\"" + text + "\" is not a decimal number; give " + range;
  if (v < min || v > max || (minOpen && v == min)) return text + " is out of range; give " + range;
  if (out) *out = v;
  return {};
}

/// A number option that must be finite, decimal and within [min, max] (or (min, max] when minOpen).
CLI::Validator NumberIn(double min, double max, bool minOpen, const std::string& unit) {
  const std::string range = minOpen ? fmt::format("{} above {} and at most {}", unit, min, max)
                                    : fmt::format("{} from {} to {}", unit, min, max);
  return CLI::Validator([=](std::string& text) { return NumberProblem(text, min, max, minOpen, range); }, range);
}

/// Why `text` is not a whole decimal number within [min, max]; empty when it is.
std::string WholeProblem(const std::string& text, long long min, long long max, const std::string& range,
                         long long* out = nullptr) {
  static const std::regex whole(R"([+-]?[0-9]+)");
  if (!std::regex_match(text, whole)) return "\"" + text + "\" is not a whole decimal number; give " + range;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || v < min || v > max) return text + " is out of range; give " + range;
  if (out) *out = v;
  return {};
}

CLI::Validator WholeIn(long long min, long long max, const std::string& unit) {
  const std::string range = fmt::format("{} from {} to {}", unit, min, max);
  return CLI::Validator([=](std::string& text) { return WholeProblem(text, min, max, range); }, range);
}

/// A scenario file named on the command line: missing and folder are told apart.
CLI::Validator ScenarioFile() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        std::error_code ec;
        const auto st = std::filesystem::status(text, ec);
        if (!std::filesystem::exists(st)) return "no such scenario file: " + text;
        if (std::filesystem::is_directory(st)) return text + " is a folder, not a scenario file";
        return {};
      },
      "FILE");
}

/// Why a screenshot could not be written to `file`, checked before the window opens; empty when it can.
std::string ScreenshotTargetProblem(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (file.empty()) return "give the file to write";
  if (fs::is_directory(file, ec)) return file.string() + " is a folder";
  if (fs::exists(file, ec))
    return ::access(file.c_str(), W_OK) == 0 ? std::string() : file.string() + " cannot be written";
  // The missing folders are made when it is written: the nearest one that exists must take them.
  fs::path dir = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  while (!fs::exists(dir, ec) && dir.has_parent_path() && dir.parent_path() != dir) dir = dir.parent_path();
  if (!fs::is_directory(dir, ec)) return file.string() + " cannot be made: " + dir.string() + " is not a folder";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return file.string() + " cannot be made: " + dir.string() + " is not writable";
  return {};
}

/// Checks what the window options ask for once all are read: screenshot time and target, clicks
/// on the window, stored values in 32 bits. Prints the refusal and returns false when one is wrong.
bool CheckDesktopOptions(const std::vector<std::string>& screenshot, torvane::app::DesktopRunOptions& desktop) {
  const auto refuse = [](const std::string& option, const std::string& why) {
    std::cerr << option << ": " << why << "\nRun with --help for more information.\n";
    return false;
  };
  if (!screenshot.empty()) {
    double seconds = 0;
    const std::string range = "seconds from 0 to 86400";
    if (auto problem = NumberProblem(screenshot[0], 0, 86'400, false, range, &seconds); !problem.empty())
      return refuse("--screenshot-after", problem);
    if (auto problem = ScreenshotTargetProblem(screenshot[1]); !problem.empty()) return refuse("--screenshot-after", problem);
    desktop.screenshotAfter = seconds;
    desktop.screenshotFile = screenshot[1];
  }
  const int height = desktop.width * 9 / 16;
  for (const std::string& click : desktop.clicks) {
    const auto a = click.find(','), b = a == std::string::npos ? a : click.find(',', a + 1);
    if (b == std::string::npos || click.find(',', b + 1) != std::string::npos)
      return refuse("--click", "wants SECONDS,X,Y, not '" + click + "'");
    const std::string seconds = click.substr(0, a), x = click.substr(a + 1, b - a - 1), y = click.substr(b + 1);
    if (auto problem = NumberProblem(seconds, 0, 86'400, false, "seconds from 0 to 86400"); !problem.empty())
      return refuse("--click", click + ": " + problem);
    if (auto problem = WholeProblem(x, 0, desktop.width - 1, fmt::format("an X on the window, 0 to {}", desktop.width - 1));
        !problem.empty())
      return refuse("--click", click + ": " + problem);
    if (auto problem = WholeProblem(y, 0, height - 1, fmt::format("a Y on the window, 0 to {}", height - 1)); !problem.empty())
      return refuse("--click", click + ": " + problem);
  }
  for (const std::string& entry : desktop.storedValues) {
    const auto eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) return refuse("--pref", "wants KEY=NUMBER, not '" + entry + "'");
    const std::string range = fmt::format("a whole number from {} to {}", std::numeric_limits<std::int32_t>::min(),
                                          std::numeric_limits<std::int32_t>::max());
    if (auto problem = WholeProblem(entry.substr(eq + 1), std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max(), range);
        !problem.empty())
      return refuse("--pref", entry + ": " + problem);
  }
  return true;
}

/// Takes the data directory and opens its store, or says why the game cannot start.
int OpenDataDir(const std::filesystem::path& dir, std::unique_ptr<torvane::engine::DataDirLock>& lock,
                std::shared_ptr<torvane::engine::Preferences>& store) {
  using namespace torvane::engine;
  DataDirLock::Outcome outcome;
  std::string error;
  lock = DataDirLock::Acquire(dir, outcome, error);
  if (outcome == DataDirLock::Outcome::HeldByAnother) {
    std::cerr << "Torvane is already running with " << dir.string() << "\n";
    return kRefused;
  }
  if (!lock) {
    std::cerr << "Torvane cannot start: " << error << "\n";
    return kRefused;
  }
  // The whole log goes beside the progress; the terminal gets what is wrong.
  if (std::string why; !Log::SetFile(dir / "torvane.log", why))
    Log::Warningf("Log: cannot write {}: {}; the log goes to the terminal only", (dir / "torvane.log").string(), why);
  // A store that cannot be written would show a new player and lose whatever is played.
  SqlitePreferences::OpenError why;
  store = SqlitePreferences::Open(dir, &why);
  if (!store) {
    std::cerr << "Torvane cannot start: " << why.path.string() << ": " << why.cause << "\n";
    return kRefused;
  }
  return 0;
}

// ----

int RunHeadless(torvane::app::GameHost& host, double frameTime, double seconds) {
  using clock = std::chrono::steady_clock;
  // Boot already runs one frame, which is why `simulated` starts at frameTime and not at zero.
  // With a frame time of 0.5 and a limit of 2 seconds, the loop adds three frames, for four in
  // all.
  host.Boot(frameTime);
  // Taken after Boot, so the time spent loading does not count against the pacing.
  const auto start = clock::now();
  double simulated = frameTime;
  while (!torvane::engine::Application::quitRequested() && !torvane::app::Interrupt::requested() &&
         (seconds <= 0 || simulated < seconds)) {
    host.Frame(frameTime);
    simulated += frameTime;
    // Sleeps until an absolute time instead of for a fixed span. A slow frame is made up by
    // shorter waits in the following ones, and small errors do not add up.
    std::this_thread::sleep_until(start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(simulated)));
  }
  // Reached whether the loop ends by a quit request, an interrupt or the time limit, so progress
  // is saved in each case.
  torvane::engine::PlayerPrefs::Save();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Torvane: a 3D car-driving game"};
  cli.set_version_flag("--version", std::string("torvane ") + TORVANE_VERSION);
  std::string dataDir, assetsDir, platform = "editor";
  bool headless = false, verbose = false;
  double frameTime = 1.0 / 60.0, seconds = 0;
  std::vector<std::string> scenarios;
  auto* dataDirOption = cli.add_option(
      "--data-dir", dataDir, "Where progress is kept (default: $XDG_DATA_HOME/torvane or ~/.local/share/torvane)");
  cli.add_option("--assets", assetsDir, "The assets folder (default: found beside the binary or in the source tree)")
      ->check(CLI::ExistingDirectory);
  cli.add_flag("--headless", headless, "Run without a window");
  cli.add_flag("--verbose", verbose, "Echo every log line to the terminal, not only warnings and errors");
  cli.add_option("--frame-time", frameTime, "Seconds per frame in headless and scenario runs")
      ->check(NumberIn(0, 1, true, "seconds"));
  cli.add_option("--seconds", seconds, "Stop a headless run after this much game time (default: until quit)")
      ->check(NumberIn(0, 31'536'000, false, "seconds"));
  cli.add_option("--platform", platform, "The platform the game believes it runs on")
      ->check(CLI::IsMember({"editor", "android", "ios"}));
  cli.add_option("--scenario", scenarios, "Run these scenario files and exit with their result")
      ->check(ScenarioFile());
  double menuLoopSeconds = -1;
  cli.add_option("--menu-loop", menuLoopSeconds,
                 "Play menu, level and home over and over headless for this much game time and check that the live "
                 "heap stays flat")
      ->check(NumberIn(0, 31'536'000, false, "seconds"));
  double soakSeconds = -1;
  cli.add_option("--soak", soakSeconds,
                 "Play every scene and mission headless for this much game time and check that memory does not grow")
      ->check(NumberIn(0, 31'536'000, false, "seconds"));

  // --- desktop window ---------------------------------------------------------
  torvane::app::DesktopRunOptions desktop;
  std::vector<std::string> screenshot;
  cli.add_flag("--fullscreen", desktop.fullscreen, "Start the window fullscreen (F11 toggles)");
  cli.add_option("--window-size", desktop.width, "Window width in screen units (the height follows 16:9)")
      ->check(WholeIn(320, 7680, "screen units"));
  cli.add_option("--screenshot-after", screenshot, "After SECONDS of play, save the window as a PNG to FILE and quit")
      ->expected(2)
      ->type_name("SECONDS FILE");
  cli.add_option("--scene", desktop.startScene, "Start the window in this scene instead of the launch scene");
  cli.add_option("--click", desktop.clicks, "Click at window point X,Y after SECONDS: SECONDS,X,Y (automation, repeatable)");
  cli.add_option("--pref", desktop.storedValues, "Store KEY=NUMBER once the game has started (automation, repeatable)");
  // -----------------------------------------------------------------------------

  // --- frame profile (headless and scenario runs), printed at exit -------------
  torvane::app::ProfileOption profile(cli, std::cout);

  // The reference of what scene files, delayed calls and scenarios can name.
  std::string describeClass;
  bool describe = false, describeJson = false;
  cli.add_option("--describe", describeClass,
                 "List the registered classes (or CLASS) with their fields, class-wide values and operations")
      ->expected(0, 1)
      ->trigger_on_parse()
      ->each([&](const std::string&) { describe = true; });
  auto* describeFlag = cli.add_flag("--json", describeJson, "With --describe: print JSON for tools");
  CLI11_PARSE(cli, argc, argv);
  torvane::engine::Log::SetVerbose(verbose);
  if (cli.count("--describe") > 0 || describe) {
    torvane::engine::Log::SetEchoToStderr(false);
    const std::filesystem::path assets =
        assetsDir.empty() ? torvane::app::FindAssetsDir(argv[0]) : std::filesystem::path(assetsDir);
    return torvane::app::Describe(describeClass, describeJson, assets, std::cout, std::cerr);
  }
  if (describeFlag->count() > 0) {
    std::cerr << "--json goes with --describe\n";
    return 2;
  }

  if (!CheckDesktopOptions(screenshot, desktop)) return kRefused;

  torvane::app::HostOptions options;
  options.profile = profile.profile();
  options.assetsDir = assetsDir.empty() ? torvane::app::FindAssetsDir(argv[0]) : std::filesystem::path(assetsDir);
  options.platform = platform;

  if (menuLoopSeconds >= 0) {
    torvane::engine::Log::SetEchoToStderr(false);
    torvane::app::MenuLoopOptions loop;
    loop.gameSeconds = menuLoopSeconds;
    loop.frameTime = frameTime;
    return torvane::app::RunMenuLoop(options, loop, std::cout);
  }

  if (soakSeconds >= 0) {
    torvane::engine::Log::SetEchoToStderr(false);
    torvane::app::SoakOptions soak;
    soak.gameSeconds = soakSeconds;
    soak.frameTime = frameTime;
    return torvane::app::RunSoak(options, soak, std::cout);
  }

  if (!scenarios.empty()) {
    // Scenarios start from an empty in-memory store with the outside world scripted.
    options.scripted = true;
    torvane::engine::Log::SetEchoToStderr(false);
    std::vector<std::filesystem::path> files(scenarios.begin(), scenarios.end());
    return torvane::app::RunScenarios(files, options, std::cout);
  }

  if (dataDirOption->count() > 0 && dataDir.empty()) {
    std::cerr << "Torvane cannot start: --data-dir is empty; give the folder progress is kept in\n";
    return kRefused;
  }
  options.dataDir = dataDir.empty() ? torvane::engine::DefaultDataDir() : std::filesystem::path(dataDir);
  // Before the store opens: Ctrl-C from here on ends the run cleanly (the window has SDL's own).
  if (headless) torvane::app::Interrupt::Install();
  std::unique_ptr<torvane::engine::DataDirLock> dataDirLock;
  if (int refused = OpenDataDir(*options.dataDir, dataDirLock, options.store)) return refused;
  options.dataDirLock = dataDirLock.get();
  torvane::app::GameHost host(std::move(options));  // the store closes with the host, before the lock
  if (!headless) {
    desktop.height = desktop.width * 9 / 16;
    return torvane::app::RunDesktop(host, desktop);
  }
  return RunHeadless(host, frameTime, seconds);
}
