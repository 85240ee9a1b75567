// A save killed at any moment, alone or beside another instance saving into the
// same folder, leaves each file it writes wholly one version.
#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/main.h"
#include "prefs_fixture.h"
#include "resources/resources.h"

namespace {

const char *const SavedFiles[] = {"pref0.prf", "pref1.prf", "ZRHISCORES.BIN"};

}  // namespace

// Two games that differ in every file a save writes.
class InterruptedSave : public PrefsTest {
protected:
    void Prepare(int which) {
        s = GameState{};
        SetUpGameInPlay();
        s.score = which ? 4321 : 1234;
        s.carX[0] = which ? 40 : 22;
        memset(ScoreTable, 0, sizeof ScoreTable);
        for (int32_t i = 0; i < SCORE_SLOTS; i++) PutScore(i, which ? 5000 - i : 300 - i);
    }

    std::vector<Bytes> SavedContent() {
        std::vector<Bytes> content;
        for (const char *name : SavedFiles) content.push_back(ReadFile(name));
        return content;
    }
};

// Saves finished by the child, seen by the parent: kills are aimed after a
// chosen number of whole saves and then somewhere inside the next one.
static std::atomic<int> *SharedSaveCount() {
    void *page = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return page == MAP_FAILED ? nullptr : new (page) std::atomic<int>(0);
}

// Saving children, killed at random moments hundreds of times: after each kill
// every file holds wholly one of the two versions written. With two children
// saving into one folder, neither may publish the other's unfinished file.
class KilledSaves : public InterruptedSave, public ::testing::WithParamInterface<int> {};

TEST_P(KilledSaves, EveryFileIsWhollyOneVersion) {
    const int children = GetParam();
    std::vector<Bytes> versions[2];
    for (int which : {1, 0}) {
        Prepare(which);
        SavePref();
        versions[which] = SavedContent();
    }
    // One save's duration sets how far into a save a kill may land.
    auto start = std::chrono::steady_clock::now();
    SavePref();
    const long saveMicros = std::max<long>(
        1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
               .count());

    std::atomic<int> *saves = SharedSaveCount();
    ASSERT_NE(saves, nullptr);
    std::mt19937 random(7);
    int seen[2] = {0, 0};
    for (int round = 0; round < 300; round++) {
        saves->store(0);
        const int wholeSaves = int(random() % 2);
        std::vector<pid_t> savers;
        for (int c = 0; c < children; c++) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                for (int n = 1 - c;; n ^= 1) {
                    Prepare(n);
                    SavePref();
                    saves->fetch_add(1);
                }
            }
            savers.push_back(child);
        }
        while (saves->load() < wholeSaves * children) usleep(20);
        usleep(useconds_t(random() % (2 * saveMicros + 1)));
        for (pid_t child : savers) kill(child, SIGKILL);
        for (pid_t child : savers) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child was killed, not ended";
        }

        const std::vector<Bytes> now = SavedContent();
        for (size_t f = 0; f < now.size(); f++) {
            bool first = now[f] == versions[0][f], second = now[f] == versions[1][f];
            ASSERT_TRUE(first || second) << SavedFiles[f] << " torn in round " << round << ", "
                                         << now[f].size() << " bytes";
            seen[second]++;
        }
    }
    munmap(saves, sizeof *saves);
    // Kills landed after saves of one game and of the other.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

INSTANTIATE_TEST_SUITE_P(Savers, KilledSaves, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 1 ? std::string("OneChild")
                                                    : std::string("TwoChildrenInOneFolder");
                         });
