// Databases written by tools that owe nothing to our reader: Perl's Palm::PDB
// and txt2pdbdoc. Our reader must see exactly what they say they wrote.
#include <gtest/gtest.h>
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/prc/prc.h"
#include "resources/resources.h"
#include "support/support.h"

namespace {

const std::string Script = std::string(VANTOREL_SOURCE_DIR) + "/tests/prc/palm_pdb.pl";

// The command goes through the shell, and system gives 0 only if the shell ran and the command
// exited with 0.
int RunQuietly(const std::string &command) { return system((command + " >/dev/null 2>&1").c_str()); }

// The high half of each byte comes first, so 0x4E becomes "4e". A size of 0 gives an empty string
// without touching data.
std::string Hex(const void *data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < size; i++) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// The value is split by shifts rather than read from memory, so the text is the same on hosts of
// either byte order: 0x6E616D65 gives "6e616d65".
std::string Hex32(uint32_t value) {
    uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                        uint8_t(value)};
    return Hex(bytes, 4);
}

// One line per entry, as palm_pdb.pl lists a database.
std::string EntryLine(const PrcDatabase *database, const PrcEntry *entry) {
    // The database's resource bit, not the entry, decides which fields are printed: type and id
    // for resources, attributes and unique id for records.
    std::ostringstream line;
    if (database->header.attributes & PRC_ATTR_RESOURCE) {
        line << "resource " << Hex32(entry->type) << ' ' << entry->id;
    } else {
        line << "record " << entry->attributes << ' ' << entry->uniqueID;
    }
    line << ' ' << Hex(entry->data, entry->size);
    return line.str();
}

// Our reader's view of a database, in palm_pdb.pl's listing format.
std::string OurListing(const PrcDatabase *database) {
    const PrcHeader &h = database->header;
    std::ostringstream text;
    // A name may fill the whole field without a terminator, hence strnlen. Hex keeps spaces in a
    // name from splitting the line. Of the attributes, only the resource bit is listed.
    text << "header " << Hex(h.name, strnlen(h.name, PRC_NAME_SIZE)) << ' '
         << (h.attributes & PRC_ATTR_RESOURCE) << ' ' << h.version << ' ' << Hex32(h.type) << ' '
         << Hex32(h.creator) << ' ' << h.creationDate << ' ' << h.modificationDate << ' '
         << h.backupDate << ' ' << h.modificationNumber << '\n';
    if (h.appInfo) text << "appinfo " << Hex(h.appInfo, h.appInfoSize) << '\n';
    if (h.sortInfo) text << "sort " << Hex(h.sortInfo, h.sortInfoSize) << '\n';
    for (const PrcEntry *e = database->entries; e; e = e->next) text << EntryLine(database, e) << '\n';
    return text.str();
}

std::vector<const PrcEntry *> Entries(const PrcDatabase *database) {
    std::vector<const PrcEntry *> entries;
    for (const PrcEntry *e = database->entries; e; e = e->next) entries.push_back(e);
    return entries;
}

class PeerTools : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so a machine without the module
        // gets this message and not a row of odd mismatches.
        ASSERT_EQ(RunQuietly("perl -MPalm::PDB -e 1"), 0)
            << "Palm::PDB is missing: scripts/bootstrap.sh installs libpalm-perl";
    }
    // Writes with the peer, then compares our reading with the peer's.
    PrcDatabase *WriteAndCompare(const char *kind) {
        std::string path = dir.file(std::string(kind) + ".pdb");
        EXPECT_EQ(RunQuietly("perl " + Script + " " + kind + " " + path), 0);
        std::string theirs = CommandOutput("perl " + Script + " list " + path);
        PrcDatabase *database = prcopen(path.c_str(), 0);
        // ASSERT macros need a function returning void, so the null case is reported here and then
        // left by hand. A database whose listing differs is still returned; the caller has to
        // close it in either case.
        EXPECT_NE(database, nullptr);
        if (!database) return nullptr;
        EXPECT_EQ(prc_errno, PRC_OK);
        EXPECT_EQ(OurListing(database), theirs);
        return database;
    }
    // gtest builds the fixture anew for each test, so tests do not share their files.
    TempDir dir;
};

TEST_F(PeerTools, PalmPdbResourceDatabaseOfThePackLayout) {
    PrcDatabase *database = WriteAndCompare("pack");
    ASSERT_NE(database, nullptr);
    // The name and the three levels looked up below make four of the five; the listing has already
    // compared every entry.
    EXPECT_EQ(database->header.count, 5);
    PrcEntry *name = prcgetresource(database, RscType("name"), 0);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(static_cast<char *>(name->data), "Written by a peer");
    for (uint16_t id = 0; id < 3; id++) {
        PrcEntry *level = prcgetresource(database, RscType("lvl_"), id);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->size, uint32_t(LEVEL_DATA_SIZE));
    }
    EXPECT_EQ(prcgetresource(database, RscType("lvl_"), 3), nullptr);
    prcclose(database);
}

TEST_F(PeerTools, PalmPdbRecordDatabaseWithApplicationAndSortInfo) {
    PrcDatabase *database = WriteAndCompare("records");
    ASSERT_NE(database, nullptr);
    // The listing compared the blocks; make sure there were blocks to compare.
    EXPECT_NE(database->header.appInfo, nullptr);
    EXPECT_NE(database->header.sortInfo, nullptr);
    EXPECT_EQ(database->header.count, 4);
    prcclose(database);
}

// Each line is 40 characters plus its digits, so the text is 10000 + 640 = 10640 bytes. At 4096
// bytes a record that makes three text records, the last one partly filled.
std::string DocText() {
    std::string text;
    for (int i = 0; i < 250; i++)
        text += "line " + std::to_string(i) + ": cars leave their depots in waves\n";
    return text;
}

struct DocRecordSize {
    int record;
    uint32_t size;
};

// txt2pdbdoc -v reports each text record's size after compression, a line
// "record N: SIZE bytes -> COMPRESSED (P%)" a record.
std::vector<DocRecordSize> ReportedSizes(const std::string &report) {
    std::vector<DocRecordSize> sizes;
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        // Each line gets its own stream, so a line that fails to parse cannot stop the ones after
        // it.
        std::istringstream words(line);
        std::string record, bytes, arrow;
        int number = 0;
        char colon = 0;
        uint32_t size = 0, compressed = 0;
        // From "record 1: 4096 bytes -> 2100 (51%)" this takes number 1 and compressed 2100; the
        // percentage is left unread. Lines of any other shape are skipped.
        if (words >> record >> number >> colon >> size >> bytes >> arrow >> compressed && record == "record" &&
            colon == ':' && bytes == "bytes" && arrow == "->")
            sizes.push_back({number, compressed});
    }
    return sizes;
}

class DocTool : public PeerTools {
protected:
    void SetUp() override {
        // The Perl check comes first because Convert also lists its result through palm_pdb.pl.
        PeerTools::SetUp();
        ASSERT_EQ(RunQuietly("command -v txt2pdbdoc"), 0)
            << "txt2pdbdoc is missing: scripts/bootstrap.sh installs it";
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the converter starts. Binary mode keeps its length equal to DocText().size().
        std::ofstream(dir.file("text.txt"), std::ios::binary) << DocText();
    }
    // The report holds both output streams of the tool, so its error text is there to read when no
    // database comes out. A non-null result is the caller's to close.
    PrcDatabase *Convert(const std::string &options, std::string *report) {
        std::string path = dir.file("doc.pdb");
        *report = CommandOutput("txt2pdbdoc -v " + options + " \"Road notes\" " + dir.file("text.txt") +
                         " " + path + " 2>&1");
        PrcDatabase *database = prcopen(path.c_str(), 0);
        EXPECT_NE(database, nullptr);
        if (database) {
            EXPECT_EQ(OurListing(database), CommandOutput("perl " + Script + " list " + path));
        }
        return database;
    }
};

// Record 0 of a Doc database: version, spare, text length, text records, record size.
void ExpectDocHeader(const PrcEntry *first, uint16_t version, size_t textLength, size_t records) {
    // The fields read below end at byte 11, so a shorter record must stop here. This leaves only
    // the helper, not the calling test.
    ASSERT_GE(first->size, 12u);
    const uint8_t *bytes = static_cast<const uint8_t *>(first->data);
    EXPECT_EQ(prcbuftouint16(bytes), version);
    EXPECT_EQ(prcbuftouint32(bytes + 4), textLength);
    EXPECT_EQ(prcbuftouint16(bytes + 8), records);
    EXPECT_EQ(prcbuftouint16(bytes + 10), 4096);
}

TEST_F(DocTool, CompressedRecordsHaveTheSizesItReports) {
    std::string report;
    PrcDatabase *database = Convert("", &report);
    ASSERT_NE(database, nullptr);
    EXPECT_STREQ(database->header.name, "Road notes");
    EXPECT_EQ(database->header.type, RscType("TEXt"));
    EXPECT_EQ(database->header.creator, RscType("REAd"));
    std::vector<const PrcEntry *> entries = Entries(database);
    std::vector<DocRecordSize> reported = ReportedSizes(report);
    ASSERT_GE(reported.size(), 3u) << report;
    // The extra entry is record 0, the header, which the tool does not report. That is also why a
    // reported record number serves directly as an index into entries.
    ASSERT_EQ(entries.size(), reported.size() + 1);
    for (const DocRecordSize &r : reported) {
        SCOPED_TRACE(r.record);
        EXPECT_EQ(entries[r.record]->size, r.size);
    }
    ExpectDocHeader(entries[0], 2, DocText().size(), reported.size());
    prcclose(database);
}

// With -c the records hold plain text and the version is 1, not 2. Joining them from record 1
// onward must give back the input byte for byte.
TEST_F(DocTool, UncompressedRecordsAreTheText) {
    std::string report;
    PrcDatabase *database = Convert("-c", &report);
    ASSERT_NE(database, nullptr);
    std::vector<const PrcEntry *> entries = Entries(database);
    ASSERT_GE(entries.size(), 2u);
    std::string text;
    for (size_t i = 1; i < entries.size(); i++)
        text.append(static_cast<const char *>(entries[i]->data), entries[i]->size);
    EXPECT_EQ(text, DocText());
    ExpectDocHeader(entries[0], 1, DocText().size(), entries.size() - 1);
    prcclose(database);
}

}  // namespace
