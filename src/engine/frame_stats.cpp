/*
 * Turns the recorded frames into a CSV file and a one-line summary with the median and the 99th
 * percentile. finish() ties the two together at exit: it runs write_csv() first and prints the
 * summary only when that succeeded, turning the exception into a message and false. All of it
 * reads frames_ without changing it.
 */
#include "engine/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace ph {

namespace {
// Taken while static objects are built, before main: as near the process start as our code gets.
const std::chrono::steady_clock::time_point g_launch = std::chrono::steady_clock::now();
}  // namespace

std::chrono::steady_clock::time_point FrameStats::launch_time() { return g_launch; }

double FrameStats::percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  // With 10 values, q = 0.5 gives rank 5 (index 4) and q = 0.99 gives ceil(9.9) = 10 (index 9). q
  // = 0 gives rank 0, which the next line lifts to 1.
  size_t rank = static_cast<size_t>(std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(values.size())));
  rank = std::clamp<size_t>(rank, 1, values.size()) - 1;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank), values.end());
  return values[rank];
}

void FrameStats::write_csv(const std::filesystem::path& file) const {
  std::ofstream out(file);
  out << "frame,scene,frame_us,since_launch_ms\n";
  char line[64];
  for (const Frame& f : frames_) {
    out << f.number << ",\"" << f.scene << "\",";
    std::snprintf(line, sizeof line, "%.2f,%.3f\n", f.micros, f.since_launch_ms);
    out << line;
  }
  // The flush comes before the test so that a failure of buffered output is seen here. A failed
  // open also ends up here, because the stream keeps its failed state.
  out.flush();
  if (!out) throw std::runtime_error("cannot write the frame times to " + file.string());
}

bool FrameStats::finish(const std::filesystem::path& file, std::ostream& out, std::ostream& err) const {
  try {
    write_csv(file);
  } catch (const std::runtime_error& e) {
    err << "prankhouse: --frame-stats: " << e.what() << "\n";
    return false;
  }
  out << "frame times (" << file.string() << "): " << summary() << "\n";
  return true;
}

std::string FrameStats::summary() const {
  std::vector<double> times;
  times.reserve(frames_.size());
  for (const Frame& f : frames_) times.push_back(f.micros);
  char text[128];
  std::snprintf(text, sizeof text, "%zu frames: p50 %.1f us, p99 %.1f us", times.size(), percentile(times, 0.5),
                percentile(times, 0.99));
  return text;
}

}  // namespace ph
