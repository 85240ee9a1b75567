/*
 * Lets tests read the built archive through the game's own reader, which is reset before its
 * directory is set; content is copied out so the block can be freed.
 */
#include "built_archive.h"

#include <cstring>
#include <string>

#include "platform/SDLinterface.h"
#include "resources/resources.h"

void UseBuiltArchive() {
    ResetArchive();
    std::string directory = std::string(VANTOREL_BUILD_DIR) + "/";
    std::strncpy(LocalDirectory, directory.c_str(), sizeof LocalDirectory - 1);
}

std::vector<uint8_t> BuiltResource(uint32_t type, uint16_t id) {
    uint8_t *block = DmGetResource(type, id);
    if (!block) return {};
    // The content follows a 4-byte prefix that ResourceLength does not count.
    std::vector<uint8_t> content(block + 4, block + 4 + ResourceLength(block));
    Free(block);
    return content;
}
