// JSON from outside the game (scene files, settings, drive lines), read within limits: a file is
// a regular file of at most kMaxJsonBytes, nesting stays under kMaxJsonDepth, and every parser
// error (bad syntax, a number out of range) comes back as a message, never as an exception.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ph {

inline constexpr size_t kMaxJsonBytes = 8u << 20;
inline constexpr int kMaxJsonDepth = 100;

// How much of the parser's message an error may hold. The parser quotes the text it read last,
// which in a settings file may be a secret.
enum class JsonQuote { parser_message, line_only };

// On failure: nullopt, and `error` is "line N: reason".
std::optional<nlohmann::json> parse_json_text(std::string_view text, std::string& error,
                                              JsonQuote quote = JsonQuote::parser_message);
// A JSON file's text, within the size limit. On failure: nullopt, and `error` is "<file>: reason".
std::optional<std::string> read_json_text(const std::filesystem::path& file, std::string& error);
// Parses what read_json_text gave. On failure: nullopt, and `error` is "<file>:N: reason".
std::optional<nlohmann::json> parse_json_file_text(const std::filesystem::path& file, std::string_view text,
                                                   std::string& error, JsonQuote quote = JsonQuote::parser_message);
// Both. On failure: nullopt, and `error` is "<file>: reason" or "<file>:N: reason".
std::optional<nlohmann::json> read_json_file(const std::filesystem::path& file, std::string& error,
                                             JsonQuote quote = JsonQuote::parser_message);

// A file named by outside data inside `dir`: a relative path without "..", naming a regular
// file. Returns the path, or nullopt with `error` saying why not.
std::optional<std::filesystem::path> file_inside(const std::filesystem::path& dir, std::string_view name,
                                                 std::string& error);

}  // namespace ph
