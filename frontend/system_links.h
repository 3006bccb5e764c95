#pragma once
#include <string>

namespace torvane::frontend {

/// Opens a web link with the operating system's own opener (no shell); false, with a log
/// warning, when the system has none or refuses the link.
bool OpenUrl(const std::string& url);
/// Puts text on the system clipboard; false, with a log warning, when it cannot.
bool CopyToClipboard(const std::string& text);

}  // namespace torvane::frontend
