// The game in a window: SDL events become the platform's input (the game reads its action
// button and pause there), every frame is drawn from the engine's scene, and real time drives the
// frame loop. In play the mouse is captured and turns the view; menus and pop-ups get it back.
// Fingers go to the touch controls (engine/touch_controls.h): buttons, the walk stick, looking.
#include "frontend/window.h"

#include <SDL.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>

#include "engine/ads/simulator.h"
#include "engine/engine.h"
#include "engine/input_state.h"
#include "engine/input_tape.h"
#include "engine/mixer.h"
#include "engine/touch_controls.h"
#include "frontend/audio.h"
#include "frontend/quality.h"
#include "frontend/renderer.h"
#include "frontend/scene_view.h"
#include "platform/player.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/ui.h"

namespace ph {

namespace {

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

int run_window(const EngineOptions& options, const std::filesystem::path& record_file) {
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
  try {
    view::use_materials(*renderer);
  } catch (const render::RenderError& e) {
    engine.warn(std::string("surfaces drawn without their textures: ") + e.what());
  }
  std::unique_ptr<sound::AudioOutput> audio = sound::open_audio(engine);
  std::optional<TapeRecorder> recorder;
  if (!record_file.empty()) {
    // A recorded play must replay headless: the clock and the ad networks follow the frames' time.
    engine.set_utc(static_cast<int64_t>(std::time(nullptr)));
    recorder.emplace(engine, record_file);
  } else {
    ads::Simulator::get().start_worker();  // the SDKs answer from their own thread, as real ones do
  }
  engine.render_hook = [&] {
    view::ViewOptions vo;
    vo.width = renderer->width();
    vo.height = renderer->height();
    try {
      render::Frame frame = view::build_frame(engine, vo);
      renderer->set_quality(view::chosen_quality());
      renderer->draw(frame);
    } catch (const render::RenderError& e) {
      engine.warn(std::string("frame not drawn: ") + e.what());
    }
    renderer->present();
  };
  launch_scene(engine, 0);

  InputState& in = input_state();
  auto screen = [&] { return Vec2(static_cast<float>(renderer->width()), static_cast<float>(renderer->height())); };
  bool captured = false;  // relative mouse mode: the mouse turns the view
  bool playing = false;   // in play as of the last frame
  bool fullscreen = false;
  auto capture = [&](bool on) {
    if (captured == on) return;
    captured = on;
    SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
  };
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
          if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            send_app_state(engine, false);  // the game pauses; the cursor is freed below
            capture(false);
            lift_all_fingers(engine);  // their lifts may never come
          }
          if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) send_app_state(engine, true);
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
          if (ev.motion.which == SDL_TOUCH_MOUSEID) break;  // a finger, already handled as one
          if (captured) in.look += look_by_settings(Vec2(ev.motion.xrel, -ev.motion.yrel) * kLookDegreesPerPixel);
          else in.mouse = to_reference(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (ev.button.which == SDL_TOUCH_MOUSEID) break;
          if (ev.button.button == SDL_BUTTON_LEFT && captured) {
            in.action = true;  // the cursor is the view's centre: a click acts on what it looks at
          } else if (ev.button.button == SDL_BUTTON_LEFT) {
            in.mouse_pressed.insert(0);
            Vec2 p{static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)};
            if (Button* b = button_at(p, screen())) press_as_player(*b);
            else if (playing) capture(true);  // a click back into the view
          } else if (ev.button.button == SDL_BUTTON_RIGHT) {
            in.mouse_pressed.insert(1);
          }
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          FingerPhase phase = ev.type == SDL_FINGERDOWN ? FingerPhase::Down
                              : ev.type == SDL_FINGERUP ? FingerPhase::Up
                                                        : FingerPhase::Move;
          touch_finger(engine, phase, static_cast<int>(ev.tfinger.fingerId), Vec2(ev.tfinger.x, ev.tfinger.y) * screen(), screen());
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
    const TouchStick* thumb = live_stick(engine);
    if (pad && !(thumb && thumb->held())) {  // a thumb on the walk stick walks instead
      in.move = {stick(pad, SDL_CONTROLLER_AXIS_LEFTX), -stick(pad, SDL_CONTROLLER_AXIS_LEFTY)};
      in.look += look_by_settings(Vec2(stick(pad, SDL_CONTROLLER_AXIS_RIGHTX), -stick(pad, SDL_CONTROLLER_AXIS_RIGHTY)) *
                                  (kStickLookDegreesPerSecond * static_cast<float>(dt)));
    }
    engine.frame(dt);
    // Play begun or resumed takes the mouse; a menu, a pop-up or the pause menu gives it back.
    bool now_playing = live_play(engine) && (SDL_GetWindowFlags(renderer->window()) & SDL_WINDOW_INPUT_FOCUS);
    if (now_playing && !playing) capture(true);
    if (!now_playing) capture(false);
    playing = now_playing;
    if (bool want = Settings::current().fullscreen; want != fullscreen) {
      fullscreen = want;
      SDL_SetWindowFullscreen(renderer->window(), want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
    if (audio) audio->follow(mixer::channels());
  }
  capture(false);
  if (pad) SDL_GameControllerClose(pad);
  if (recorder) recorder->finish();
  if (!options.frame_stats_file.empty() && !engine.frame_stats().finish(options.frame_stats_file, std::cout, std::cerr))
    return 2;
  return 0;
}

}  // namespace ph
