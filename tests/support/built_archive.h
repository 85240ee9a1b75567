// The archive that the build wrote beside the executable: read through the
// game's own archive reader, or read back as entries so a test can swap some of
// them; and its sounds decoded for comparison with a mix.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive_writer.h"

// Points the game's archive reader at the build folder.
void UseBuiltArchive();

// Copies the built index.bin and data.bin into directory.
void CopyBuiltArchive(const std::string &directory);

// The content of a resource of the built archive; empty when it is missing.
std::vector<uint8_t> BuiltResource(uint32_t type, uint16_t id);

// Every resource of the built archive except the default pack's levels, then
// the given levels in their place.
std::vector<ArchiveEntry> BuiltArchiveWithLevels(const std::vector<std::vector<uint8_t>> &levels);

// A sound resource among entries (its header at least); null when there is none.
const ArchiveEntry *FindSound(const std::vector<ArchiveEntry> &entries, const char *type, uint16_t id);

// The sound as the mixer plays it alone at this channel volume (256 = unity),
// its sum kept to -32767..32767.
std::vector<int16_t> DecodedSound(const std::vector<ArchiveEntry> &entries, const char *type, uint16_t id,
                                  int32_t volume = 256);

// Where `part` first occurs in `whole` at or after `from`; npos when it does not.
size_t FindRun(const std::vector<int16_t> &whole, const std::vector<int16_t> &part, size_t from);

// count samples of a repeating sound from position from.
std::vector<int16_t> RepeatingSlice(const std::vector<int16_t> &pcm, size_t from, size_t count);
