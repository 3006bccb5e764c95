#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "engine/reflect/type_builder_fwd.h"
#include "engine/scene/component.h"

namespace torvane::engine {

/// A particle effect: while playing it emits particles from its object into a cone around
/// the object's forward axis, and each particle flies for its lifetime. The simulation runs
/// on scaled time, so it freezes at time scale 0; the front end draws `particles()`.
///
/// A cycle lasts `duration`: it starts with `burstCount` particles and emits `emissionRate`
/// per second. A looping system starts the next cycle; otherwise it stops playing. Stopping
/// ends the emission only: particles in flight live out their lifetime (IsAlive).
class ParticleSystem : public Component {
 public:
  /// One particle in world coordinates.
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age;
    float lifetime;
    float size;
    Color color;
  };

  bool playOnAwake = true;
  bool loop = true;
  float duration = 5;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor{};
  float emissionRate = 10;
  int burstCount = 0;
  int maxParticles = 1000;
  /// Multiple of gravity (9.81 m/s² down) acting on the particles.
  float gravityModifier = 0;
  /// Half-angle of the emission cone, in degrees.
  float shapeAngle = 25;
  int randomSeed = 0;

  /// Starts a cycle; does nothing while already playing.
  void Play();
  /// Ends the emission; particles in flight remain.
  void Stop();
  /// Removes every particle.
  void Clear();
  /// Emits `count` particles now, playing or not.
  void Emit(int count);
  bool isPlaying() const { return playing_; }
  /// Playing, or particles still in flight.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  /// Seconds into the current cycle.
  double time() const { return time_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// Advances the simulation by `seconds` now (Update does this with the frame's scaled time).
  void Simulate(double seconds);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void Register(TypeBuilder<ParticleSystem>& t);

 private:
  void EmitOne();

  bool playing_ = false;
  double time_ = 0;
  double emitDebt_ = 0;
  std::vector<Particle> particles_;
  std::minstd_rand rng_;
  bool seeded_ = false;
};

}  // namespace torvane::engine
