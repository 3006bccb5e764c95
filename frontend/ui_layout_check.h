#pragma once
#include <string>
#include <vector>

namespace torvane::engine {
class World;
}

namespace torvane::frontend {

class UiFonts;

/// What is wrong with the interface as it is shown, one line per fault, each naming the
/// object's path: an interactive element (button, toggle, slider that takes input, on-screen
/// driving control) that overlaps another or that a later element catching the pointer covers in
/// part; a label whose text is split inside a word, is wider or taller than its box, or runs out
/// of the panel it sits on; a drawn element or a control not wholly on the screen. The screen is
/// engine::Screen's size in interface units; `scale` turns units into the window's pixels, as the
/// interface renderer draws them.
std::vector<std::string> CheckInterfaceLayout(const engine::World& world, const UiFonts& fonts, float scale);

}  // namespace torvane::frontend
