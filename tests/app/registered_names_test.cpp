// Scene files, delayed calls, button bindings and scenarios reach the game only through the names
// in the registry, and scenes and scenarios written elsewhere rely on every one of them. The names
// as they stood are in registered_names.txt; none may disappear or change its type. New names are
// added to the file with
//   TORVANE_UPDATE_REGISTERED_NAMES=1 build/dev/torvane_tests --gtest_filter='RegisteredNames*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/reflect/type_info.h"

namespace torvane::app {
namespace {

const char* ArgName(engine::ArgKind a) {
  switch (a) {
    case engine::ArgKind::None: return "";
    case engine::ArgKind::Int: return "int";
    case engine::ArgKind::Float: return "float";
    case engine::ArgKind::Bool: return "bool";
    case engine::ArgKind::String: return "string";
  }
  return "?";
}

/// One line per class, field (with its type), operation (with its argument) and class-wide value.
std::set<std::string> Registered() {
  std::set<std::string> out;
  for (const engine::TypeInfo* t : engine::TypeRegistry::Get().All()) {
    out.insert(t->name + (t->base() ? " : " + t->base()->name : std::string()));
    for (const auto& f : t->fields) out.insert(t->name + "." + f.name + " " + f.type.Describe());
    for (const auto& o : t->ops) out.insert(t->name + "." + o.name + "(" + ArgName(o.arg) + ")");
    for (const auto& s : t->statics) out.insert(t->name + "::" + s.name + " " + s.type.Describe());
  }
  return out;
}

std::filesystem::path NamesFile() {
  return std::filesystem::path(TORVANE_SOURCE_ASSETS).parent_path() / "tests" / "app" / "registered_names.txt";
}

TEST(RegisteredNamesTest, NoRegisteredNameDisappearsOrChangesItsType) {
  const std::set<std::string> now = Registered();
  ASSERT_GT(now.size(), 100u) << "the test binary registers every layer's classes";
  std::set<std::string> recorded;
  {
    std::ifstream in(NamesFile());
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') recorded.insert(line);
  }
  if (const char* update = std::getenv("TORVANE_UPDATE_REGISTERED_NAMES"); update && std::string(update) == "1") {
    std::set<std::string> merged = recorded;
    merged.insert(now.begin(), now.end());
    std::ofstream out(NamesFile(), std::ios::trunc);
    out << "# Every name the registry has offered to scene files, delayed calls and scenarios (see\n"
           "# tests/app/registered_names_test.cpp). Lines are only ever added.\n";
    for (const std::string& line : merged) out << line << "\n";
    recorded = merged;
  }
  ASSERT_FALSE(recorded.empty()) << NamesFile() << " is missing";
  for (const std::string& name : recorded)
    EXPECT_TRUE(now.count(name)) << "registered before, gone now: " << name;
  std::size_t added = 0;
  for (const std::string& name : now) added += recorded.count(name) ? 0 : 1;
  if (added > 0)
    std::printf("[          ] %zu registered name(s) are not in %s yet; add them with TORVANE_UPDATE_REGISTERED_NAMES=1\n",
                added, NamesFile().c_str());
}

}  // namespace
}  // namespace torvane::app
