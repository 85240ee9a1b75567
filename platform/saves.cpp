// Where the game's saves go: beside the program in a self-contained folder that
// can be written, else in the player's data folder; the folders track packs are
// looked for in; the lock that keeps a second running copy out of the saves.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/SDLinterface.h"

char DataDirectory[256];
char SaveDirectory[256];
int SavesWritable;
int32_t SavesLost;
static int lockFile = -1;

static const char PACK_FOLDER[] = "TrackPacks";
static const char LOCK_FILE[] = "vantorel.lock";

// An empty directory is the current one, as a bare file name is.
static int Writable(const char *directory) {
    return access(directory[0] ? directory : ".", W_OK | X_OK) == 0;
}

static int IsDirectory(const char *path) {
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates the directory (separator included) and its missing parents, private
// to the player as data folders are.
static int MakeDirectories(const char *directory) {
    char path[sizeof DataDirectory];
    if (!JoinPath(path, sizeof path, directory, "")) return 0;
    for (char *at = path + 1; *at; at++) {
        if (*at != '/') continue;
        *at = 0;
        if (mkdir(path, 0700) != 0 && !IsDirectory(path)) return 0;
        *at = '/';
    }
    return 1;
}

// "$XDG_DATA_HOME/vantorel/", or "$HOME/.local/share/vantorel/" when that is
// not set; a relative XDG_DATA_HOME is not to be used. Empty without either.
const char *UserDataDirectory(void) {
    static char directory[sizeof DataDirectory];
    const char *xdg = getenv("XDG_DATA_HOME");
    const char *home = getenv("HOME");
    int fits = 0;
    if (xdg && xdg[0] == '/')
        fits = snprintf(directory, sizeof directory, "%s/vantorel/", xdg) < int(sizeof directory);
    else if (home && home[0] == '/')
        fits = snprintf(directory, sizeof directory, "%s/.local/share/vantorel/", home) <
               int(sizeof directory);
    if (!fits) directory[0] = 0;
    return directory;
}

int MakeDataDirectory(void) {
    return DataDirectory[0] && MakeDirectories(DataDirectory) && Writable(DataDirectory);
}

static void UseSaveDirectory(const char *directory, int writable) {
    strcpy(SaveDirectory, directory);
    SavesWritable = writable;
}

// An empty directory would be the current folder, which is never one of saves.
static int HoldsSaves(const char *directory) {
    char path[sizeof SaveDirectory + 16];
    return directory[0] && JoinPath(path, sizeof path, directory, "pref0.prf") &&
           access(path, F_OK) == 0;
}

void ChooseSaveDirectory(const char *dataDirectory) {
    DataDirectory[0] = 0;
    if (strlen(dataDirectory) < sizeof DataDirectory) strcpy(DataDirectory, dataDirectory);
    SavesLost = 0;
    int selfContained = !InstalledSystemWide();
    if (selfContained && Writable(LocalDirectory)) return UseSaveDirectory(LocalDirectory, 1);
    if (MakeDataDirectory()) {
        UseSaveDirectory(DataDirectory, 1);
        char packs[sizeof DataDirectory + sizeof PACK_FOLDER];
        if (JoinPath(packs, sizeof packs, DataDirectory, PACK_FOLDER)) mkdir(packs, 0755);
        return;
    }
    // Nothing can be written: the saves are still read from the first place
    // that holds them; without a data folder, from the program's.
    int fromProgram = !DataDirectory[0] || (selfContained && (HoldsSaves(LocalDirectory) ||
                                                              !HoldsSaves(DataDirectory)));
    UseSaveDirectory(fromProgram ? LocalDirectory : DataDirectory, 0);
}

int SavePath(char *path, size_t size, const char *name) {
    return JoinPath(path, size, SaveDirectory, name);
}

int LockSaveDirectory(void) {
    if (lockFile >= 0) close(lockFile);
    lockFile = -1;
    char path[sizeof SaveDirectory + sizeof LOCK_FILE];
    if (!SavesWritable || !SavePath(path, sizeof path, LOCK_FILE)) return 1;
    // The kernel lets go of the lock when its holder ends, however it ends.
    // Read-only, so another player's lock file in a shared folder locks too.
    lockFile = open(path, O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (lockFile < 0 || flock(lockFile, LOCK_EX | LOCK_NB) == 0) return 1;
    int held = errno == EWOULDBLOCK;
    close(lockFile);
    lockFile = -1;
    return !held;
}

void OpenSaveDirectory(const char *dataDirectory) {
    ChooseSaveDirectory(dataDirectory);
    if (!LockSaveDirectory())
        FatalError("the game is already running: its saves in %s are in use", SaveDirectory);
    if (SavesWritable) {
        char packs[sizeof SaveDirectory + sizeof PACK_FOLDER + 1];
        FileRemoveLeftovers(SaveDirectory);
        snprintf(packs, sizeof packs, "%s%s/", SaveDirectory, PACK_FOLDER);
        FileRemoveLeftovers(packs);
        return;
    }
    const char *data = DataDirectory[0] ? DataDirectory : "(no HOME or XDG_DATA_HOME)";
    if (InstalledSystemWide())
        SayLine("the data folder %s cannot be written: progress will not be saved", data);
    else
        SayLine("neither the program's folder %s nor the data folder %s can be written: "
                "progress will not be saved",
                LocalDirectory[0] ? LocalDirectory : ".", data);
}

int StoreSave(const char *path, const void *data, size_t size) {
    if (FileWriteAtomic(path, data, size)) return 1;
    SayLine("could not save %s: %s", path, strerror(errno));
    SavesLost++;
    return 0;
}

// Same folder whatever path leads there.
static int SameFolder(const char *a, const char *b) {
    struct stat first, second;
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

int ListPackFolders(char folders[PACK_FOLDERS][PACK_FOLDER_SIZE]) {
    const char *const owners[PACK_FOLDERS] = {LocalDirectory, ArchiveDirectory, DataDirectory};
    int count = 0;
    for (const char *owner : owners) {
        char *folder = folders[count];
        if (owner == DataDirectory && !DataDirectory[0]) continue;
        if (!JoinPath(folder, PACK_FOLDER_SIZE, owner, PACK_FOLDER)) continue;
        if (!IsDirectory(folder)) continue;
        int again = 0;
        for (int i = 0; i < count; i++) again |= SameFolder(folders[i], folder);
        if (!again) count++;
    }
    return count;
}

int ProgressBesidePacks(const char *folder) {
    if (!DataDirectory[0]) return 1;
    if (!Writable(folder)) {
        // Where nothing can be written, progress is read with the saves: beside
        // the program's packs when the saves are read beside the program.
        return !SavesWritable && !InstalledSystemWide() &&
               strcmp(SaveDirectory, LocalDirectory) == 0;
    }
    if (!InstalledSystemWide()) return 1;
    // Installed for the whole system, the game writes only in the player's folder.
    char own[sizeof DataDirectory + sizeof PACK_FOLDER];
    return JoinPath(own, sizeof own, DataDirectory, PACK_FOLDER) && SameFolder(own, folder);
}

