// Helpers of the level tests: levels from short board texts, and the default
// pack's files in the source tree.
#pragma once
#include <string>
#include <vector>

#include "level_text.h"

// A level of up to nine rows of up to ten cells (the rest empty); header holds
// its "time" and "cars" lines.
CompiledLevel LevelFromRows(const std::string &header, const std::vector<std::string> &rows);

// assets/levels/*.lvl in pack order.
std::vector<std::string> DefaultLevelFiles();
// assets/packs/*/*.lvl, pack by pack in name order, each in pack order.
std::vector<std::string> PackLevelFiles();
