// Start-up steps shared by the backends: the program's directories and the strips.
#include <string.h>

#include "gif/giflib.h"
#include "platform/SDLinterface.h"
#include "platform/device.h"
#include "platform/video.h"
#include "platform/wince/wince.h"
#include "resources/archive.h"

// The order matters: FindArchiveDirectory looks for the archive in LocalDirectory, and its result
// decides both whether the pack folder is made here and where ChooseSaveDirectory looks.
void SetProgramDirectories(const char *executablePath) {
    LocalDirectory[0] = 0;
    // A path without a slash leaves LocalDirectory empty, which stands for the current folder.
    const char *slash = strrchr(executablePath, '/');
    if (slash) {
        size_t length = size_t(slash - executablePath) + 1;
        // The length counts the slash, and the sizeof counts the terminating zero, so a directory
        // that passes still has room for the pack folder's name.
        if (length + sizeof "TrackPacks" > sizeof LocalDirectory)
            FatalError("the program's directory is too long: %s; move the game to a shorter path",
                       executablePath);
        memcpy(LocalDirectory, executablePath, length);
        LocalDirectory[length] = 0;
    }
    char packs[sizeof LocalDirectory + sizeof "TrackPacks"];
    snprintf(packs, sizeof packs, "%sTrackPacks", LocalDirectory);
    MultiByteToWideChar(CP_ACP, 0, packs, -1, PackDirectory, 256);
    FindArchiveDirectory(SystemDataDirectory);
    // Installed for the whole system, the program's folder is not the player's.
    if (!InstalledSystemWide()) CreateDirectoryW(PackDirectory, 0);
    // With no data folder named, the saves are looked for beside the program; OpenSaveDirectory
    // chooses again with the folder it is given.
    ChooseSaveDirectory("");
}

// A picture wider or taller than its strip is cut to it, row by row. 0 when
// the archive lacks it.
static int PaintStrip(uint16_t id, int32_t firstRow, int32_t rows) {
    BitmapRecord *picture = BmpCreateFromGifRsc(RscType("back"), id);
    if (!picture) return 0;
    int32_t width = picture->width < DEVICE_WIDTH ? int32_t(picture->width) : int32_t(DEVICE_WIDTH);
    int32_t height = picture->height < rows ? picture->height : rows;
    const uint16_t *from = _BmpGetBits(picture);
    // The source steps by the picture's full width even when the copy is cut, or each row would
    // start further off.
    for (int32_t row = 0; row < height; row++)
        memcpy(rVIDEO_BASE + (firstRow + row) * DEVICE_WIDTH, from + row * picture->width,
               size_t(width) * 2);
    _BmpDelete(picture);
    return 1;
}

// The picture last asked for in the bottom strip, so asking again for the same one costs nothing.
static uint16_t shownBottomStrip;

void PaintStrips(void) {
    shownBottomStrip = StripInPlay;
    int painted = PaintStrip(StripInPlay, BOTTOM_STRIP_ROW, DEVICE_HEIGHT - BOTTOM_STRIP_ROW);
    // Joined with |= so that the top strip is painted whatever became of the bottom one; one
    // update then shows both.
    painted |= PaintStrip(3, 0, TOP_STRIP_ROWS);
    if (painted) DeviceUpdateRect(0, 0, DEVICE_WIDTH, DEVICE_HEIGHT);
}

void ShowBottomStrip(uint16_t pictureId) {
    // Without video memory the id is not noted, so the same request paints once the memory is
    // there.
    if (pictureId == shownBottomStrip || !rVIDEO_BASE) return;
    shownBottomStrip = pictureId;
    if (PaintStrip(pictureId, BOTTOM_STRIP_ROW, DEVICE_HEIGHT - BOTTOM_STRIP_ROW))
        DeviceUpdateRect(0, BOTTOM_STRIP_ROW, DEVICE_WIDTH, DEVICE_HEIGHT - BOTTOM_STRIP_ROW);
}
