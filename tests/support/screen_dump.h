#pragma once
// The in-memory screen written to a file and read back, so a test can compare
// what a program drew in memory with what a terminal shows.
#include "screen/textscreen.h"

#include <optional>
#include <string>

namespace screen_dump {

bool save(const screen::text_screen& screen, const std::string& path);
std::optional<screen::text_screen> load(const std::string& path);

} // namespace screen_dump
