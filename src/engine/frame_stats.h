// Frame times: how long each whole frame took on the wall clock, kept while recording is on.
//
//   engine.frame_stats().start();          // before the first frame
//   ... frames ...
//   engine.frame_stats().write_csv(file);  // frame,scene,frame_us,since_launch_ms
//   FrameStats::percentile(times, 0.99);
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace ph {

class FrameStats {
 public:
  struct Frame {
    uint64_t number;
    std::string scene;       // the scene running when the frame ended
    double micros;           // the frame's wall time
    double since_launch_ms;  // from the process start to the frame's end
  };

  void start() { recording_ = true; }
  bool recording() const { return recording_; }
  void add(Frame f) { frames_.push_back(std::move(f)); }
  const std::vector<Frame>& frames() const { return frames_; }

  // Throws std::runtime_error naming the file when it cannot be written.
  void write_csv(const std::filesystem::path& file) const;
  // At exit: the file written and the summary printed; false (and why, on err) when it cannot be.
  bool finish(const std::filesystem::path& file, std::ostream& out, std::ostream& err) const;
  // "1234 frames: p50 41.2 us, p99 120.5 us"
  std::string summary() const;
  // The q-quantile (0..1) of the values, nearest rank; 0 for none.
  static double percentile(std::vector<double> values, double q);

  static std::chrono::steady_clock::time_point launch_time();  // when the process began running

 private:
  bool recording_ = false;
  std::vector<Frame> frames_;
};

}  // namespace ph
