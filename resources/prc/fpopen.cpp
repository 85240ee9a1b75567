#include "resources/prc/prc.h"
#include "resources/archive.h"

// While the list is being read, an entry's data holds its content's offset.
static uint32_t PendingOffset(const PrcEntry *entry) { return uint32_t(uintptr_t(entry->data)); }

// Entries from here on still hold offsets, not blocks: clear them so that a
// release frees only what was allocated.
static void ForgetOffsets(PrcEntry *entry) {
    for (; entry; entry = entry->next) entry->data = 0;
}

static int ReadList(PrcDatabase *database, FILE *stream, uint32_t *firstOffset) {
    int resources = database->header.attributes & PRC_ATTR_RESOURCE;
    PrcEntry **tail = &database->entries;
    for (uint32_t i = 0; i < database->header.count; i++) {
        PrcEntry *entry = prcnewrecord();
        if (!entry) return -1;
        int read = resources ? prcfreadresource(stream, entry) : prcfreadrecord(stream, entry);
        if (read != 0) {
            Free(entry);
            return -1;
        }
        if (!resources && i == 0) *firstOffset = PendingOffset(entry);
        *tail = entry;
        tail = &entry->next;
    }
    return 0;
}

// Lengths follow from the offsets: each entry runs to the next one's offset,
// the last to the end of the file.
static int ReadContents(PrcDatabase *database, FILE *stream, uint32_t endOffset) {
    for (PrcEntry *entry = database->entries; entry; entry = entry->next) {
        uint32_t start = PendingOffset(entry);
        uint32_t end = entry->next ? PendingOffset(entry->next) : endOffset;
        uint32_t length = end - start;   // wraps when offsets decrease
        if (length == 0) {
            prc_errno = PRC_EMPTY_ENTRY;
            entry->data = 0;
            continue;
        }
        if (length > PRC_MAX_ENTRY_SIZE) {
            prc_errno = PRC_BAD_LENGTH;
            ForgetOffsets(entry);
            return -1;
        }
        void *block = Malloc(length);
        if (!block) {
            ForgetOffsets(entry);
            return -1;
        }
        if (fseek(stream, long(start), SEEK_SET) != 0) {
            prc_errno = PRC_SEEK_FAILED;
        } else if (fread(block, 1, length, stream) != length) {
            prc_errno = PRC_SHORT_READ;
        } else {
            entry->data = block;
            entry->size = length;
            continue;
        }
        Free(block);
        ForgetOffsets(entry);
        return -1;
    }
    return 0;
}

int read_records(PrcDatabase *database, FILE *stream, uint32_t endOffset, uint32_t *firstOffset) {
    database->entries = 0;
    if (ReadList(database, stream, firstOffset) != 0) {
        ForgetOffsets(database->entries);
        return -1;
    }
    if (ReadContents(database, stream, endOffset) != 0) return -1;
    return database->header.count;
}

void *read_info(PrcDatabase *, FILE *stream, const char *, uint32_t offset, uint32_t size) {
    void *block = Malloc(size);
    if (!block) {
        prc_errno = PRC_NO_MEMORY;
        return 0;
    }
    if (fseek(stream, long(offset), SEEK_SET) != 0) {
        prc_errno = PRC_SEEK_FAILED;
    } else if (fread(block, 1, size, stream) != size) {
        prc_errno = PRC_SHORT_READ;
    } else {
        return block;
    }
    Free(block);
    return 0;
}

int read_app_info(PrcDatabase *database, FILE *stream, uint32_t offset, uint32_t size) {
    void *block = read_info(database, stream, "appInfo", offset, size);
    if (!block) return -1;
    database->header.appInfo = block;
    database->header.appInfoSize = size;
    return 0;
}

int read_sort_info(PrcDatabase *database, FILE *stream, uint32_t offset, uint32_t size) {
    void *block = read_info(database, stream, "sortInfo", offset, size);
    if (!block) return -1;
    database->header.sortInfo = block;
    database->header.sortInfoSize = size;
    return 0;
}

// A block must lie inside the file, checked before anything is allocated: an
// offset or end past the file's end is a block the file cannot fill, an offset
// past the block's end would give a wrapped size.
static int InfoSize(uint32_t offset, uint32_t end, uint32_t fileLength, uint32_t *size) {
    if (offset > fileLength || end > fileLength) {
        prc_errno = PRC_SHORT_READ;
        return 0;
    }
    if (offset > end) {
        prc_errno = PRC_BAD_LENGTH;
        return 0;
    }
    *size = end - offset;
    return 1;
}

// The application-info block runs to the sort-info block, else to the first
// entry, else to the end of the file; the sort-info block to the first entry or
// the end of the file.
static int ReadInfoBlocks(PrcDatabase *database, FILE *stream, uint32_t appInfoOffset,
                          uint32_t sortInfoOffset, uint32_t firstOffset, uint32_t fileLength) {
    uint32_t contentStart = database->header.count ? firstOffset : fileLength;
    uint32_t size;
    if (appInfoOffset) {
        uint32_t end = sortInfoOffset ? sortInfoOffset : contentStart;
        if (!InfoSize(appInfoOffset, end, fileLength, &size) ||
            read_app_info(database, stream, appInfoOffset, size) != 0) {
            fputs("read_app_info error", stderr);
            return -1;
        }
    }
    if (sortInfoOffset) {
        if (!InfoSize(sortInfoOffset, contentStart, fileLength, &size) ||
            read_sort_info(database, stream, sortInfoOffset, size) != 0) {
            fputs("read_sort_info error", stderr);
            return -1;
        }
    }
    return 0;
}

// A failed open releases what it built and the stream, keeping the error code.
static PrcDatabase *FailOpen(PrcDatabase *database) {
    int error = prc_errno;
    prcclose(database);
    prc_errno = error;
    return 0;
}

static long StreamLength(FILE *stream) {
    if (fseek(stream, 0, SEEK_END) != 0) return -1;
    return ftell(stream);
}

PrcDatabase *prcfpopen(FILE *stream, int mode) {
    prc_errno = PRC_OK;
    PrcHeader header;
    uint32_t appInfoOffset, sortInfoOffset;
    if (fseek(stream, 0, SEEK_SET) != 0 ||
        prcfreadheader(stream, &header, &appInfoOffset, &sortInfoOffset) != 0) {
        fputs("prcfreadheader error", stderr);
        fclose(stream);
        return 0;
    }
    PrcDatabase *database = static_cast<PrcDatabase *>(Malloc(sizeof(PrcDatabase)));
    if (!database) {
        fputs("iprc == NULL error", stderr);
        fclose(stream);
        return 0;
    }
    database->header = header;
    database->entries = 0;
    database->stream = stream;
    database->mode = mode;

    long length = StreamLength(stream);
    if (length < 0) {
        fputs("could not stat!", stderr);
        prc_errno = PRC_NO_LENGTH;
        return FailOpen(database);
    }
    // Offsets are 32-bit: a longer file reads as if it ended at the last reachable byte.
    uint32_t fileLength = uint64_t(length) > UINT32_MAX ? UINT32_MAX : uint32_t(length);
    uint32_t firstOffset = 0;
    if (fseek(stream, PRC_HEADER_SIZE, SEEK_SET) != 0) {
        prc_errno = PRC_SEEK_FAILED;
        fputs("rv==-1 error", stderr);
        return FailOpen(database);
    }
    int rv = read_records(database, stream, fileLength, &firstOffset);
    // The blocks are read before the list's result is looked at, so their
    // failure is the one reported.
    if (!(header.attributes & PRC_ATTR_RESOURCE) &&
        ReadInfoBlocks(database, stream, appInfoOffset, sortInfoOffset, firstOffset,
                       fileLength) != 0) {
        return FailOpen(database);
    }
    if (rv == -1) {
        fputs("rv==-1 error", stderr);
        return FailOpen(database);
    }
    return database;
}
