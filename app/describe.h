#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>

namespace torvane::app {

/// Prints the registered component classes — or the one named `className` — with their fields
/// (type and default), class-wide values and operations (argument type): readable text, or JSON
/// for tools when `json` is set. Returns the exit status: 1 when the class is not registered.
int Describe(const std::string& className, bool json, const std::filesystem::path& assetsDir, std::ostream& out,
             std::ostream& err);

}  // namespace torvane::app
