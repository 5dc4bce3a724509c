// PNG input and output through stb_image and stb_image_write (their single implementations live here).
#include "frontend/png.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wpedantic"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STBI_ONLY_PNG
// stb_image refuses a picture wider or taller than this before it allocates texels, so a decoded
// picture takes at most 8192 * 8192 * 4 bytes, 256 MiB.
#define STBI_MAX_DIMENSIONS 8192
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "frontend/renderer.h"

namespace ph::render {

namespace {

std::string reason(int err) { return std::strerror(err); }

// Every byte reaches the disk or the call says why: a full disk must not leave a cut-off
// picture that looks written. The picture goes beside the target and is renamed over it.
void write_whole_file(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  // A target that does not exist yet passes. A device or a pipe must be refused here, since the
  // rename at the end would put a plain file in its place.
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw RenderError("cannot write " + path.string() + ": not a regular file");
  // A bare file name such as "shot.png" has an empty parent path, which stands for the current
  // folder.
  auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  if (!std::filesystem::is_directory(folder, ec))
    throw RenderError("cannot write " + path.string() + ": there is no folder " + folder.string());
  // The temporary file sits in the target's own folder because a rename cannot cross file systems.
  std::string tmp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(tmp.data());
  if (fd < 0) throw RenderError("cannot write " + path.string() + ": " + reason(errno));
  auto fail = [&](int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    throw RenderError("cannot write " + path.string() + ": " + reason(err));
  };
  // mkstemp creates the file for its owner alone (0600); this gives the finished picture ordinary
  // read rights.
  fchmod(fd, 0644);
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of what it is given, so the loop goes on from what is done.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno and would repeat for ever, so it counts as an I/O error.
    if (n <= 0) fail(n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(fd) != 0) fail(errno);
  // A close can still report a failed write. The descriptor must not be closed a second time, so
  // this path does not go through fail.
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw RenderError("cannot write " + path.string() + ": " + reason(err));
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw RenderError("cannot write " + path.string() + ": " + reason(err));
  }
}

}  // namespace

RgbaImage read_png(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw RenderError(path.string() + ": no such file");
  int w = 0, h = 0, channels = 0;
  // The 4 makes stb_image expand grey, palette or RGB pictures to RGBA, so the copy below can
  // count on w * h * 4 bytes; `channels` only tells what the file had.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) throw RenderError(path.string() + ": cannot decode it as a PNG (" + stbi_failure_reason() + ")");
  RgbaImage img{w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * h * 4)};
  stbi_image_free(data);
  return img;
}

void write_rgb_png(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgba) {
  // The cast comes first so that the product is computed in size_t and cannot overflow an int.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
    throw RenderError("write_png: no image to write to " + path.string());
  if (path.empty() || !path.has_filename()) throw RenderError("write_png: no file name given");
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i)
    for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = rgba[i * 4 + c];
  std::vector<unsigned char> png;
  // stb hands over the encoded file in pieces, so each is appended. Encoding into memory first
  // means a failed encoding touches no file.
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    auto* bytes = static_cast<unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
  };
  if (!stbi_write_png_to_func(append, &png, width, height, 3, rgb.data(), width * 3) || png.empty())
    throw RenderError("write_png: cannot encode the picture for " + path.string());
  write_whole_file(path, png);
}

}  // namespace ph::render
