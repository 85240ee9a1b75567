// Where the archive is read from: beside the program first, else the system's
// data folder of a build for the system layout.
#include <gtest/gtest.h>

#include <string>

#include "platform/SDLinterface.h"
#include "resources/resources.h"
#include "support/support.h"

namespace {

std::string WithSlash(const TempDir &dir) { return dir.path() + "/"; }

TEST(Layout, TheArchiveBesideTheProgramComesFirst) {
    struct {
        const char *name;
        bool besideProgram, systemFolderGiven;
        bool systemWide;
    } cases[] = {
        {"self-contained build", true, false, false},
        {"self-contained build, archive missing", false, false, false},
        {"system build run from its build folder", true, true, false},
        {"system build installed", false, true, true},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir program, system;
        WriteTestArchive(system.path(), {{"test", 1, {2}}});
        if (c.besideProgram) WriteTestArchive(program.path(), {{"test", 1, {1}}});
        StartHeadlessIn(program);
        EXPECT_STREQ(ArchiveDirectory, LocalDirectory) << "a headless build is self-contained";
        FindArchiveDirectory(c.systemFolderGiven ? WithSlash(system).c_str() : "");
        ResetArchive();
        EXPECT_EQ(InstalledSystemWide(), c.systemWide);
        EXPECT_EQ(ArchiveDirectory, c.systemWide ? WithSlash(system) : WithSlash(program));
        EXPECT_STREQ(LocalDirectory, WithSlash(program).c_str()) << "the program's folder stays";

        // The game reads the archive of the folder chosen, and only that one.
        uint8_t *block = DmGetResource(RscType("test"), 1);
        if (!c.besideProgram && !c.systemWide) {
            EXPECT_EQ(block, nullptr);
        } else {
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(block[4], c.systemWide ? 2 : 1);   // after the length
        }
        Free(block);
    }
    ResetArchive();
}

}  // namespace
