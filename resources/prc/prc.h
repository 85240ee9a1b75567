// The Palm database reader: a resource or record database read whole into
// memory at open, looked up by type and id, released at close. Every number in
// the file is big-endian.
#pragma once
#include <stdint.h>
#include <stdio.h>

enum {
    PRC_HEADER_SIZE = 78,
    PRC_NAME_SIZE = 32,
    PRC_RESOURCE_ITEM_SIZE = 10,   // type 4, id 2, offset 4
    PRC_RECORD_ITEM_SIZE = 8,      // offset 4, attributes 1, unique id 3
    PRC_ATTR_RESOURCE = 0x0001,    // header attribute: a resource database
    PRC_MAX_ENTRY_SIZE = 65535,    // a longer entry, or offsets out of order, fail the open
};

// Values of prc_errno.
enum {
    PRC_OK = 0,
    PRC_EMPTY_ENTRY = 1,    // an entry of length 0: the open still succeeds
    PRC_BAD_LENGTH = 2,     // an entry of 65536 bytes or more, or offsets out of order
    PRC_SEEK_FAILED = 3,
    PRC_SHORT_READ = 4,
    PRC_NO_MEMORY = 5,      // for an application-info or sort-info block
    PRC_NO_LENGTH = 6,      // the file's length cannot be obtained
    PRC_OPEN_FAILED = 7,
};

struct PrcHeader {
    char name[PRC_NAME_SIZE];   // zero-padded; no terminator when all 32 bytes are used
    uint16_t attributes;
    uint16_t version;
    uint32_t creationDate;
    uint32_t modificationDate;
    uint32_t backupDate;
    uint32_t modificationNumber;
    uint32_t type;
    uint32_t creator;
    uint16_t count;
    void *appInfo;
    uint32_t appInfoSize;
    void *sortInfo;
    uint32_t sortInfoSize;
};

struct PrcEntry {
    void *data;   // the content, or null for length 0
    uint32_t size;
    union {
        uint32_t type;       // resource database: four-character code
        uint32_t uniqueID;   // record database: 24 bits
    };
    union {
        uint16_t id;           // resource database
        uint16_t attributes;   // record database: low 8 bits
    };
    PrcEntry *next;
};

struct PrcDatabase {
    PrcHeader header;
    PrcEntry *entries;
    FILE *stream;   // owned: closed by prcclose
    int mode;
};

extern int prc_errno;
int prcgeterrno(void);

PrcDatabase *prcopen(const char *path, int mode);
// The database takes the stream, and closes it when the open fails.
PrcDatabase *prcfpopen(FILE *stream, int mode);
PrcEntry *prcgetresource(PrcDatabase *database, uint32_t type, uint16_t id);
int prcclose(PrcDatabase *database);
int prcdestroy(PrcDatabase *database);

PrcEntry *prcnewrecord(void);
PrcEntry *prcnewresource(void);
int prcinitheader(PrcHeader *header);

// The steps of an open, each reading from where the stream stands.
int prcfreadheader(FILE *stream, PrcHeader *header, uint32_t *appInfoOffset,
                   uint32_t *sortInfoOffset);
int prcfreadresource(FILE *stream, PrcEntry *item);
int prcfreadrecord(FILE *stream, PrcEntry *item);
int read_records(PrcDatabase *database, FILE *stream, uint32_t endOffset, uint32_t *firstOffset);
void *read_info(PrcDatabase *database, FILE *stream, const char *label, uint32_t offset,
                uint32_t size);
int read_app_info(PrcDatabase *database, FILE *stream, uint32_t offset, uint32_t size);
int read_sort_info(PrcDatabase *database, FILE *stream, uint32_t offset, uint32_t size);

uint16_t prcbuftouint16(const uint8_t *bytes);
uint32_t prcbuftouint24(const uint8_t *bytes);
uint32_t prcbuftouint32(const uint8_t *bytes);
void prcuint16tobuf(uint8_t *bytes, uint32_t value);
void prcuint24tobuf(uint8_t *bytes, uint32_t value);
void prcuint32tobuf(uint8_t *bytes, uint32_t value);
