/*
 * Ties the --profile flag to enabled_, creates the profile on the first profile() call after
 * parsing, and prints it on destruction, so the stream must outlive this object. A call before
 * parsing gives null.
 */
#include "app/profile_option.h"

#include <ostream>

#include <CLI/CLI.hpp>

#include "engine/scene/frame_profile.h"

namespace torvane::app {

ProfileOption::ProfileOption(CLI::App& cli, std::ostream& out) : out_(out) {
  cli.add_flag("--profile", enabled_,
               "Measure every frame; at exit print the steady frames' time percentiles and the shares of physics, "
               "game logic and the rest, and the frames that loaded a scene apart");
}

ProfileOption::~ProfileOption() {
  if (profile_) profile_->Print(out_);
}

engine::FrameProfile* ProfileOption::profile() {
  if (enabled_ && !profile_) profile_ = std::make_unique<engine::FrameProfile>();
  return profile_.get();
}

}  // namespace torvane::app
