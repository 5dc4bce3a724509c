// The preference store: 32-bit integers and strings by key, durable on every set. An absent
// integer reads 0 and an absent string reads "".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ph::PlayerPrefs {

int32_t GetInt(std::string_view key);
void SetInt(std::string_view key, int32_t value);
std::string GetString(std::string_view key);
void SetString(std::string_view key, std::string_view value);
bool HasKey(std::string_view key);
void DeleteAll();
void Save();

}  // namespace ph::PlayerPrefs
