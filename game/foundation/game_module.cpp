// The game's components register themselves from their own sources; this
// translation unit keeps the layer a library even while it is small.
namespace torvane::game {
int GameModuleVersion() { return 1; }
}  // namespace torvane::game
