// Harnesses: each feeds one input through the game's own loading code the way
// the program meets that kind of file, checks what the loader accepted against
// its limits, and returns a short summary of the outcome. The fuzz targets call
// them with generated inputs; the corpus test replays kept inputs and compares
// the summaries with the expected ones.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive_writer.h"

using FuzzHarness = std::string (*)(const uint8_t *data, size_t size);

std::string FuzzGif(const uint8_t *data, size_t size);        // a GIF resource
std::string FuzzGifSmall(const uint8_t *data, size_t size);   // a GIF resource of a small picture
std::string FuzzPrc(const uint8_t *data, size_t size);        // a Palm database
std::string FuzzPack(const uint8_t *data, size_t size);       // a track-pack file, played
std::string FuzzPackLevels(const uint8_t *data, size_t size); // a track-pack file, its levels started
std::string FuzzArchive(const uint8_t *data, size_t size);    // index length, index, data
std::string FuzzArchiveIndex(const uint8_t *data, size_t size); // the same, nothing decoded
std::string FuzzPrefs(const uint8_t *data, size_t size);      // record 0 length, records 0 and 1
std::string FuzzPrefsRestore(const uint8_t *data, size_t size); // the same, restored only
std::string FuzzProgress(const uint8_t *data, size_t size);   // a pack's progress file
std::string FuzzSound(const uint8_t *data, size_t size);      // a compressed sound resource
std::string FuzzSoundShort(const uint8_t *data, size_t size); // a short one
std::string FuzzFont(const uint8_t *data, size_t size);       // a font resource
std::string FuzzFontGlyphs(const uint8_t *data, size_t size); // the same, every glyph drawn once

// The byte bounds of the variants that have one: the fuzz program makes no
// longer input.
enum {
    SMALL_FONT_BYTES = 1024,    // font_glyphs: drawing time grows with the glyphs' rows
    SHORT_SOUND_BYTES = 256,    // sound_short: one short buffer plays past the end
};

// A lighter variant of a target is named after it, "gif_small" after "gif",
// and shares its inputs: its seeds, kept cases and dictionary. A variant gives
// the same outcome as its target, except for an input beyond its bound, whose
// outcome starts with "beyond".
struct FuzzTarget {
    std::string name;
    FuzzHarness harness;
    std::string inputs;     // the folder name of its seeds and kept cases
    size_t largestInput;    // a variant's bound on the input's bytes, or 0
};
// Every harness by its name, as used for the corpus folders and fuzz programs.
const std::vector<FuzzTarget> &FuzzTargets(void);
const FuzzTarget *FindFuzzTarget(const std::string &name);

// A broken promise of a loader: says which, then aborts so the fuzzer keeps the input.
[[noreturn]] void FuzzFail(const char *file, int line, const char *what);
#define FUZZ_CHECK(condition) \
    ((condition) ? (void)0 : FuzzFail(__FILE__, __LINE__, #condition))

// ---- the world the harnesses run in ------------------------------------------------
// A scratch program directory (in memory where the system offers it), with the
// headless platform started in it once per process; removed at exit.
const std::string &FuzzDirectory(void);
void FuzzWriteFile(const std::string &name, const uint8_t *data, size_t size);
void FuzzRemoveFile(const std::string &name);
// index.bin and data.bin of these resources in the scratch directory, the old
// index forgotten.
struct FuzzResource {
    const char *type;
    uint16_t id;
    const uint8_t *data;
    size_t size;
};
void FuzzWriteArchive(const std::vector<FuzzResource> &resources);
// The resources of the archive a build wrote in directory, in the order of its
// index; ends the program when there is none.
std::vector<ArchiveEntry> ReadBuiltArchive(const std::string &directory);
// The wave output on the headless test device, once per process.
void FuzzStartSound(void);
// The built game archive put in, its menu music cut short, and every resource
// loaded, once per process: for harnesses that play.
void FuzzLoadGame(void);
// Releases what FuzzLoadGame loaded, before a harness loads an archive of its own.
void FuzzReleaseGame(void);
// What the menu screens load (their picture, the music), released as leaving
// the menu releases it: a harness that jumps between screens calls this first.
void FuzzReleaseScreens(void);
// Back to a fresh game record at the menu, with what the screens had loaded
// released, as a stop would release it.
void FuzzResetGame(void);
// What the game may hold at any time: counts within their tables, kinds and
// directions that index them, tiles that mean something, a pack that exists,
// a volume on the mixer's scale.
void FuzzCheckGameState(void);
// Feeds count events through the event translation to the game, the way the main
// loop does; taps come from the given bytes, one every few events.
void FuzzRunEvents(int count, const uint8_t *taps, size_t tapCount);

// ---- kept inputs ---------------------------------------------------------------------
// A kept input: a readable text of hex bytes ("47 49"), quoted text ("GIF89a"),
// repeats ("00*300") and # comments, one of which says "expect: <summary>".
struct CorpusCase {
    std::vector<uint8_t> bytes;
    std::string expect;   // empty when the file names none
    std::string error;    // what is wrong with the text, empty when nothing is
};
CorpusCase ParseCorpusText(const std::string &text);
