// The resource archive: lookup, the resource block, locking, and damaged archives.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/resources.h"
#include "support/support.h"

namespace {

std::vector<uint8_t> Bytes(const std::string &text) { return {text.begin(), text.end()}; }

// A resource block starts with a four-byte header, and the content follows it. The length comes
// from ResourceLength, so content holding zero bytes is copied whole.
std::string Content(const uint8_t *block) {
    return std::string(reinterpret_cast<const char *>(block) + 4, ResourceLength(block));
}

// Each test gets its own folder and writes its archive there after SetUp, because the index is
// only read at a lookup. The loaded archive is global state, so TearDown resets it; otherwise the
// next test could look things up in this one's index.
class Archive : public ::testing::Test {
protected:
    void SetUp() override { StartHeadlessIn(dir); }
    void TearDown() override { ResetArchive(); }
    // The parameter takes exactly four characters and their terminator, so a type of another
    // length does not compile. The content is copied before the block is freed, and a null block
    // becomes "<missing>", which keeps the expectations to plain string comparisons.
    std::string Get(const char (&type)[5], uint16_t id) {
        uint8_t *block = DmGetResource(RscType(type), id);
        if (!block) return "<missing>";
        std::string content = Content(block);
        Free(block);
        return content;
    }
    TempDir dir;
};

TEST(ResourceType, FirstCharacterInTheTopByte) {
    EXPECT_EQ(RscType("bg__"), 0x62675F5Fu);
    EXPECT_EQ(RscType("lvl_"), 0x6C766C5Fu);
}

TEST_F(Archive, LookupByTypeAndId) {
    WriteTestArchive(dir.path(), {{"bg__", 1, Bytes("tile one")},
                                  {"bg__", 3, Bytes("tile three")},
                                  {"imag", 1, Bytes("image one")},
                                  {"bg__", 1, Bytes("shadowed")},
                                  {"font", 0, {}},
                                  {"bg_a", 1, Bytes("other type")}});
    EXPECT_EQ(Get("bg__", 1), "tile one");      // the first of two records wins
    EXPECT_EQ(Get("bg__", 3), "tile three");
    EXPECT_EQ(Get("imag", 1), "image one");     // same id, other type
    EXPECT_EQ(Get("bg_a", 1), "other type");
    EXPECT_EQ(Get("bg__", 2), "<missing>");
    EXPECT_EQ(Get("font", 0), "<missing>");     // zero length counts as missing
    EXPECT_EQ(GetSizeAndSeek(RscType("bg__"), 3), 10u);
    // Every record counts, the shadowed and the empty one too.
    EXPECT_EQ(nbres, 6);
}

TEST_F(Archive, TheIndexIsLoadedWhenItAppears) {
    // A lookup that finds no index must not settle the matter: the count stays 0 and the next
    // lookup tries again.
    EXPECT_EQ(Get("bg__", 1), "<missing>");
    EXPECT_EQ(nbres, 0);
    WriteTestArchive(dir.path(), {{"bg__", 1, Bytes("late")}});
    EXPECT_EQ(Get("bg__", 1), "late");
}

TEST_F(Archive, LockAndUnlock) {
    WriteTestArchive(dir.path(), {{"lvl_", 0, Bytes("zero")}, {"lvl_", 2, Bytes("two")}});
    LockedResource pairs[4];
    // Filled with junk so that the nulls expected in pairs 1 and 3 prove that LockRscStart wrote
    // them.
    memset(pairs, 0xAB, sizeof pairs);
    EXPECT_EQ(LockRscStart(pairs, 0, 4, RscType("lvl_")), 1);
    ASSERT_NE(pairs[0].handle, nullptr);
    EXPECT_EQ(pairs[0].data, static_cast<uint8_t *>(pairs[0].handle) + 4);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(pairs[2].data), 3), "two");
    EXPECT_EQ(pairs[1].handle, nullptr);
    EXPECT_EQ(pairs[1].data, nullptr);
    EXPECT_EQ(pairs[3].data, nullptr);

    // Its own address serves as a recognisable non-null value for the failed lock to leave alone.
    LockedResource one = {nullptr, reinterpret_cast<uint8_t *>(&one)};
    EXPECT_EQ(LockOneRsc(&one, 1, RscType("lvl_")), 0);
    EXPECT_EQ(one.data, reinterpret_cast<uint8_t *>(&one));   // kept on failure
    EXPECT_EQ(LockOneRsc(&one, 2, RscType("lvl_")), 1);

    UnlockRsc(pairs, 4);
    EXPECT_EQ(pairs[0].handle, nullptr);   // archive pairs are cleared
    EXPECT_EQ(pairs[0].data, nullptr);

    // A pair owning its content is freed but left as it was; a pair without
    // data is left alone even with a handle.
    uint8_t *owned = static_cast<uint8_t *>(Malloc(8));
    LockedResource mixed[2] = {{nullptr, owned}, {one.handle, nullptr}};
    UnlockRsc(mixed, 2);
    EXPECT_EQ(mixed[0].data, owned);
    EXPECT_EQ(mixed[1].handle, one.handle);
    // UnlockRsc skipped this block, so it is still allocated and is released here, once.
    Free(one.handle);
}

TEST_F(Archive, ARecordPastTheEndOfTheDataIsMissing) {
    WriteTestArchive(dir.path(), {{"bg__", 1, Bytes("abcdef")}});
    std::vector<uint8_t> index = ReadBytes(dir.file("index.bin"));
    std::vector<uint8_t> extra = IndexRecord("bg__", 2, 4, 3);          // bytes 4..6: one past
    // Read as signed 32-bit numbers both are -16, and their 32-bit sum wraps to 0xFFFFFFE0, so a
    // careless bounds check could go astray here.
    std::vector<uint8_t> huge = IndexRecord("bg__", 3, 0xFFFFFFF0u, 0xFFFFFFF0u);
    std::vector<uint8_t> inside = IndexRecord("bg__", 4, 2, 4);         // shares bytes: fine
    for (auto *r : {&extra, &huge, &inside}) index.insert(index.end(), r->begin(), r->end());
    WriteBytes(dir.file("index.bin"), index);
    EXPECT_EQ(Get("bg__", 1), "abcdef");
    EXPECT_EQ(Get("bg__", 2), "<missing>");
    EXPECT_EQ(Get("bg__", 3), "<missing>");
    EXPECT_EQ(Get("bg__", 4), "cdef");
}

TEST_F(Archive, WithoutDataEveryResourceIsMissing) {
    WriteTestArchive(dir.path(), {{"bg__", 1, Bytes("abc")}});
    // The index still names the record; only its bytes are gone.
    remove(dir.file("data.bin").c_str());
    EXPECT_EQ(Get("bg__", 1), "<missing>");
}

TEST_F(Archive, AnIndexOfMoreThanAHundredKeepsTheFirstHundred) {
    std::vector<ArchiveEntry> entries;
    // Ids follow the record order, so id 99 is the hundredth record and id 100 the first one
    // dropped.
    for (uint16_t id = 0; id < 130; id++) entries.push_back({"cars", id, Bytes(std::to_string(id))});
    WriteTestArchive(dir.path(), entries);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Get("cars", 99), "99");
    EXPECT_EQ(Get("cars", 100), "<missing>");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("index.bin"), std::string::npos);
    // With no output both sides would be npos and equal, so the check above is what demands a
    // message.
    EXPECT_EQ(said.find('\n'), said.size() - 1);   // said once
    EXPECT_EQ(nbres, 100);
}

TEST_F(Archive, ATruncatedIndexRecordIsIgnored) {
    WriteTestArchive(dir.path(), {{"bg__", 1, Bytes("abc")}, {"bg__", 2, Bytes("de")}});
    std::vector<uint8_t> index = ReadBytes(dir.file("index.bin"));
    // A record takes 14 bytes, so this keeps the first and nine bytes of the second.
    index.resize(14 + 9);
    WriteBytes(dir.file("index.bin"), index);
    EXPECT_EQ(Get("bg__", 1), "abc");
    EXPECT_EQ(Get("bg__", 2), "<missing>");
    EXPECT_EQ(nbres, 1);
}

// A sanitizer's own allocator cannot work under a memory limit: gcc names the
// sanitizers by __SANITIZE_*, clang by __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The nested test keeps __has_feature away from preprocessors that lack it and could not parse the
// call.
#define UNDER_SANITIZER 1
#endif
#endif
#if !defined(UNDER_SANITIZER)
// Running out of memory ends the program with a message, not a quiet exit 0.
TEST_F(Archive, OutOfMemoryIsFatalAndSaysSo) {
    const uint32_t big = 1u << 30;
    WriteTestArchive(dir.path(), {});
    WriteBytes(dir.file("index.bin"), IndexRecord("back", 1, 0, big));
    FILE *data = fopen(dir.file("data.bin").c_str(), "wb");
    // The file must really reach 1 GiB, or the record would count as missing and no memory would
    // be asked for.
    ASSERT_EQ(ftruncate(fileno(data), off_t(big)), 0);   // sparse: takes no disk
    fclose(data);
    // EXPECT_EXIT runs this in a child process, so the 256 MiB limit never touches the test
    // program itself.
    auto fetchWithLittleMemory = [] {
        rlimit limit = {256u << 20, 256u << 20};
        setrlimit(RLIMIT_AS, &limit);
        DmGetResource(RscType("back"), 1);
    };
    EXPECT_EXIT(fetchWithLittleMemory(), testing::ExitedWithCode(1), "out of memory");
}
#endif

}  // namespace
