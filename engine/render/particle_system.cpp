/*
 * Simulates particles on the CPU: ageing and moving those in flight, then emitting new ones for
 * the time that passed. Update feeds the frame's time to Simulate, which walks through emission
 * cycles and calls EmitOne for each particle due, while Play and Emit add theirs at once.
 * Fractions of a particle are carried in emitDebt_ between calls. Disabling stops the system and
 * discards its particles.
 */
#include "engine/render/particle_system.h"

#include "engine/render/render_lists.h"

#include "engine/reflect/type_builder.h"

#include <cmath>

#include "engine/scene/world.h"

namespace torvane::engine {

void ParticleSystem::Play() {
  if (playing_) return;
  // Seeded once per component, so a later Play continues the random sequence instead of repeating
  // the first one's directions.
  if (!seeded_) {
    rng_.seed(static_cast<std::uint32_t>(randomSeed) + 1);  // minstd_rand must not start at 0
    seeded_ = true;
  }
  playing_ = true;
  time_ = 0;
  emitDebt_ = 0;
  Emit(burstCount);
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  if (static_cast<int>(particles_.size()) >= maxParticles || !gameObject()) return;
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  constexpr float kPi = 3.14159265358979f;
  const float cosMax = std::cos(glm::radians(std::fmin(std::fmax(shapeAngle, 0.0f), 180.0f)));
  // A uniform cosine spreads directions evenly over the cone's solid angle, where a uniform angle
  // would crowd the axis. At 180 degrees cosMax is -1 and the cone is a full sphere.
  const float cosT = 1 - unit(rng_) * (1 - cosMax);
  const float sinT = std::sqrt(std::fmax(0.0f, 1 - cosT * cosT));
  const float phi = 2 * kPi * unit(rng_);
  const Vec3 local(sinT * std::cos(phi), sinT * std::sin(phi), cosT);
  const Vec3 dir = transform().rotation() * local;
  particles_.push_back({transform().position(), dir * startSpeed, 0, startLifetime, startSize, startColor});
}

void ParticleSystem::Simulate(double seconds) {
  if (!(seconds > 0)) return;
  const float dt = static_cast<float>(seconds);
  const Vec3 gravity(0, -9.81f * gravityModifier, 0);
  // Runs before emission, so particles emitted below keep age 0 and their start position until the
  // next call.
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;
  const double cycle = duration > 0 ? duration : 0;
  double left = seconds;
  // Step cycle by cycle so a long frame still ends and restarts cycles where it should.
  while (left > 0 && playing_) {
    // With a cycle of 5, time_ at 4.75 and 0.5 left, the first step is 0.25 and ends the cycle;
    // the other 0.25 falls in the next.
    const double step = cycle > 0 ? std::min(left, cycle - time_) : left;
    emitDebt_ += emissionRate * step;
    // A rate of 10 over 0.25 s owes 2.5: two are emitted and 0.5 is kept. Debt is paid even when
    // maxParticles blocks the emission, so no backlog bursts out later.
    while (emitDebt_ >= 1) {
      EmitOne();
      emitDebt_ -= 1;
    }
    time_ += step;
    left -= step;
    if (cycle <= 0 || time_ + 1e-9 >= cycle) {
      if (!loop) {
        playing_ = false;
        time_ = cycle;
      } else {
        time_ = 0;
        if (cycle > 0) Emit(burstCount);
        // Without a duration the step above already used the whole time, and no burst repeats, as
        // it would on every call.
        if (cycle <= 0) break;
      }
    }
  }
}

void ParticleSystem::OnEnable() {
  RenderLists::Enable(*this);
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  RenderLists::Disable(*this);
  Stop();
  Clear();
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Register(TypeBuilder<ParticleSystem>& t) {
  t.Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("loop", &ParticleSystem::loop)
      .Field("duration", &ParticleSystem::duration)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("shapeAngle", &ParticleSystem::shapeAngle)
      .Field("randomSeed", &ParticleSystem::randomSeed)
      .Op("Play", &ParticleSystem::Play)
      .Op("Stop", &ParticleSystem::Stop)
      .Op("Clear", &ParticleSystem::Clear)
      .Op("Emit", &ParticleSystem::Emit);
}


}  // namespace torvane::engine
