// The game in a window: SDL events become the platform's input (the game reads its action
// button and pause there), every frame is drawn from the engine's scene, and real time drives the
// frame loop.
#include "frontend/window.h"

#include <SDL.h>

#include <chrono>
#include <iostream>
#include <string>

#include "engine/ads/simulator.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "frontend/renderer.h"
#include "frontend/scene_view.h"
#include "platform/ui.h"

namespace ph {

namespace {

constexpr float kMouseLookDegreesPerPixel = 0.15f;
constexpr float kStickLookDegreesPerSecond = 120.f;
constexpr float kStickDeadZone = 0.2f;

std::string key_name(SDL_Keycode key) {
  std::string name = SDL_GetKeyName(key);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

float stick(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  float v = static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.f;
  return std::abs(v) < kStickDeadZone ? 0.f : std::clamp(v, -1.f, 1.f);
}

}  // namespace

int run_window(const EngineOptions& options) {
  std::unique_ptr<render::Renderer> renderer;
  try {
    renderer = render::Renderer::create_window("prankhouse", 1280, 720);
  } catch (const render::RenderError& e) {
    std::cerr << "prankhouse: cannot open the game window: " << e.what() << "\n";
    return 2;
  }
  // Without a display SDL falls back to drawing nowhere; a game nobody can see is an error.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy") {
    std::cerr << "prankhouse: cannot open the game window: no display (set DISPLAY, or use --headless)\n";
    return 2;
  }
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_GameController* pad = nullptr;

  Engine engine(options);
  ads::Simulator::get().start_worker();  // the SDKs answer from their own thread, as real ones do
  engine.render_hook = [&] {
    view::ViewOptions vo;
    vo.width = renderer->width();
    vo.height = renderer->height();
    try {
      render::Frame frame = view::build_frame(engine, vo);
      renderer->draw(frame);
    } catch (const render::RenderError& e) {
      engine.log(std::string("frame not drawn: ") + e.what());
    }
    renderer->present();
  };
  engine.load_scene(0);

  InputState& in = input_state();
  bool looking = false;  // right mouse button held: the mouse turns the view
  auto screen = [&] { return Vec2(static_cast<float>(renderer->width()), static_cast<float>(renderer->height())); };
  auto to_reference = [&](float x, float y) {
    return Vec2(x * 1280.f / static_cast<float>(renderer->width()), y * 720.f / static_cast<float>(renderer->height()));
  };
  auto last = std::chrono::steady_clock::now();
  while (!engine.quit_requested()) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT: engine.request_quit(); break;
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.set_application_state(false);
          if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.set_application_state(true);
          break;
        case SDL_KEYDOWN:
          if (!ev.key.repeat) {
            std::string name = key_name(ev.key.keysym.sym);
            in.held.insert(name);
            in.pressed.insert(name);
          }
          break;
        case SDL_KEYUP: in.held.erase(key_name(ev.key.keysym.sym)); break;
        case SDL_MOUSEMOTION:
          in.mouse = to_reference(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
          if (looking) in.look += Vec2(ev.motion.xrel, -ev.motion.yrel) * kMouseLookDegreesPerPixel;
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (ev.button.button == SDL_BUTTON_LEFT) {
            in.mouse_pressed.insert(0);
            press_at({static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)}, screen());
          } else if (ev.button.button == SDL_BUTTON_RIGHT) {
            in.mouse_pressed.insert(1);
            looking = true;
            SDL_SetRelativeMouseMode(SDL_TRUE);
          }
          break;
        case SDL_MOUSEBUTTONUP:
          if (ev.button.button == SDL_BUTTON_RIGHT) {
            looking = false;
            SDL_SetRelativeMouseMode(SDL_FALSE);
          }
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          Vec2 p{ev.tfinger.x * 1280.f, ev.tfinger.y * 720.f};
          int id = static_cast<int>(ev.tfinger.fingerId);
          auto it = std::find_if(in.touches.begin(), in.touches.end(), [&](const Touch& t) { return t.id == id; });
          if (ev.type == SDL_FINGERDOWN) {
            in.touches.push_back({id, TouchPhase::Began, p, {0.f, 0.f}});
            press_at(Vec2(ev.tfinger.x, ev.tfinger.y) * screen(), screen());
          } else if (it != in.touches.end()) {
            it->delta = p - it->position;
            it->position = p;
            it->phase = ev.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
            // Dragging on the right half of the screen turns the view.
            if (ev.type == SDL_FINGERMOTION && p.x > 640.f) in.look += Vec2(it->delta.x, -it->delta.y) * kMouseLookDegreesPerPixel;
          }
          break;
        }
        case SDL_CONTROLLERDEVICEADDED:
          if (!pad) pad = SDL_GameControllerOpen(ev.cdevice.which);
          break;
        case SDL_CONTROLLERBUTTONDOWN:
          if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_A) in.action = true;
          if (ev.cbutton.button == SDL_CONTROLLER_BUTTON_START) in.pause = true;
          break;
        default: break;
      }
    }
    auto now = std::chrono::steady_clock::now();
    double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
    last = now;
    if (pad) {
      in.move = {stick(pad, SDL_CONTROLLER_AXIS_LEFTX), -stick(pad, SDL_CONTROLLER_AXIS_LEFTY)};
      in.look += Vec2(stick(pad, SDL_CONTROLLER_AXIS_RIGHTX), -stick(pad, SDL_CONTROLLER_AXIS_RIGHTY)) *
                 (kStickLookDegreesPerSecond * static_cast<float>(dt));
    }
    engine.frame(dt);
  }
  if (pad) SDL_GameControllerClose(pad);
  if (!options.frame_stats_file.empty() && !engine.frame_stats().finish(options.frame_stats_file, std::cout, std::cerr))
    return 2;
  return 0;
}

}  // namespace ph
