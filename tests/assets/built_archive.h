// The archive that the build wrote beside the executable.
#pragma once
#include <cstdint>
#include <vector>

// Points the game's archive reader at the build folder.
void UseBuiltArchive();

// The content of a resource of the built archive; empty when it is missing.
std::vector<uint8_t> BuiltResource(uint32_t type, uint16_t id);
