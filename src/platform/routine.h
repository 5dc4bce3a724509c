// Timed routines: C++20 coroutines owned by a component.
//
//   ph::Routine PickPaper() {
//     co_await ph::WaitForSeconds{2.5f};   // game time (scaled)
//     ...
//   }
//   StartCoroutine(PickPaper());
//
// Calling a routine runs its body at once up to its first co_await. A wait begun in frame N ends
// in a later frame (WaitForEndOfFrame begun before rendering ends at the end of frame N). A
// routine ends with its component, and when its object is deactivated.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>

namespace ph {

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, EndOfFrame };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;       // on the game or the unscaled clock
  uint64_t begun_frame = 0;
  bool begun_in_render = false;
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = {};
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }

  bool done() const { return !h_ || h_.done(); }
  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  Handle h_{};
};

// Engine hook: fills in the wait's end from the current clocks.
void begin_wait(WaitState& state, WaitKind kind, double seconds);

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { begin_wait(h.promise().wait, kind, seconds); }
  void await_resume() const noexcept {}
};
}  // namespace detail

struct WaitForSeconds {
  float seconds;
  detail::WaitAwaiter operator co_await() const { return {WaitKind::GameSeconds, seconds}; }
};
struct WaitForSecondsRealtime {
  float seconds;
  detail::WaitAwaiter operator co_await() const { return {WaitKind::RealSeconds, seconds}; }
};
struct WaitForEndOfFrame {
  detail::WaitAwaiter operator co_await() const { return {WaitKind::EndOfFrame, 0}; }
};
struct NextFrame {
  detail::WaitAwaiter operator co_await() const { return {WaitKind::NextFrame, 0}; }
};

}  // namespace ph
