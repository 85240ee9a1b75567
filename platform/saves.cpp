// Where the game's saves go: beside the program in a self-contained folder that
// can be written, else in the player's data folder; the folders track packs are
// looked for in; the lock that keeps a second running copy out of the saves.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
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

// Same folder whatever path leads there.
static int SameFolder(const char *a, const char *b) {
    struct stat first, second;
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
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

int32_t LockHolder;
void (*ShowRunningCopy)(int32_t holder);

// The holder's id, as "1234\n"; 0 when the file holds none.
static int32_t ReadHolder(int file) {
    char text[16] = {0};
    ssize_t length = pread(file, text, sizeof text - 1, 0);
    if (length <= 0) return 0;
    long pid = strtol(text, 0, 10);
    return pid > 0 && pid <= INT32_MAX ? int32_t(pid) : 0;
}

// Without the id a second copy cannot show this one's window, nothing worse.
static void WriteHolder(int file) {
    char text[16];
    int length = snprintf(text, sizeof text, "%ld\n", long(getpid()));
    if (ftruncate(file, 0) == 0) (void)!pwrite(file, text, size_t(length), 0);
}

int LockSaveDirectory(void) {
    if (lockFile >= 0) close(lockFile);
    lockFile = -1;
    LockHolder = 0;
    char path[sizeof SaveDirectory + sizeof LOCK_FILE];
    if (!SavesWritable) return LOCK_TAKEN;
    if (!SavePath(path, sizeof path, LOCK_FILE)) {
        errno = ENAMETOOLONG;
        return LOCK_FAILED;
    }
    // The kernel lets go of the lock when its holder ends, however it ends.
    // Read-only where it cannot be written, so another player's lock file in a
    // shared folder locks too.
    lockFile = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const int writable = lockFile >= 0;
    if (!writable && errno == EACCES) lockFile = open(path, O_RDONLY | O_CLOEXEC);
    if (lockFile < 0) return LOCK_FAILED;
    if (flock(lockFile, LOCK_EX | LOCK_NB) == 0) {
        if (writable) WriteHolder(lockFile);
        return LOCK_TAKEN;
    }
    int error = errno;
    if (error == EWOULDBLOCK) LockHolder = ReadHolder(lockFile);
    close(lockFile);
    lockFile = -1;
    errno = error;
    return error == EWOULDBLOCK ? LOCK_HELD : LOCK_FAILED;
}

// ---- the move to the data folder ------------------------------------------------
enum { LARGEST_SAVE = 4096 };   // the saves are a few hundred bytes; anything larger is not one

// Copies from/name to to/name when to lacks it; 1 when copied.
static int CopyIfLacking(const char *from, const char *to, const char *name) {
    char source[sizeof LocalDirectory + 300], target[sizeof DataDirectory + 300];
    if (!JoinPath(source, sizeof source, from, name) || !JoinPath(target, sizeof target, to, name))
        return 0;
    if (access(target, F_OK) == 0) return 0;
    FILE *file = fopen(source, "rb");
    if (!file) return 0;
    char bytes[LARGEST_SAVE + 1];
    size_t size = fread(bytes, 1, sizeof bytes, file);
    int whole = !ferror(file) && size <= LARGEST_SAVE;
    fclose(file);
    return whole && StoreSave(target, bytes, size);
}

static int IsProgressFile(const char *name) {
    size_t length = strlen(name);
    return length > 4 && strcmp(name + length - 4, ".sav") == 0;
}

// The progress kept beside the program's packs, when it is now kept in the data folder.
static int CopyPackProgress(void) {
    char packs[sizeof LocalDirectory + sizeof PACK_FOLDER + 1];
    if (snprintf(packs, sizeof packs, "%s%s/", LocalDirectory, PACK_FOLDER) >= int(sizeof packs))
        return 0;
    if (ProgressBesidePacks(packs)) return 0;
    DIR *folder = opendir(packs);
    if (!folder) return 0;
    int copied = 0;
    while (dirent *entry = readdir(folder))
        if (entry->d_name[0] != '.' && IsProgressFile(entry->d_name))
            copied += CopyIfLacking(packs, DataDirectory, entry->d_name);
    closedir(folder);
    return copied;
}

// A self-contained folder that can no longer be written keeps its saves, but the
// game now saves in the data folder: what the data folder lacks is copied there
// first, so the player's progress goes on from where it was. Nothing is
// overwritten and the originals stay.
static void MoveSavesToDataFolder(void) {
    if (!SavesWritable || InstalledSystemWide() || !LocalDirectory[0] ||
        strcmp(SaveDirectory, DataDirectory) != 0 || SameFolder(LocalDirectory, DataDirectory))
        return;
    static const char *const saves[] = {"pref0.prf", "pref1.prf", "ZRHISCORES.BIN"};
    int copied = 0;
    for (const char *name : saves) copied += CopyIfLacking(LocalDirectory, DataDirectory, name);
    copied += CopyPackProgress();
    if (copied)
        SayLine("the program's folder %s cannot be written: its saves are copied to %s and "
                "kept there from now on",
                LocalDirectory, DataDirectory);
}

void OpenSaveDirectory(const char *dataDirectory) {
    ChooseSaveDirectory(dataDirectory);
    int lock = LockSaveDirectory();
    if (lock == LOCK_HELD && ShowRunningCopy) ShowRunningCopy(LockHolder);
    if (lock == LOCK_HELD)
        FatalError("the game is already running: its saves in %s are in use; go to its window, or end "
                   "it first",
                   SaveDirectory);
    if (lock == LOCK_FAILED)
        FatalError("the saves in %s cannot be locked (%s%s: %s): another copy of the game may be "
                   "using them; end it, or let this folder be written",
                   SaveDirectory, SaveDirectory, LOCK_FILE, strerror(errno));
    if (SavesWritable) {
        // The lock is held: no other copy is writing temporaries here.
        char packs[sizeof SaveDirectory + sizeof PACK_FOLDER + 1];
        FileRemoveLeftovers(SaveDirectory);
        snprintf(packs, sizeof packs, "%s%s/", SaveDirectory, PACK_FOLDER);
        FileRemoveLeftovers(packs);
        MoveSavesToDataFolder();
        return;
    }
    const char *data = DataDirectory[0] ? DataDirectory : "(no HOME or XDG_DATA_HOME)";
    if (InstalledSystemWide())
        SayLine("the data folder %s cannot be written: progress will not be saved until it can be",
                data);
    else
        SayLine("neither the program's folder %s nor the data folder %s can be written: "
                "progress will not be saved until one can be",
                LocalDirectory[0] ? LocalDirectory : ".", data);
}

int StoreSave(const char *path, const void *data, size_t size) {
    if (FileWriteAtomic(path, data, size)) return 1;
    SayLine("could not save %s: %s; free some space or let the folder be written, and the next save "
            "tries again",
            path, strerror(errno));
    SavesLost++;
    return 0;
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

