// The world the harnesses share: a scratch program directory, archives written
// into it, the real game loaded once, events fed as the main loop feeds them,
// and the readable text of kept inputs.
#include <stdio.h>
#include <stdlib.h>

#include <cctype>
#include <filesystem>

#include "archive_writer.h"
#include "fuzz/harness.h"
#include "game/FrmMain.h"
#include "game/GameState.h"
#include "platform/SDLinterface.h"
#include "platform/headless/headless.h"
#include "platform/headless/waveout.h"
#include "resources/resources.h"
#include "platform/video.h"
#include "sound/audiointerface.h"
#include "sound/sndmgr.h"

namespace fs = std::filesystem;

void FuzzFail(const char *file, int line, const char *what) {
    fprintf(stderr, "%s:%d: loader promise broken: %s\n", file, line, what);
    abort();
}

static std::string scratch;
// Harnesses of one program share the scratch directory: the game's archive is
// put back whenever another harness wrote its own.
static bool gameArchiveInPlace, gameLoaded;

static void RemoveScratch(void) {
    std::error_code ignored;
    if (!scratch.empty()) fs::remove_all(scratch, ignored);
}

static std::string MakeScratch(void) {
    std::error_code error;
    fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "vantorel-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) {
        perror("vantorel fuzz: cannot make a scratch directory");
        abort();
    }
    return pattern;
}

const std::string &FuzzDirectory(void) {
    if (scratch.empty()) {
        // The path is set once and not changed again, so the character pointer handed to
        // HeadlessStart stays good until the program's statics are destroyed.
        scratch = MakeScratch();
        atexit(RemoveScratch);
        ResetArchive();
        HeadlessStart(scratch.c_str());
    }
    return scratch;
}

void FuzzWriteFile(const std::string &name, const uint8_t *data, size_t size) {
    std::string path = FuzzDirectory() + "/" + name;
    // The name may contain a folder, as in "TrackPacks/fuzz.pdb", but fopen creates none, so the
    // folder must exist already.
    FILE *file = fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(size == 0 || fwrite(data, 1, size, file) == size);
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
    FUZZ_CHECK(fclose(file) == 0);
}

void FuzzRemoveFile(const std::string &name) {
    std::error_code ignored;
    // A file that is not there is no error: Discover removes the progress file before any run has
    // written one.
    fs::remove(FuzzDirectory() + "/" + name, ignored);
}

std::vector<ArchiveEntry> ReadBuiltArchive(const std::string &directory) {
    std::vector<ArchiveEntry> entries;
    if (!ReadArchive(directory + "/index.bin", directory + "/data.bin", &entries)) {
        fprintf(stderr, "vantorel fuzz: no archive in %s\n", directory.c_str());
        abort();
    }
    return entries;
}

static void PutArchive(const std::vector<ArchiveEntry> &entries) {
    const std::string &dir = FuzzDirectory();
    std::string error = WriteArchive(entries, dir + "/index.bin", dir + "/data.bin");
    if (!error.empty()) {
        fprintf(stderr, "vantorel fuzz: %s\n", error.c_str());
        abort();
    }
    // This must follow the write, since offsets from an earlier index would not fit the new
    // data.bin.
    ResetArchive();
}

void FuzzWriteArchive(const std::vector<FuzzResource> &resources) {
    std::vector<ArchiveEntry> entries;
    for (const FuzzResource &r : resources)
        entries.push_back({r.type, r.id, std::vector<uint8_t>(r.data, r.data + r.size)});
    gameArchiveInPlace = false;
    PutArchive(entries);
}

// The menu expands its music at every visit, and a playing harness visits the
// menu at nearly every input; how long a looping tune lasts changes no path.
// Its header and its first second are kept.
enum { MENU_MUSIC_BYTES = 8 + 4000 };

static void PutGameArchive(void) {
    std::vector<ArchiveEntry> entries = ReadBuiltArchive(VANTOREL_BUILD_DIR);
    // Longer tunes are cut to 4008 bytes: the 8 header bytes and 4000 bytes of sound, which at two
    // samples a byte make 8000 samples. Shorter ones stay whole.
    for (ArchiveEntry &entry : entries)
        if (entry.type == "zik_" && entry.bytes.size() > MENU_MUSIC_BYTES) entry.bytes.resize(MENU_MUSIC_BYTES);
    PutArchive(entries);
}

// The test device's thread must be gone before the program's statics are.
static void StopSoundOutput(void) {
    CloseSndMgr();
    HeadlessAudioRemove();
}

void FuzzStartSound(void) {
    static bool started = false;
    if (started) return;
    started = true;
    // Exit handlers run in reverse order. Making the directory first registers its removal first,
    // so at exit the sound output stops before the directory goes.
    FuzzDirectory();
    HeadlessAudioInstall(1);
    InitSndMgr();
    atexit(StopSoundOutput);
}

void FuzzLoadGame(void) {
    // This check comes before the one on gameLoaded because the files may need putting back even
    // when the game is already in memory.
    if (!gameArchiveInPlace) {
        PutGameArchive();
        gameArchiveInPlace = true;
    }
    if (gameLoaded) return;
    gameLoaded = true;
    FuzzStartSound();
    NBLEVELS[0] = DEFAULT_PACK_LEVELS;
    InitResources();
    FrmMainInit();
}

void FuzzReleaseGame(void) {
    gameArchiveInPlace = false;
    if (!gameLoaded) return;
    gameLoaded = false;
    // The screens' picture and sound are released while the game is still loaded; the form and the
    // resources then close in the reverse order of FuzzLoadGame.
    FuzzResetGame();
    FrmMainClose();
    ReleaseResources();
}

void FuzzReleaseScreens(void) {
    // The channel stops before snd is freed, as a channel still playing it would read freed
    // memory. Both pointers are then cleared, so a second call finds nothing to free.
    StopSample(0);
    if (snd) Free(snd);
    snd = nullptr;
    if (TBmp) _BmpDelete(TBmp);
    TBmp = nullptr;
}

void FuzzResetGame(void) {
    FuzzReleaseScreens();
    SetVol(MAX_VOLUME);   // the mixer's start-up volume: no input inherits another's
    s = GameState{};
    Pause = 0;
    // Only the built-in pack's levels are put back. A dropped pack stays in the catalogue until
    // the caller runs ReleasePacks, as Discover does.
    Level[0] = maxLevel[0] = 0;
    NBLEVELS[0] = DEFAULT_PACK_LEVELS;
}

// Device point of the middle of a board cell.
static void TapCell(int column, int row) {
    int x = column * CELL_SIZE + CELL_SIZE / 2;
    int y = TOP_BAR_HEIGHT + row * CELL_SIZE + CELL_SIZE / 2;
    // Device points are one and a half times game points, rounded up, with y moved down by 24
    // more. A game point of x = 11, y = 10 becomes x = 34 / 2 = 17 and y = 79 / 2 = 39.
    HeadlessPenDown((3 * x + 1) / 2, (3 * y + 49) / 2);
    HeadlessPenUp((3 * x + 1) / 2, (3 * y + 49) / 2);
}

enum { EVENTS_PER_TAP = 4, KEY_P = 112 };

void FuzzCheckGameState(void) {
    // The counts are checked before the loops below use them as bounds for the arrays.
    FUZZ_CHECK(s.carCount >= 0 && s.carCount <= MAX_CARS);
    FUZZ_CHECK(s.depotCount >= 0 && s.depotCount <= MAX_DEPOTS);
    FUZZ_CHECK(s.crashCount >= 0 && s.crashCount <= MAX_CRASHES);
    for (int32_t i = 0; i < s.carCount; i++) {
        FUZZ_CHECK(s.carKind[i] >= 0 && s.carKind[i] < CAR_KINDS);
        FUZZ_CHECK(s.carDir[i] >= DirUp && s.carDir[i] <= DirLeft);
    }
    for (int32_t d = 0; d < s.depotCount; d++) FUZZ_CHECK(s.depotKind[d] >= 0 && s.depotKind[d] < CAR_KINDS);
    for (uint8_t tile : s.board) FUZZ_CHECK(TileHasMeaning(tile));
    // With no dropped pack NBPACKS is 1, so a restored record that still names pack 1 fails here.
    FUZZ_CHECK(s.pack >= 0 && s.pack < NBPACKS);
    FUZZ_CHECK(GetVol() >= 0 && GetVol() <= MAX_VOLUME);
}

void FuzzRunEvents(int count, const uint8_t *taps, size_t tapCount) {
    size_t next = 0;
    for (int i = 0; i < count; i++) {
        // A run of 240 events uses at most 60 bytes. When the bytes run out, the remaining events
        // go on without taps, and a null pointer is fine with a tapCount of 0.
        if (i % EVENTS_PER_TAP == 0 && next < tapCount) {
            uint8_t tap = taps[next++];
            // Most bytes tap a cell; a few press a key, which pauses play.
            if (tap >= 250)
                HeadlessKeyDown(KEY_P);
            else
                TapCell(tap % BOARD_COLUMNS, (tap / BOARD_COLUMNS) % BOARD_ROWS);
        }
        EventRecord event = {};
        // The wait is chosen anew each round, because the last event may have changed the state or
        // paused play.
        EvtGetEvent(&event, s.state == Playing && Pause == 0 ? 0 : 3);
        if (event.kind == EventKeyDown) FrmMainPause();
        FrmMainEvent(&event);
        // Checking after each event makes a failure stop at the event that broke the state, not at
        // the end of the run.
        FuzzCheckGameState();
        if (event.kind == EventAppStop) break;
    }
    // An early stop can leave pen or key events queued; dropping them keeps them out of the next
    // input's run.
    HeadlessClearEvents();
}

// ---- kept inputs -------------------------------------------------------------------------

static bool HexByte(const std::string &token, uint8_t *value) {
    // The casts matter: the character tests are undefined for negative values, which a plain char
    // above 127 may be.
    if (token.size() != 2 || !isxdigit(uint8_t(token[0])) || !isxdigit(uint8_t(token[1]))) return false;
    *value = uint8_t(std::stoul(token, nullptr, 16));
    return true;
}

// One token: "text", XX, or XX*N.
static bool AddToken(const std::string &token, std::vector<uint8_t> &bytes) {
    // The size test keeps a lone quote from counting as both the opening and the closing one. An
    // empty pair of quotes is valid and adds nothing.
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') {
        bytes.insert(bytes.end(), token.begin() + 1, token.end() - 1);
        return true;
    }
    size_t star = token.find('*');
    uint8_t value;
    // Without a star, substr takes the whole token. For "00*300" it takes "00", and the count
    // comes from "300".
    if (!HexByte(token.substr(0, star), &value)) return false;
    size_t repeat = 1;
    if (star != std::string::npos) {
        std::string count = token.substr(star + 1);
        // Only digits pass, because stoul itself would accept a sign, leading blanks or trailing
        // letters.
        if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) return false;
        repeat = std::stoul(count);
    }
    bytes.insert(bytes.end(), repeat, value);
    return true;
}

static void ParseLine(const std::string &line, CorpusCase &result) {
    size_t at = 0;
    while (at < line.size() && result.error.empty()) {
        char c = line[at];
        if (isspace(uint8_t(c))) {
            at++;
        } else if (c == '#') {
            size_t expect = line.find("expect:", at);
            if (expect != std::string::npos) {
                // The 7 skips the word "expect:" itself, so "# expect: no pack" yields "no pack".
                // If several lines name a summary, the last one wins.
                size_t from = line.find_first_not_of(' ', expect + 7);
                result.expect = from == std::string::npos ? "" : line.substr(from);
            }
            return;
        } else {
            // Quoted text runs to the next quote, so it may hold blanks and #. Any other token
            // also ends at a #, so a comment can follow a byte directly.
            size_t end = c == '"' ? line.find('"', at + 1) : line.find_first_of(" \t#", at);
            if (c == '"' && end == std::string::npos) {
                result.error = "unterminated text in: " + line;
                return;
            }
            // For quoted text the end moves past the closing quote, since AddToken expects both
            // quotes in the token. With "GIF" at position 0 the closing quote is at 4, so end
            // becomes 5.
            end = c == '"' ? end + 1 : (end == std::string::npos ? line.size() : end);
            std::string token = line.substr(at, end - at);
            if (!AddToken(token, result.bytes)) result.error = "not a byte: " + token;
            at = end;
        }
    }
}

CorpusCase ParseCorpusText(const std::string &text) {
    CorpusCase result;
    size_t start = 0;
    // The bound includes text.size(), so empty text and a final newline each give one harmless
    // empty line. After the last line start is size + 1, which ends the loop.
    while (start <= text.size() && result.error.empty()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ParseLine(text.substr(start, end - start), result);
        start = end + 1;
    }
    return result;
}

const std::vector<FuzzTarget> &FuzzTargets(void) {
    struct Harness {
        const char *name;
        FuzzHarness harness;
        size_t largestInput;
    };
    static const Harness Harnesses[] = {
        {"gif", FuzzGif, 0},
        {"gif_small", FuzzGifSmall, 0},
        {"prc", FuzzPrc, 0},
        {"pack", FuzzPack, 0},
        {"pack_levels", FuzzPackLevels, 0},
        {"archive", FuzzArchive, 0},
        {"archive_index", FuzzArchiveIndex, 0},
        {"prefs", FuzzPrefs, 0},
        {"prefs_restore", FuzzPrefsRestore, 0},
        {"progress", FuzzProgress, 0},
        {"sound", FuzzSound, 0},
        {"sound_short", FuzzSoundShort, SHORT_SOUND_BYTES},
        {"font", FuzzFont, 0},
        {"font_glyphs", FuzzFontGlyphs, SMALL_FONT_BYTES},
    };
    static const std::vector<FuzzTarget> targets = [] {
        std::vector<FuzzTarget> all;
        for (const Harness &h : Harnesses) {
            std::string name = h.name;
            // The inputs folder is the name up to its first underscore: "gif_small" gives "gif",
            // and "gif" stays whole. A target that is not a variant therefore needs a name without
            // an underscore, or CorpusSeeds skips it.
            all.push_back({name, h.harness, name.substr(0, name.find('_')), h.largestInput});
        }
        return all;
    }();
    return targets;
}

const FuzzTarget *FindFuzzTarget(const std::string &name) {
    // The list is built once and not changed afterwards, so the returned pointer stays valid while
    // the program runs.
    for (const FuzzTarget &target : FuzzTargets())
        if (target.name == name) return &target;
    return nullptr;
}
