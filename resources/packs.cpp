// Track packs: discovery in the TrackPacks folders, the pack and level
// catalogue, each pack's progress file, and their release at stop.
#include <string.h>
#include <strings.h>

#include "platform/SDLinterface.h"
#include "platform/wince/wince.h"
#include "resources/prc/prc.h"
#include "resources/resources.h"

enum {
    PROGRESS_FILE_SIZE = 44,   // maxLevel 2, Level 2, ten score words of 4
    PROGRESS_SCORES = 4,       // offset of the score words
};

static const uint32_t NAME_TYPE = RscType("name");
static const uint32_t LEVEL_TYPE = RscType("lvl_");

int32_t NBPACKS = 1;
const char *PackName[MAX_PACKS] = {"default"};
int32_t NBLEVELS[MAX_PACKS];
PrcDatabase *PackDb[MAX_PACKS];
char *SaveFile[MAX_PACKS];
LockedResource Lvl_[MAX_PACKS][MAX_LEVELS];
uint16_t maxLevel[MAX_PACKS];
uint16_t Level[MAX_PACKS];
uint8_t LevelPulledBack[MAX_PACKS];
uint32_t ScoreTable[MAX_PACKS * SCORE_SLOTS];
int32_t PackCheckSum;

char *WToChar(char *dst, const uint16_t *src) {
    size_t i = 0;
    for (; src[i]; i++) dst[i] = char(uint8_t(src[i]));
    dst[i] = 0;
    return dst;
}

int prcLockOneRsc(PrcDatabase *database, LockedResource *pair, uint16_t id, uint32_t type) {
    PrcEntry *entry = prcgetresource(database, type, id);
    pair->handle = entry;
    if (!entry) return 0;
    pair->data = static_cast<uint8_t *>(entry->data);
    return 1;
}

void prcdestroyresource(PrcEntry *entry) {
    if (!entry) return;
    if (entry->data) Free(entry->data);
    Free(entry);
}

void prcUnlockRsc(LockedResource *pairs, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
        if (pairs[i].handle) prcdestroyresource(static_cast<PrcEntry *>(pairs[i].handle));
    }
}

// Appends the zero-terminated units of src at dst[at]; 0 when the path limit
// would be passed.
static int AppendUnits(WCHAR *dst, size_t *at, const WCHAR *src) {
    for (size_t i = 0; src[i]; i++) {
        if (*at + 1 >= MAX_PATH) return 0;
        dst[(*at)++] = src[i];
    }
    dst[*at] = 0;
    return 1;
}

// The folder, a separator, then name.
static int PackPath(WCHAR *path, const WCHAR *folder, const WCHAR *name) {
    static const WCHAR separator[] = {'/', 0};
    size_t at = 0;
    path[0] = 0;
    return AppendUnits(path, &at, folder) && AppendUnits(path, &at, separator) &&
           AppendUnits(path, &at, name);
}

// The name is used in place as text, so it must end in a zero byte within its
// content; one without gets a block one byte longer that does.
static int TerminateName(PrcEntry *name) {
    if (name->size > 0 && memchr(name->data, 0, name->size)) return 1;
    char *text = static_cast<char *>(Malloc(size_t(name->size) + 1));
    if (!text) return 0;
    if (name->size) memcpy(text, name->data, name->size);
    text[name->size] = 0;
    if (name->data) Free(name->data);
    name->data = text;
    return 1;
}

// The run of whole levels with ids 0, 1, 2, ...: a missing id or a description
// shorter than a level ends it, and a catalogue row holds at most MAX_LEVELS.
static int32_t LockLevels(PrcDatabase *database, LockedResource *row) {
    int32_t count = 0;
    while (count < MAX_LEVELS && prcLockOneRsc(database, &row[count], uint16_t(count), LEVEL_TYPE)) {
        if (static_cast<PrcEntry *>(row[count].handle)->size < LEVEL_DATA_SIZE) {
            row[count].handle = 0;
            row[count].data = 0;
            break;
        }
        count++;
    }
    return count;
}

static uint16_t GetLE16(const uint8_t *bytes) { return uint16_t(bytes[0] | (bytes[1] << 8)); }

static uint32_t GetLE32(const uint8_t *bytes) {
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) |
           (uint32_t(bytes[3]) << 24);
}

static void PutLE(uint8_t *bytes, uint32_t value, int count) {
    for (int i = 0; i < count; i++) bytes[i] = uint8_t(value >> (8 * i));
}

static const char *FileName(const char *path) {
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// The pack file's path with "sav" for its last three characters: beside the
// pack when its folder may hold progress, else of the same name in the data
// folder.
static char *ProgressPath(const char *packPath, int besidePack) {
    const char *directory = besidePack ? "" : DataDirectory;
    const char *name = besidePack ? packPath : FileName(packPath);
    size_t length = strlen(directory) + strlen(name);
    char *path = static_cast<char *>(Malloc(length + 1));
    if (!path) return 0;
    snprintf(path, length + 1, "%s%s", directory, name);
    memcpy(path + length - 3, "sav", 4);
    return path;
}

// What a short file does not hold keeps the values already set.
static void ReadProgress(int32_t pack) {
    FILE *file = fopen(SaveFile[pack], "rb");
    if (!file) return;
    uint8_t bytes[PROGRESS_FILE_SIZE];
    size_t got = fread(bytes, 1, sizeof bytes, file);
    fclose(file);
    if (got >= 2) maxLevel[pack] = GetLE16(bytes);
    if (got >= 4) Level[pack] = GetLE16(bytes + 2);
    for (int i = 0; i < SCORE_SLOTS && got >= size_t(PROGRESS_SCORES + 4 * (i + 1)); i++) {
        ScoreTable[pack * SCORE_SLOTS + i] = GetLE32(bytes + PROGRESS_SCORES + 4 * i);
    }
}

// Progress beyond the pack's levels (the pack was changed, or the file was) is
// pulled back to its last level, and that is recorded: a saved game cannot go
// on with a level it was not playing.
static void ClampProgress(int32_t pack) {
    uint16_t last = uint16_t(NBLEVELS[pack] > 0 ? NBLEVELS[pack] - 1 : 0);
    if (maxLevel[pack] > last) maxLevel[pack] = last;
    LevelPulledBack[pack] = Level[pack] > maxLevel[pack];
    if (LevelPulledBack[pack]) Level[pack] = maxLevel[pack];
}

// The files the packs were taken from, to pass over a name found again.
static char PackFile[MAX_PACKS][MAX_PATH];

// Pack files whose names differ only in case can share one progress file
// ("x.PDB" and "x.pdb" both keep x.sav, and any two do where case is ignored),
// and a name found again in a later folder is the same pack again: the first
// one taken keeps the name.
static int PassedOver(const char *path) {
    for (int32_t pack = 1; pack < NBPACKS; pack++) {
        if (strcasecmp(FileName(PackFile[pack]), FileName(path)) != 0) continue;
        SayLine("track pack %s is passed over: %s has the same name; rename one to play both", path,
                PackFile[pack]);
        return 1;
    }
    return 0;
}

// The pack file opened, with its name ended as text; null when it is no pack.
static PrcDatabase *OpenPack(const char *path, const char **name) {
    PrcDatabase *database = prcopen(path, 0);
    if (!database) return 0;
    PrcEntry *entry = prcgetresource(database, NAME_TYPE, 0);
    if (!entry || !TerminateName(entry)) {
        prcclose(database);
        return 0;
    }
    *name = static_cast<const char *>(entry->data);
    return database;
}

int32_t PackLevelCount(const char *path) {
    const char *name;
    PrcDatabase *database = OpenPack(path, &name);
    if (!database) return 0;
    LockedResource row[MAX_LEVELS];
    int32_t count = LockLevels(database, row);
    prcclose(database);   // frees the levels with it
    return count;
}

static void AddPack(const char *path, int progressBeside) {
    if (PassedOver(path)) return;
    const char *name;
    PrcDatabase *database = OpenPack(path, &name);
    if (!database) return;
    int32_t pack = NBPACKS;
    PackName[pack] = name;
    PackDb[pack] = database;
    NBLEVELS[pack] = LockLevels(database, Lvl_[pack]);
    memset(&ScoreTable[pack * SCORE_SLOTS], 0, SCORE_SLOTS * sizeof ScoreTable[0]);
    maxLevel[pack] = 0;
    strcpy(PackFile[pack], path);
    SaveFile[pack] = ProgressPath(path, progressBeside);
    if (SaveFile[pack]) ReadProgress(pack);
    ClampProgress(pack);
    NBPACKS = pack + 1;
}

// The folder's pack files in name order.
static void FindPacksIn(const char *folder) {
    static const WCHAR pattern[] = {'*', '.', 'p', 'd', 'b', 0};
    WCHAR wideFolder[MAX_PATH], path[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, folder, -1, wideFolder, MAX_PATH)) return;
    if (!PackPath(path, wideFolder, pattern)) return;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    int beside = ProgressBesidePacks(folder);
    if (!beside) MakeDataDirectory();
    for (int more = 1; more && NBPACKS < MAX_PACKS; more = FindNextFileW(search, &found)) {
        char narrow[MAX_PATH];
        if (PackPath(path, wideFolder, found.cFileName)) AddPack(WToChar(narrow, path), beside);
    }
    FindClose(search);
}

static void FindPacks(void) {
    char folders[PACK_FOLDERS][PACK_FOLDER_SIZE];
    int count = ListPackFolders(folders);
    for (int i = 0; i < count; i++) FindPacksIn(folders[i]);
}

// Names and order of the track packs: each pack adds its number and its name's
// bytes weighted by their position. The name's part is weighted by the pack
// number too, so that two packs trading places change the sum, as a saved game
// refers to its pack by number. 32-bit, wrapping.
static int32_t PackListChecksum(void) {
    uint32_t sum = 0;
    for (int32_t p = 1; p < NBPACKS; p++) {
        const uint8_t *name = reinterpret_cast<const uint8_t *>(PackName[p]);
        uint32_t nameSum = 0;
        for (uint32_t j = 0; name[j]; j++) nameSum += (j + 1) * name[j];
        sum += uint32_t(p) + uint32_t(p) * nameSum;
    }
    return int32_t(sum);
}

int SearchDBPACKS(void) {
    FindPacks();
    PackCheckSum = PackListChecksum();
    return NBPACKS - 1;
}

void SavePackProgress(int32_t pack) {
    if (pack < 1 || pack >= NBPACKS || !SaveFile[pack]) return;
    uint8_t bytes[PROGRESS_FILE_SIZE];
    PutLE(bytes, maxLevel[pack], 2);
    PutLE(bytes + 2, Level[pack], 2);
    for (int i = 0; i < SCORE_SLOTS; i++) {
        PutLE(bytes + PROGRESS_SCORES + 4 * i, ScoreTable[pack * SCORE_SLOTS + i], 4);
    }
    StoreSave(SaveFile[pack], bytes, sizeof bytes);
}

// Closing a database frees its name and levels: the catalogue row is emptied
// with it, so nothing points into freed blocks.
static void ForgetPack(int32_t pack) {
    PackName[pack] = 0;
    PackFile[pack][0] = 0;
    PackDb[pack] = 0;
    NBLEVELS[pack] = 0;
    memset(Lvl_[pack], 0, sizeof Lvl_[pack]);
    maxLevel[pack] = 0;
    Level[pack] = 0;
    LevelPulledBack[pack] = 0;
    memset(&ScoreTable[pack * SCORE_SLOTS], 0, SCORE_SLOTS * sizeof ScoreTable[0]);
}

void ReleasePacks(void) {
    for (int32_t pack = NBPACKS - 1; pack >= 1; pack--) {
        if (SaveFile[pack]) {
            SavePackProgress(pack);
            Free(SaveFile[pack]);
            SaveFile[pack] = 0;
        }
        prcclose(PackDb[pack]);
        ForgetPack(pack);
    }
    NBPACKS = 1;
}
