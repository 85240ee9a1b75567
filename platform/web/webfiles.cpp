// The page's files end with the game's instance: each file the game writes
// whole is handed to the page, which keeps it in the browser's storage; and
// the game's pack reader, for the page to check a pack before it keeps it.
#include <emscripten/emscripten.h>
#include <errno.h>

#include "platform/device.h"
#include "platform/web/web.h"
#include "resources/resources.h"

int DeviceKeepFile(const char *path, const void *data, size_t size) {
    int32_t refused = web_keep_file(path, static_cast<const uint8_t *>(data), int32_t(size));
    if (refused) errno = refused == WEB_STORAGE_FULL ? ENOSPC : EACCES;
    return !refused;
}

extern "C" EMSCRIPTEN_KEEPALIVE int32_t web_pack_levels(const char *path) {
    return PackLevelCount(path);
}
