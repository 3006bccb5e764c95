// Every garage slot measured through the physics, and its four garage bars checked against the
// measures: a fuller bar is a better figure.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/platform/garage_fixture.h"

namespace torvane::platform::testing {
namespace {

using engine::Vec3;

// An infinite zeroTo100 means that 100 km/h was not reached, and Measure uses it to tell whether
// the time is still to be taken.
struct Figures {
  float topSpeedKmh = 0;
  float zeroTo100 = INFINITY;  // seconds
  float brakingFrom100 = 0;    // metres
  float turningCircle = 0;     // metres across, at 20 km/h on full lock
};

// The value -1 marks a slot for which the scene has no record; the test stops on a negative speed
// bar.
struct Bars {
  float speed = -1, handling = -1, grip = -1, acceleration = -1;
};

/// The garage's bars as the menu scene stores them in its vehicle records.
std::array<Bars, kGarageSlots> GarageBars() {
  std::array<Bars, kGarageSlots> bars{};
  std::ifstream in(std::string(TORVANE_SOURCE_ASSETS) + "/scenes/MainMenu.scene.json");
  // With exceptions off, a missing or malformed file gives a discarded value that is neither
  // object nor array. The walk then finds nothing and every bar stays at -1.
  const auto scene = nlohmann::json::parse(in, nullptr, false);
  // A std::function, because the lambda calls itself through the captured name.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    if (o.is_object()) {
      if (o.value("type", "") == "CarInfoScript" && o.contains("fields")) {
        const auto& f = o["fields"];
        const int slot = f.value("carID", -1);
        // A record without a carID reads as -1 and is passed over, which also keeps the index
        // within the array.
        if (slot >= 0 && slot < kGarageSlots)
          bars[slot] = {f.value("speed", -1.0f), f.value("handling", -1.0f), f.value("roadgrip", -1.0f),
                        f.value("acceleration", -1.0f)};
      }
      for (const auto& [key, value] : o.items()) walk(value);
    } else if (o.is_array()) {
      for (const auto& v : o) walk(v);
    }
  };
  walk(scene);
  return bars;
}

class GarageRecordsTest : public GarageWorld {
 protected:
  // Makes three runs: full throttle, full braking from 100 km/h, and full lock at 20 km/h. Each
  // begins with Slot, which puts the car back at the same place and heading, at rest on its
  // wheels.
  Figures Measure(int slot) {
    Figures f;
    VehicleController* car = Slot(slot);
    VehicleInput gas;
    gas.throttle = 1;
    car->HoldInput(gas);
    for (int i = 0; i < 45 * 50; ++i) {
      Steps(1);
      const float kmh = car->forwardSpeedKmh();
      // Only the first crossing is timed. Step i has already run when the speed is read, hence i +
      // 1.
      if (kmh >= 100 && std::isinf(f.zeroTo100)) f.zeroTo100 = static_cast<float>((i + 1) * engine::World::kFixedDeltaTime);
      f.topSpeedKmh = std::max(f.topSpeedKmh, kmh);
    }

    car = Slot(slot);
    car->SetSpeedKmh(100);
    VehicleInput brake;
    brake.brake = 1;
    car->HoldInput(brake);
    const Vec3 from = car->transform().position();
    // The run ends just above standstill, and the cap on steps ends it for a car that never gets
    // that slow.
    for (int i = 0; i < 20 * 50 && car->forwardSpeedKmh() > 0.5f; ++i) Steps(1);
    f.brakingFrom100 = glm::length(car->transform().position() - from);

    car = Slot(slot);
    VehicleInput turn;
    turn.steer = 1;
    float turned = 0, last = HeadingDegrees(*car);
    Vec3 centre(0);
    std::vector<Vec3> path;
    for (int i = 0; i < 40 * 50 && turned < 720; ++i) {
      // Held at 20 km/h on full lock; the second full turn is the one measured.
      const float kmh = car->forwardSpeedKmh();
      // Throttle falls off as the speed nears 20 km/h: full up to 16, half at 18, none from 20 on.
      turn.throttle = std::clamp((20 - kmh) / 4, 0.0f, 1.0f);
      car->HoldInput(turn);
      Steps(1);
      const float now = HeadingDegrees(*car);
      // Wrapping handles the jump at 180 degrees: from 179 to -179 is -358, which wraps to 2. The
      // absolute value makes left and right turns count alike.
      turned += std::fabs(Wrap(now - last));
      last = now;
      // The first turn is left out because the car is still gaining speed and its circle has not
      // settled.
      if (turned >= 360) path.push_back(car->transform().position());
    }
    for (const Vec3& p : path) centre += p / static_cast<float>(path.size());
    // The centre is the mean of the path's points, and the diameter is twice their mean distance
    // from it, with height ignored.
    for (const Vec3& p : path) f.turningCircle += 2 * glm::length(Vec3(p.x - centre.x, 0, p.z - centre.z)) / path.size();
    return f;
  }
};

TEST_F(GarageRecordsTest, EveryBarFollowsWhatItsVehicleDoesThroughThePhysics) {
  const auto bars = GarageBars();
  std::array<Figures, kGarageSlots> figures{};
  std::ostringstream table;
  table << "slot  top km/h  0-100 s  brake m  circle m | speed handling grip accel\n";
  for (int slot = 0; slot < kGarageSlots; ++slot) {
    ASSERT_GE(bars[slot].speed, 0) << "the menu has no record for slot " << slot;
    figures[slot] = Measure(slot);
    const Figures& f = figures[slot];
    char line[160];
    std::snprintf(line, sizeof line, "%4d  %8.1f  %7.2f  %7.1f  %8.2f | %5.2f %8.2f %4.2f %5.2f\n", slot, f.topSpeedKmh,
                  f.zeroTo100, f.brakingFrom100, f.turningCircle, bars[slot].speed, bars[slot].handling, bars[slot].grip,
                  bars[slot].acceleration);
    table << line;
  }
  // Set once the table is complete, so each failure below prints the figures of all slots.
  SCOPED_TRACE(table.str());

  struct Measure {
    const char* name;
    float Bars::*bar;
    std::function<float(const Figures&)> goodness;  // larger is better
  };
  // Figures where less is better are negated: 7 s becomes -7, which beats -8, and a car that never
  // reaches 100 km/h ranks last.
  const Measure measures[] = {
      {"top speed", &Bars::speed, [](const Figures& f) { return f.topSpeedKmh; }},
      {"0-100 km/h", &Bars::acceleration, [](const Figures& f) { return -f.zeroTo100; }},
      {"braking from 100 km/h", &Bars::grip, [](const Figures& f) { return -f.brakingFrom100; }},
      {"turning circle at 20 km/h", &Bars::handling, [](const Figures& f) { return -f.turningCircle; }},
  };
  // Goes through every ordered pair, so two slots with different bars are compared once, from the
  // fuller side. Equal bars demand nothing, but the smallest difference in bars demands a strictly
  // better figure.
  for (const Measure& m : measures)
    for (int a = 0; a < kGarageSlots; ++a)
      for (int b = 0; b < kGarageSlots; ++b)
        if (bars[a].*m.bar > bars[b].*m.bar) {
          EXPECT_GT(m.goodness(figures[a]), m.goodness(figures[b]))
              << m.name << ": slot " << a << " has the fuller bar but not the better figure than slot " << b;
        }

  // Figures a driver believes.
  for (int street : {0, 1, 11}) {
    EXPECT_GE(figures[street].zeroTo100, 6) << "street car " << street;
    EXPECT_LE(figures[street].zeroTo100, 10) << "street car " << street;
  }
  EXPECT_NEAR(figures[10].zeroTo100, 3.5f, 0.5f) << "the fastest car";
  for (int slot = 0; slot < kGarageSlots; ++slot) {
    // The comparison is strict, so the truck would fail against itself.
    if (slot != 13) {
      EXPECT_GT(figures[13].zeroTo100, figures[slot].zeroTo100) << "the truck is the slowest to 100";
    }
    EXPECT_GT(figures[slot].brakingFrom100, 20);
    EXPECT_LT(figures[slot].brakingFrom100, 60);
  }
}

}  // namespace
}  // namespace torvane::platform::testing
