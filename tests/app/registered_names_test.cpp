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

#include "engine/registry/type_info.h"
#include "engine/registry/value.h"
#include "engine/log/log.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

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

/// A value of the field's kind that no new component holds and no other field is given.
engine::Value Probe(const engine::FieldInfo& f, std::size_t i) {
  switch (f.type.kind) {
    case engine::FieldKind::Int: return engine::Value(7919 + static_cast<int>(i));
    case engine::FieldKind::Float: return engine::Value(0.375 + static_cast<double>(i) / 1024);
    case engine::FieldKind::String: return engine::Value("probe " + f.name);
    default: return {};
  }
}

// A long registration can bind a name to its neighbour's member: a scene would then set the wrong
// value under the right name. A value written through one field's name must not be read back
// through another's both ways round. (Setters may clamp or refuse, and fields may follow each
// other one way, as a slider's value follows its range.)
TEST(RegisteredNamesTest, NoTwoFieldNamesReachTheSameValue) {
  engine::World world;
  engine::Log::SetEchoToStderr(false);  // probes set what the classes refuse, with a line each
  std::size_t probed = 0;
  for (const engine::TypeInfo* t : engine::TypeRegistry::Get().All()) {
    if (!t->create) continue;
    SCOPED_TRACE(t->name);
    // On an inactive object, so that nothing but the fields runs.
    engine::GameObject* holder = engine::GameObject::Create(t->name);
    holder->SetActive(false);
    engine::Component* c = holder->AddComponent(*t);
    if (!c) continue;
    const std::vector<const engine::FieldInfo*> fields = t->AllFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const engine::Value probe = Probe(*fields[i], i);
      if (probe.isNull()) continue;
      std::vector<engine::Value> before;
      for (const engine::FieldInfo* f : fields) before.push_back(f->get(*c));
      std::string error;
      if (!fields[i]->set(*c, probe, error)) continue;
      ++probed;
      for (std::size_t j = 0; j < fields.size(); ++j) {
        if (j == i || !(fields[j]->get(*c) == probe) || before[j] == probe) continue;
        // Followed by a dependent field (a slider's value clamped to its minimum), or the same
        // value under two names? Only the same value follows the other way round too.
        const engine::Value other = Probe(*fields[j], j + fields.size());
        if (!other.isNull() && fields[j]->set(*c, other, error) && fields[i]->get(*c) == other)
          ADD_FAILURE() << fields[i]->name << " and " << fields[j]->name << " reach the same value";
        fields[j]->set(*c, before[j], error);
      }
      fields[i]->set(*c, before[i], error);
    }
  }
  engine::Log::SetEchoToStderr(true);
  EXPECT_GT(probed, 200u) << "the check reached the registered classes' fields";
}

}  // namespace
}  // namespace torvane::app
