// The database reader over small images built in the test.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "prc/pdb_bytes.h"
#include "resources/prc/prc.h"
#include "resources/resources.h"

using namespace pdb;

namespace {

// A stream over bytes in memory that reports its close, and can refuse the
// seeks a real file might refuse.
struct MemoryFile {
    Bytes bytes;
    // Real files normally allow a seek past their end and fail only at the read; this flag makes
    // the seek itself fail, so the two can be told apart.
    bool seekPastEndFails = false;
    bool seekToEndFails = false;
    off64_t position = 0;
    // The flag lives outside the stream, so it can still be read after fclose.
    bool closed = false;
};

ssize_t ReadMemory(void *cookie, char *buffer, size_t size) {
    MemoryFile &file = *static_cast<MemoryFile *>(cookie);
    off64_t length = off64_t(file.bytes.size());
    // A seek may have left the position past the end. Returning here keeps the subtraction below
    // from going negative and turning into a huge size_t.
    if (file.position >= length) return 0;
    // With 100 bytes and the position at 95, a request for 10 gives 5, and the next one gives 0,
    // which stdio takes as end of file.
    size_t count = std::min(size, size_t(length - file.position));
    memcpy(buffer, file.bytes.data() + file.position, count);
    file.position += off64_t(count);
    return ssize_t(count);
}

int SeekMemory(void *cookie, off64_t *offset, int whence) {
    MemoryFile &file = *static_cast<MemoryFile *>(cookie);
    off64_t length = off64_t(file.bytes.size());
    // Only seeks relative to the end are refused, the usual way to ask for a stream's length;
    // seeks to a plain offset still work.
    if (whence == SEEK_END && file.seekToEndFails) return -1;
    off64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.position : length;
    off64_t target = base + *offset;
    // A target equal to the length is allowed even with the flag set. A refused seek leaves the
    // position as it was.
    if (target < 0 || (file.seekPastEndFails && target > length)) return -1;
    // fopencookie expects the new absolute position back through offset, as well as the return
    // value 0.
    file.position = *offset = target;
    return 0;
}

int CloseMemory(void *cookie) {
    static_cast<MemoryFile *>(cookie)->closed = true;
    return 0;
}

// The stream keeps a pointer to file, so the MemoryFile must outlive the stream and must not move
// while it is open. There is no write function, since the reader only reads.
FILE *OpenMemory(MemoryFile &file) {
    cookie_io_functions_t functions = {ReadMemory, nullptr, SeekMemory, CloseMemory};
    return fopencookie(&file, "rb", functions);
}

struct Opened {
    PrcDatabase *database;
    std::string messages;
};

Opened OpenCapturing(MemoryFile &file) {
    FILE *stream = OpenMemory(file);
    testing::internal::CaptureStderr();
    PrcDatabase *database = prcfpopen(stream, 0);
    // The members of a braced list are initialised from left to right, and the open has already
    // finished here, so the captured text holds all it printed. Fetching it also ends the capture.
    return {database, testing::internal::GetCapturedStderr()};
}

// The order is that of the linked list, which the tests rely on being the order of the items in
// the file.
std::vector<PrcEntry *> Entries(PrcDatabase *database) {
    std::vector<PrcEntry *> entries;
    for (PrcEntry *e = database->entries; e; e = e->next) entries.push_back(e);
    return entries;
}

// A separate value is needed because an absent block (null pointer) is not the same as a size of
// 0.
enum { NoBlock = -1 };

// The defaulted members come last so that most rows of the table can stop after the sizes, or
// after opens when the open fails.
struct OpenCase {
    const char *what;
    Bytes bytes;
    int prcErrno;
    std::string messages;
    bool opens;
    std::vector<uint32_t> sizes = {};   // entry sizes, in file order, when it opens
    int appInfoSize = NoBlock;
    int sortInfoSize = NoBlock;
    bool seekPastEndFails = false;
    bool seekToEndFails = false;
};

// This is 78 + 2 * 10 = 98, the first byte after a list of two resources, where contents can
// begin.
const uint32_t AfterTwoResources = HeaderSize + 2 * ResourceItemSize;

// An entry ends where the next one starts, and the last ends with the file. In the first case the
// contents start at 98 and 101 and the file is 106 bytes long, giving sizes 3 and 5. Application
// info ends at the sort info if there is any, else at the first record, else at the end of the
// file; sort info does the same without the first step. With offsets 86, 90 and 96 the blocks are
// 4 and 6 bytes.
std::vector<OpenCase> OpenCases() {
    // The error number alone does not tell whether an open worked. An empty entry sets
    // PRC_EMPTY_ENTRY and still opens, while a truncated list or header gives null with PRC_OK.
    // Callers have to test the pointer. The messages are compared exactly, so changing a text in
    // the reader means changing it here.
    return {
        {"last resource runs to the end of the file",
         Header(ResourceDb, 2) + ResourceItem("name", 0, AfterTwoResources) +
             ResourceItem("lvl_", 0, AfterTwoResources + 3) + Text("ab") + Bytes{0} + Filler(5),
         PRC_OK, "", true, {3, 5}},
        {"two resources at one offset: the first is empty",
         Header(ResourceDb, 2) + ResourceItem("name", 0, AfterTwoResources) +
             ResourceItem("lvl_", 0, AfterTwoResources) + Filler(4),
         PRC_EMPTY_ENTRY, "", true, {0, 4}},
        {"an entry of 65535 bytes",
         Header(ResourceDb, 1) + ResourceItem("lvl_", 0, 88) + Filler(65535), PRC_OK, "", true,
         {65535}},
        {"an entry of 65536 bytes",
         Header(ResourceDb, 1) + ResourceItem("lvl_", 0, 88) + Filler(65536), PRC_BAD_LENGTH,
         "rv==-1 error", false},
        {"offsets that decrease",
         Header(ResourceDb, 2) + ResourceItem("lvl_", 0, 110) + ResourceItem("lvl_", 1, 98) +
             Filler(20),
         PRC_BAD_LENGTH, "rv==-1 error", false},
        {"an offset past the end of the file",
         Header(ResourceDb, 1) + ResourceItem("lvl_", 0, 200), PRC_BAD_LENGTH, "rv==-1 error",
         false},
        {"no entries", Header(ResourceDb, 0), PRC_OK, "", true, {}},
        {"a list shorter than its count",
         Header(ResourceDb, 3) + ResourceItem("lvl_", 0, 108), PRC_OK, "rv==-1 error", false},
        {"a header shorter than 78 bytes", Filler(10), PRC_OK,
         "\nfread error... return:0\n\nftell:10prcfreadheader error", false},
        {"a content whose seek fails",
         Header(ResourceDb, 2) + ResourceItem("lvl_", 0, 200) + ResourceItem("lvl_", 1, 300),
         PRC_SEEK_FAILED, "rv==-1 error", false, {}, NoBlock, NoBlock, true},
        {"a content the file cannot supply",
         Header(ResourceDb, 2) + ResourceItem("lvl_", 0, 200) + ResourceItem("lvl_", 1, 300),
         PRC_SHORT_READ, "rv==-1 error", false},
        {"a file whose length cannot be had", Header(ResourceDb, 0), PRC_NO_LENGTH,
         "could not stat!", false, {}, NoBlock, NoBlock, false, true},
        {"a resource database ignores its application-info offset",
         Header(ResourceDb, 1, 88) + ResourceItem("lvl_", 0, 88) + Filler(6), PRC_OK, "", true,
         {6}},
        {"record database: application info up to the sort info, sort info up to the records",
         Header(RecordDb, 1, 86, 90) + RecordItem(96, 0, 1) + Filler(4, 0xA0) + Filler(6, 0xB0) +
             Filler(3),
         PRC_OK, "", true, {3}, 4, 6},
        {"record database without records: application info to the end of the file",
         Header(RecordDb, 0, 78) + Filler(5), PRC_OK, "", true, {}, 5},
        {"record database without records: sort info to the end of the file",
         Header(RecordDb, 0, 0, 80) + Filler(7), PRC_OK, "", true, {}, NoBlock, 5},
        // Bounds are checked before the block is allocated or sought: a stream
        // that refuses seeks past its end tells a checked block (4) from one
        // whose seek was tried (3).
        {"application info beyond the end of the file", Header(RecordDb, 0, 5000),
         PRC_SHORT_READ, "read_app_info error", false, {}, NoBlock, NoBlock, true},
        {"application info that starts after its end",
         Header(RecordDb, 0, 90, 80) + Filler(20), PRC_BAD_LENGTH, "read_app_info error", false},
        {"application info whose end lies beyond the file",
         Header(RecordDb, 1, 86) + RecordItem(0xFFFFFF00, 0, 1), PRC_SHORT_READ,
         "read_app_info error", false, {}, NoBlock, NoBlock, true},
        {"sort info beyond the end of the file", Header(RecordDb, 0, 0, 5000), PRC_SHORT_READ,
         "read_sort_info error", false, {}, NoBlock, NoBlock, true},
        {"sort info that starts after the first record",
         Header(RecordDb, 1, 0, 90) + RecordItem(86, 0, 1) + Filler(20), PRC_BAD_LENGTH,
         "read_sort_info error", false},
        {"a failed list and a failed block report the block",
         Header(RecordDb, 2, 5000) + RecordItem(100, 0, 1), PRC_SHORT_READ,
         "read_app_info error", false},
    };
}

// gtest finds this by argument lookup, so it has to stay in the namespace of OpenCase. Failures
// then show the description instead of a dump of the object.
void PrintTo(const OpenCase &c, std::ostream *out) { *out << c.what; }

class OpenTable : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenTable, OpensOrFailsAsTheBytesSay) {
    const OpenCase &c = GetParam();
    // Declared before the open so that it is still alive when prcclose closes the stream at the
    // end.
    MemoryFile file;
    file.bytes = c.bytes;
    file.seekPastEndFails = c.seekPastEndFails;
    file.seekToEndFails = c.seekToEndFails;
    Opened opened = OpenCapturing(file);

    EXPECT_EQ(prc_errno, c.prcErrno);
    EXPECT_EQ(prcgeterrno(), c.prcErrno);
    EXPECT_EQ(opened.messages, c.messages);
    ASSERT_EQ(opened.database != nullptr, c.opens);
    // A failed open takes the stream down with it; an open one keeps it.
    EXPECT_EQ(file.closed, !c.opens);
    if (!c.opens) return;

    PrcDatabase *database = opened.database;
    std::vector<uint32_t> sizes;
    for (PrcEntry *entry : Entries(database)) {
        sizes.push_back(entry->size);
        // Null data and size 0 go together: an empty entry has no buffer, and every other entry
        // must have one.
        EXPECT_EQ(entry->data == nullptr, entry->size == 0);
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(database->header.count, c.sizes.size());
    EXPECT_EQ(database->header.appInfo == nullptr, c.appInfoSize == NoBlock);
    EXPECT_EQ(database->header.sortInfo == nullptr, c.sortInfoSize == NoBlock);
    // The guard is needed because NoBlock cast to uint32_t would be 4294967295. When the block is
    // absent its size is not checked.
    if (c.appInfoSize != NoBlock) {
        EXPECT_EQ(database->header.appInfoSize, uint32_t(c.appInfoSize));
    }
    if (c.sortInfoSize != NoBlock) {
        EXPECT_EQ(database->header.sortInfoSize, uint32_t(c.sortInfoSize));
    }
    EXPECT_EQ(prcclose(database), 0);
    EXPECT_TRUE(file.closed);
}

INSTANTIATE_TEST_SUITE_P(Reader, OpenTable, testing::ValuesIn(OpenCases()),
                         [](const testing::TestParamInfo<OpenCase> &info) {
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "no entries" becomes "noentries". Two descriptions that differ
                             // only in spaces or punctuation would collide.
                             std::string name;
                             for (const char *p = info.param.what; *p; p++)
                                 if (isalnum(uint8_t(*p))) name += *p;
                             return name;
                         });

// The bytes are copied into file, so a temporary may be passed, but file itself must live until
// the database is closed.
PrcDatabase *OpenBytes(MemoryFile &file, const Bytes &bytes) {
    file.bytes = bytes;
    return prcfpopen(OpenMemory(file), 0);
}

TEST(Reader, ContentsAreTheBytesBetweenOffsets) {
    MemoryFile file;
    Bytes name = Text("Hills") + Bytes{0};
    // The list ends at 78 + 20 = 98, so the name occupies 98 to 103 and the level starts at 104.
    // The level counts up from 0x40, so a slice that is off by one byte differs at its first byte.
    PrcDatabase *database =
        OpenBytes(file, ResourceDatabase({{"name", 0, name}, {"lvl_", 7, Filler(99, 0x40)}}));
    ASSERT_NE(database, nullptr);
    std::vector<PrcEntry *> entries = Entries(database);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->type, RscType("name"));
    EXPECT_EQ(entries[0]->id, 0);
    EXPECT_EQ(Bytes((uint8_t *)entries[0]->data, (uint8_t *)entries[0]->data + entries[0]->size),
              name);
    EXPECT_EQ(entries[1]->type, RscType("lvl_"));
    EXPECT_EQ(entries[1]->id, 7);
    EXPECT_EQ(Bytes((uint8_t *)entries[1]->data, (uint8_t *)entries[1]->data + 99),
              Filler(99, 0x40));
    prcclose(database);
}

// The numeric fields after the attributes use bytes that count up from 01 to 10 hex, so a swapped
// byte order or two exchanged dates cannot go unnoticed.
TEST(Reader, HeaderFieldsAreDecodedBigEndian) {
    HeaderFields fields;
    fields.name = "Pack of the hills";
    fields.attributes = 0x8009;
    fields.version = 0x0203;
    fields.creationDate = 0x01020304;
    fields.modificationDate = 0x05060708;
    fields.backupDate = 0x090A0B0C;
    fields.modificationNumber = 0x0D0E0F10;
    fields.type = "Trck";
    fields.creator = "Vtrl";
    MemoryFile file;
    PrcDatabase *database = OpenBytes(file, Header(fields));
    ASSERT_NE(database, nullptr);
    const PrcHeader &h = database->header;
    EXPECT_STREQ(h.name, "Pack of the hills");
    EXPECT_EQ(h.attributes, 0x8009);
    EXPECT_EQ(h.version, 0x0203);
    EXPECT_EQ(h.creationDate, 0x01020304u);
    EXPECT_EQ(h.modificationDate, 0x05060708u);
    EXPECT_EQ(h.backupDate, 0x090A0B0Cu);
    EXPECT_EQ(h.modificationNumber, 0x0D0E0F10u);
    EXPECT_EQ(h.type, RscType("Trck"));
    EXPECT_EQ(h.creator, RscType("Vtrl"));
    // The mode is not in the file; it is the second argument given to prcfpopen.
    EXPECT_EQ(database->mode, 0);
    prcclose(database);
}

TEST(Reader, NameOfThirtyTwoBytesHasNoTerminator) {
    HeaderFields fields;
    fields.name = std::string(32, 'N');
    MemoryFile file;
    PrcDatabase *database = OpenBytes(file, Header(fields));
    ASSERT_NE(database, nullptr);
    // All 32 bytes are name, so the length is given explicitly; EXPECT_STREQ would run on past the
    // field.
    EXPECT_EQ(std::string(database->header.name, 32), fields.name);
    prcclose(database);
}

TEST(Reader, NameStopsAtItsFirstZeroByte) {
    Bytes bytes = Header(ResourceDb, 0);
    // This overwrites the first five bytes of the default name and puts "cd" behind the zero byte.
    // The reader must clear those two as well, so the field compares as "ab" and 30 zeros.
    memcpy(bytes.data(), "ab\0cd", 5);
    MemoryFile file;
    PrcDatabase *database = OpenBytes(file, bytes);
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(Bytes(database->header.name, database->header.name + 32), Text("ab") + Bytes(30, 0));
    prcclose(database);
}

TEST(Reader, RecordItemsGiveAttributesAndTwentyFourBitIds) {
    // Two record items take 16 bytes, so contents start at 94. The first id has its top bit set,
    // which would show a sign extension, and the second has leading zeros. The attribute byte just
    // before each id must not leak into it.
    Bytes bytes = Header(RecordDb, 2) + RecordItem(94, 0x5A, 0xABCDEF) +
                  RecordItem(96, 0x01, 0x000102) + Filler(4);
    MemoryFile file;
    PrcDatabase *database = OpenBytes(file, bytes);
    ASSERT_NE(database, nullptr);
    std::vector<PrcEntry *> entries = Entries(database);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->uniqueID, 0xABCDEFu);
    EXPECT_EQ(entries[0]->attributes, 0x5A);
    EXPECT_EQ(entries[1]->uniqueID, 0x000102u);
    EXPECT_EQ(entries[1]->attributes, 0x01);
    EXPECT_EQ(entries[1]->size, 2u);
    prcclose(database);
}

TEST(Reader, InfoBlocksHoldTheirBytes) {
    // The list ends at 86; application info runs to 90, sort info to 96 and the record to 99. The
    // two blocks count up from different values, so one read in place of the other would show.
    Bytes bytes = Header(RecordDb, 1, 86, 90) + RecordItem(96, 0, 1) + Filler(4, 0xA0) +
                  Filler(6, 0xB0) + Filler(3);
    MemoryFile file;
    PrcDatabase *database = OpenBytes(file, bytes);
    ASSERT_NE(database, nullptr);
    const PrcHeader &h = database->header;
    EXPECT_EQ(Bytes((uint8_t *)h.appInfo, (uint8_t *)h.appInfo + h.appInfoSize), Filler(4, 0xA0));
    EXPECT_EQ(Bytes((uint8_t *)h.sortInfo, (uint8_t *)h.sortInfo + h.sortInfoSize),
              Filler(6, 0xB0));
    prcclose(database);
}

TEST(Reader, LookupTakesTheEarlierOfTwinsAndNullForTheMissing) {
    // The twins have different sizes, so the size tells which one was found. The last entry shares
    // their id, which shows that the type is compared as well.
    Bytes bytes = ResourceDatabase({{"lvl_", 1, Filler(2, 0x10)},
                                    {"lvl_", 1, Filler(3, 0x20)},
                                    {"name", 1, Filler(4, 0x30)}});
    MemoryFile file;
    PrcDatabase *database = OpenBytes(file, bytes);
    ASSERT_NE(database, nullptr);
    PrcEntry *twin = prcgetresource(database, RscType("lvl_"), 1);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->size, 2u);
    EXPECT_EQ(prcgetresource(database, RscType("name"), 1)->size, 4u);
    EXPECT_EQ(prcgetresource(database, RscType("name"), 0), nullptr);
    // The mask reduces 0x10001 to 1, so this asks for the same id and must give the same entry.
    // Below, "lvl " differs from "lvl_" only in its fourth character, so all four count.
    EXPECT_EQ(prcgetresource(database, RscType("lvl_"), 0x10001 & 0xFFFF), twin);
    EXPECT_EQ(prcgetresource(database, RscType("lvl "), 1), nullptr);
    prcclose(database);
}

// PRC_EMPTY_ENTRY from the open has to be read before the first prcgetresource, which sets
// prc_errno back to PRC_OK when it finds its entry.
TEST(Reader, LookupClearsTheErrorOfTheOpen) {
    Bytes bytes = Header(ResourceDb, 2) + ResourceItem("name", 0, AfterTwoResources) +
                  ResourceItem("lvl_", 0, AfterTwoResources) + Filler(4);
    MemoryFile file;
    PrcDatabase *database = OpenBytes(file, bytes);
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(prc_errno, PRC_EMPTY_ENTRY);
    // An empty resource is found like any other: the entry is not null but its data is, so callers
    // must check both.
    EXPECT_EQ(prcgetresource(database, RscType("name"), 0)->data, nullptr);
    EXPECT_EQ(prc_errno, PRC_OK);
    prcclose(database);
}

TEST(Reader, NoEntriesFindsNothing) {
    MemoryFile file;
    PrcDatabase *database = OpenBytes(file, Header(ResourceDb, 0));
    ASSERT_NE(database, nullptr);
    EXPECT_EQ(database->entries, nullptr);
    EXPECT_EQ(prcgetresource(database, RscType("name"), 0), nullptr);
    // Type 0 with id 0 must not match anything either, though new entries start with those values.
    EXPECT_EQ(prcgetresource(database, 0, 0), nullptr);
    prcclose(database);
}

TEST(Reader, DestroyLeavesTheStreamToItsOwner) {
    MemoryFile file;
    PrcDatabase *database = OpenBytes(file, ResourceDatabase({{"name", 0, Text("x")}}));
    ASSERT_NE(database, nullptr);
    // The pointer is saved first because the database must not be used after prcdestroy. Unlike
    // prcclose, prcdestroy leaves the stream open, and closing it is up to the caller.
    FILE *stream = database->stream;
    EXPECT_EQ(prcdestroy(database), 0);
    EXPECT_FALSE(file.closed);
    fclose(stream);
    EXPECT_TRUE(file.closed);
}

// The fuzzer feeds the reader through fmemopen.
TEST(Reader, ReadsFromAnInMemoryStream) {
    // fmemopen reads straight from this buffer, so it has to stay in place until prcclose has
    // closed the stream.
    Bytes bytes = ResourceDatabase({{"name", 0, Text("mem") + Bytes{0}}});
    FILE *stream = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(stream, nullptr);
    PrcDatabase *database = prcfpopen(stream, 0);
    ASSERT_NE(database, nullptr);
    EXPECT_STREQ(static_cast<char *>(prcgetresource(database, RscType("name"), 0)->data), "mem");
    prcclose(database);
}

TEST(Reader, OpensAFileByPath) {
    // mkstemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char path[] = "/tmp/prc-reader-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    Bytes bytes = ResourceDatabase({{"name", 0, Text("on disk") + Bytes{0}}});
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    PrcDatabase *database = prcopen(path, 0);
    // The stream stays readable after its name is gone, and removing it before the assertions
    // leaves no file behind when one of them fails.
    unlink(path);
    ASSERT_NE(database, nullptr);
    EXPECT_STREQ(static_cast<char *>(prcgetresource(database, RscType("name"), 0)->data),
                 "on disk");
    prcclose(database);
}

// A path that cannot be opened prints nothing, unlike the failed opens in OpenCases; the null
// pointer and PRC_OPEN_FAILED are the only signs.
TEST(Reader, MissingFileSetsSevenQuietly) {
    testing::internal::CaptureStderr();
    PrcDatabase *database = prcopen("/nonexistent/folder/pack.pdb", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(database, nullptr);
    EXPECT_EQ(prc_errno, PRC_OPEN_FAILED);
}

TEST(Reader, NewEntriesAndHeadersStartEmpty) {
    // Both makers must give the same empty entry, unlinked and without data. It belongs to the
    // caller, who releases it with Free.
    for (PrcEntry *(*make)(void) : {prcnewrecord, prcnewresource}) {
        PrcEntry *entry = make();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->data, nullptr);
        EXPECT_EQ(entry->size, 0u);
        EXPECT_EQ(entry->type, 0u);
        EXPECT_EQ(entry->id, 0);
        EXPECT_EQ(entry->next, nullptr);
        Free(entry);
    }
    PrcHeader header;
    // Filling the header with 0xFF first means that a zero found later was written by
    // prcinitheader and not left there by chance. Setting prc_errno to an error does the same for
    // PRC_OK.
    memset(&header, 0xFF, sizeof header);
    prc_errno = PRC_SHORT_READ;
    EXPECT_EQ(prcinitheader(&header), 0);
    EXPECT_EQ(prc_errno, PRC_OK);
    EXPECT_EQ(header.version, 1);
    EXPECT_EQ(header.name[0], 0);
    EXPECT_EQ(header.count, 0);
    EXPECT_EQ(header.creator, 0u);
    EXPECT_EQ(header.appInfo, nullptr);
    EXPECT_EQ(header.sortInfoSize, 0u);
}

struct ByteOrderCase {
    int width;
    uint32_t value;
    Bytes bytes;   // the low width bytes of value, most significant first
};

TEST(ByteOrder, WritersAndReadersAgreeMostSignificantFirst) {
    // The values wider than their field, 0x12345678 in 2 bytes and 0xFF000001 in 3, show that
    // writers drop the high bits and do not clamp.
    const ByteOrderCase cases[] = {
        {2, 0x0000, {0x00, 0x00}},
        {2, 0xFFFF, {0xFF, 0xFF}},
        {2, 0x12345678, {0x56, 0x78}},
        {3, 0x00ABCDEF, {0xAB, 0xCD, 0xEF}},
        {3, 0xFF000001, {0x00, 0x00, 0x01}},
        {4, 0x6E616D65, {'n', 'a', 'm', 'e'}},
        {4, 0x80000001, {0x80, 0x00, 0x00, 0x01}},
    };
    for (const ByteOrderCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " bytes of " << std::hex << c.value);
        // The array is one byte longer than the widest field, so written[c.width] exists even for
        // width 4 and must still hold 0xEE afterwards.
        uint8_t written[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        // Width 4 is handled apart because shifting a 32-bit 1 by 32 is undefined. For width 2 the
        // mask is 0xFFFF, which turns 0x12345678 into 0x5678.
        uint32_t low = c.width == 4 ? c.value : c.value & ((1u << (8 * c.width)) - 1);
        if (c.width == 2) {
            prcuint16tobuf(written, c.value);
            // The reader is given the expected bytes and not the ones just written, so a mistake
            // made the same way in writer and reader cannot cancel out.
            EXPECT_EQ(prcbuftouint16(c.bytes.data()), low);
        } else if (c.width == 3) {
            prcuint24tobuf(written, c.value);
            EXPECT_EQ(prcbuftouint24(c.bytes.data()), low);
        } else {
            prcuint32tobuf(written, c.value);
            EXPECT_EQ(prcbuftouint32(c.bytes.data()), low);
        }
        EXPECT_EQ(Bytes(written, written + c.width), c.bytes);
        EXPECT_EQ(written[c.width], 0xEE) << "wrote past its width";
    }
}

}  // namespace
