/*
 * Turns JSON text or files into parsed documents, and failures into an `std::nullopt` result with
 * a message in `error`. Reading a file chains three steps: load the bytes within the size limit,
 * scan the raw text for nesting depth, then parse. Messages that know their position start with
 * "line N", a prefix the file-level step looks for when it adds the file name, so the two wordings
 * must change together. A separate check joins a relative name to a directory and accepts it only
 * if it leads to an existing regular file.
 */
#include "platform/json_file.h"

#include <algorithm>
#include <fstream>

namespace ph {

using nlohmann::json;

namespace {

size_t line_at(std::string_view text, size_t byte) {
  size_t line = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i)
    if (text[i] == '\n') ++line;
  return line;
}

// The byte at which nesting first goes past the limit, if it does. The parser itself has no
// limit, and what reads the result recurses.
std::optional<size_t> too_deep_at(std::string_view text) {
  // With a limit of 100, the 101st bracket open at once is the one reported.
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      // Skips the escaped character, so the quote in \" doesn't end the string and brackets after
      // it still count as text.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      // An unmatched closer takes the depth below zero; the parser rejects the text at that
      // bracket.
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<json> parse_json_text(std::string_view text, std::string& error, JsonQuote quote) {
  if (auto at = too_deep_at(text)) {
    error = "line " + std::to_string(line_at(text, *at)) + ": nested more than " + std::to_string(kMaxJsonDepth) +
            " levels deep";
    return std::nullopt;
  }
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    error = "line " + std::to_string(line_at(text, e.byte)) + ": not valid JSON";
    if (quote == JsonQuote::parser_message) error += std::string(": ") + e.what();
  } catch (const json::out_of_range& e) {
    // 406: a number too large for a double.
    error = "a number out of range";
    if (quote == JsonQuote::parser_message) error += std::string(": ") + e.what();
  } catch (const json::exception& e) {
    // The base class of the two exceptions above, so it has to be caught last.
    error = "not valid JSON";
    if (quote == JsonQuote::parser_message) error += std::string(": ") + e.what();
  }
  return std::nullopt;
}

std::optional<std::string> read_json_text(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = file.string() + ": cannot read the file" + (ec ? ": " + ec.message() : std::string());
    return std::nullopt;
  }
  // Checked before opening, since opening a named pipe could block.
  if (!std::filesystem::is_regular_file(status)) {
    error = file.string() + ": not a regular file";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot read the file";
    return std::nullopt;
  }
  // Read up to one byte past the limit, so a file that grows meanwhile is still caught, in chunks:
  // a buffer of the whole limit would be touched page by page and stay in the process's peak memory.
  std::string text;
  // If the size can't be read, `file_size` returns the largest value, which `min` cuts to the
  // limit before 1 is added, so the sum can't wrap.
  text.reserve(std::min<std::uintmax_t>(std::filesystem::file_size(file, ec), kMaxJsonBytes) + 1);
  char chunk[1 << 16];
  while (text.size() <= kMaxJsonBytes) {
    // A file of exactly 8 MiB fills 128 chunks, then one more pass asks for a single byte to learn
    // whether anything follows.
    const size_t want = std::min(sizeof chunk, kMaxJsonBytes + 1 - text.size());
    in.read(chunk, static_cast<std::streamsize>(want));
    text.append(chunk, static_cast<size_t>(in.gcount()));
    // A short read is either the end of the file or an error; `bad()` below tells them apart.
    if (static_cast<size_t>(in.gcount()) < want) break;
  }
  if (in.bad()) {
    error = file.string() + ": cannot read the file";
    return std::nullopt;
  }
  if (text.size() > kMaxJsonBytes) {
    error = file.string() + ": larger than " + std::to_string(kMaxJsonBytes >> 20) + " MiB";
    return std::nullopt;
  }
  return text;
}

std::optional<json> parse_json_file_text(const std::filesystem::path& file, std::string_view text, std::string& error,
                                         JsonQuote quote) {
  auto doc = parse_json_text(text, error, quote);
  if (!doc) {
    // "line N: ..." becomes "<file>:N: ..."
    if (error.starts_with("line ")) error = file.string() + ":" + error.substr(5);
    else error = file.string() + ": " + error;
  }
  return doc;
}

std::optional<json> read_json_file(const std::filesystem::path& file, std::string& error, JsonQuote quote) {
  auto text = read_json_text(file, error);
  if (!text) return std::nullopt;
  return parse_json_file_text(file, *text, error, quote);
}

std::optional<std::filesystem::path> file_inside(const std::filesystem::path& dir, std::string_view name,
                                                 std::string& error) {
  std::filesystem::path rel(name);
  // System calls end a path at NUL, so the name opened would differ from the name checked.
  if (name.empty() || name.find('\0') != std::string_view::npos) {
    error = name.empty() ? "empty file name" : "a file name cannot hold a NUL byte";
    return std::nullopt;
  }
  // Joining with `/` drops `dir` when the right side is absolute.
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) {
    error = "\"" + std::string(name) + "\" must be a path inside " + dir.string() + ", not an absolute path";
    return std::nullopt;
  }
  // Compares whole path components: "a/../b" is refused, while "a..b" passes.
  for (auto& part : rel)
    if (part == "..") {
      error = "\"" + std::string(name) + "\" must be a path inside " + dir.string() + " (no \"..\")";
      return std::nullopt;
    }
  auto path = dir / rel;
  std::error_code ec;
  auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = path.string() + ": no such file" + (ec && ec != std::errc::no_such_file_or_directory ? " (" + ec.message() + ")" : "");
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = path.string() + ": not a regular file";
    return std::nullopt;
  }
  return path;
}

}  // namespace ph
