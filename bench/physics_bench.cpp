// Physics costs in a classroom-sized world: 500 static boxes, a few kinematic movers and triggers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"

namespace {

using namespace ph::physics;

// Each benchmark builds its own Scene outside the timed loop, so set-up isn't measured and moved
// bodies don't carry over.
struct Scene {
  World world;
  std::vector<BodyId> movers;

  Scene() {
    BodyDef floor;
    // Shape::box takes half extents: 0.5 around a centre at y -0.5 puts the floor's top at y 0.
    floor.shape = Shape::box({50, 0.5f, 50});
    floor.position = {0, -0.5f, 0};
    world.add(floor);
    // 499 more statics: desks and walls on a 4 m grid, some touching each other.
    for (int i = 0; i < 499; ++i) {
      BodyDef d;
      d.shape = Shape::box({0.6f, 0.4f + 0.1f * static_cast<float>(i % 3), 0.4f});
      d.position = {static_cast<float>(i % 25) * 4.f - 48.f, 0.4f, static_cast<float>(i / 25) * 4.f - 40.f};
      world.add(d);
    }
    for (int i = 0; i < 12; ++i) {
      BodyDef t;
      t.shape = Shape::box({1.5f, 1.5f, 1.5f});
      t.trigger = true;
      // Same z line as the movers, 8 m apart with 5 m gaps: mover 0 swings between x -43 and -37,
      // in and out of the trigger spanning -39.5 to -36.5.
      t.position = {static_cast<float>(i) * 8.f - 46.f, 1.5f, 2.f};
      world.add(t);
    }
    for (int i = 0; i < 6; ++i) {
      BodyDef m;
      m.shape = i % 2 ? Shape::capsule(0.3f, 2.f) : Shape::box({0.5f, 1.f, 0.05f});
      m.motion = Motion::Kinematic;
      m.position = {static_cast<float>(i) * 12.f - 40.f, 1.f, 2.f};  // standing on the floor
      movers.push_back(world.add(m));
    }
    world.step();
  }

  // Positions are computed from the frame number, not accumulated, so they don't drift. The base
  // x, y and z must match the constructor's. Adding i puts neighbouring movers one radian out of
  // phase.
  void move_movers(int frame) {
    for (std::size_t i = 0; i < movers.size(); ++i) {
      const float t = static_cast<float>(frame) / 60.f + static_cast<float>(i);
      world.set_transform(movers[i], {static_cast<float>(i) * 12.f - 40.f + 3.f * std::sin(t), 1.f, 2.f},
                          glm::angleAxis(t, glm::vec3(0, 1, 0)));
    }
  }
};

void BM_StepMovingBodies(benchmark::State& state) {
  Scene s;
  int frame = 0;
  std::size_t events = 0;
  for (auto _ : state) {
    s.move_movers(frame++);
    s.world.step();
    events += s.world.events().size();
  }
  // frame was raised once per step, so it is also the step count.
  state.counters["events/step"] = benchmark::Counter(static_cast<double>(events) / static_cast<double>(frame));
}
BENCHMARK(BM_StepMovingBodies);

void BM_StepAtRest(benchmark::State& state) {
  Scene s;
  // No transforms are set here, which leaves the cost of a step without movement.
  for (auto _ : state) s.world.step();
}
BENCHMARK(BM_StepAtRest);

void BM_Raycast(benchmark::State& state) {
  Scene s;
  int i = 0;
  for (auto _ : state) {
    const float a = static_cast<float>(i++ % 360) * 0.0174533f;
    // Dropping 0.05 per metre from 1.6, a ray reaches floor level 32 m out, well within the 60 m
    // limit.
    benchmark::DoNotOptimize(s.world.raycast({0, 1.6f, 0}, {std::cos(a), -0.05f, std::sin(a)}, 60.f));
  }
}
BENCHMARK(BM_Raycast);

void BM_CharacterMove(benchmark::State& state) {
  Scene s;
  // Starts in the gap between four boxes, at x -48 and -44, z -40 and -36.
  CharacterController player(s.world, 0.3f, 1.8f, 0.35f, 50.f, {-46, 0, -38});
  int i = 0;
  for (auto _ : state) {
    const float a = static_cast<float>(i++) * 0.01f;
    player.move({4.f * std::cos(a), 0, 4.f * std::sin(a)}, 1.f / 60.f);
  }
}
BENCHMARK(BM_CharacterMove);

}  // namespace
