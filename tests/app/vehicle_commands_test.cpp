/*
 * Runs misused vehicle commands in the VehicleTest scene through the real executable and checks
 * that the reason is printed. RunScenario writes the script to a temporary folder and returns
 * standard output; the table gives one bad command per run, so one failure cannot hide another.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs the real executable on a scenario text and returns what it printed.
std::string RunScenario(const std::string& text) {
  const auto dir = std::filesystem::temp_directory_path() / ("torvane-vehicle-scn-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "case.scn";
  std::ofstream(file) << text;
  // Dropping standard error means the reasons have to appear on standard output; the exit status
  // is not looked at.
  const std::string cmd = std::string(TORVANE_BINARY) + " --scenario " + file.string() + " 2>/dev/null";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  std::filesystem::remove_all(dir);
  return out;
}

TEST(VehicleCommandsTest, EachMisuseIsALineThatCannotRunWithItsReason) {
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"enter VehicleController tag:Nope", ":2: unknown tag Nope"},
      {"enter VehicleController path:/Ground", ":2: path:/Ground has no trigger volume"},
      {"touch VehicleController path:\"/Trigger Box\"", ":2: path:/Trigger Box has no solid collider"},
      {"touch VehicleController", ":2: usage: touch REF OTHER"},
      {"speed path:/Ground 10", ":2: path:/Ground is neither a vehicle nor a physics body"},
      {"speed VehicleController fast", ":2: speed: expected a number, got fast"},
      {"drive VehicleController 2", ":2: throttle: 2 is out of range (0 to 1)"},
      {"drive VehicleController 1 -1.5", ":2: steer: -1.5 is out of range (-1 to 1)"},
      {"drive path:\"/Trigger Box\" 1", ":2: path:/Trigger Box is not a vehicle"},
      {"expect speed VehicleController about 3", ":2: usage: expect speed REF [OP] KMH"},
      {"expect speed VehicleController > 700", ":2: expected VehicleController speed > 700 km/h, got 0"},
  };
  for (const Case& c : cases) {
    const std::string out = RunScenario(std::string("load VehicleTest\n") + c.line + "\n");
    EXPECT_NE(out.find(c.reason), std::string::npos) << c.line << "\n" << out;
  }
}

}  // namespace
