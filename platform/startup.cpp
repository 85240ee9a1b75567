// Start-up steps shared by the backends: the program's directories.
#include <string.h>

#include "platform/SDLinterface.h"
#include "platform/device.h"
#include "platform/wince/wince.h"

void SetProgramDirectories(const char *executablePath) {
    LocalDirectory[0] = 0;
    const char *slash = strrchr(executablePath, '/');
    if (slash) {
        size_t length = size_t(slash - executablePath) + 1;
        if (length + sizeof "TrackPacks" > sizeof LocalDirectory)
            FatalError("the program's directory is too long: %s", executablePath);
        memcpy(LocalDirectory, executablePath, length);
        LocalDirectory[length] = 0;
    }
    char packs[sizeof LocalDirectory];
    snprintf(packs, sizeof packs, "%sTrackPacks", LocalDirectory);
    MultiByteToWideChar(CP_ACP, 0, packs, -1, PackDirectory, 255);
    CreateDirectoryW(PackDirectory, 0);
}
