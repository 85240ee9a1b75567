// Where the program's own files are read from. A self-contained folder holds
// the archive beside the executable; a build for the system layout finds it in
// the system's data folder when nothing lies beside the executable.
#include <string.h>
#include <unistd.h>

#include "platform/SDLinterface.h"

#ifndef VANTOREL_SYSTEM_DATA_DIR
#define VANTOREL_SYSTEM_DATA_DIR ""
#endif

const char SystemDataDirectory[] = VANTOREL_SYSTEM_DATA_DIR;
char ArchiveDirectory[256];
static int systemWide;

int JoinPath(char *path, size_t size, const char *directory, const char *name) {
    int length = snprintf(path, size, "%s%s", directory, name);
    return length >= 0 && size_t(length) < size;
}

static int HoldsArchive(const char *directory) {
    char path[sizeof ArchiveDirectory + sizeof "index.bin"];
    return JoinPath(path, sizeof path, directory, "index.bin") && access(path, F_OK) == 0;
}

void FindArchiveDirectory(const char *systemDirectory) {
    systemWide = systemDirectory[0] != 0 && strlen(systemDirectory) < sizeof ArchiveDirectory &&
                 !HoldsArchive(LocalDirectory);
    strcpy(ArchiveDirectory, systemWide ? systemDirectory : LocalDirectory);
}

int InstalledSystemWide(void) { return systemWide; }

int ArchivePath(char *path, size_t size, const char *name) {
    return JoinPath(path, size, ArchiveDirectory, name);
}
