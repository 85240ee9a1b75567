// Every level of the sample packs can be won by a player slower than the
// checker's search: each is played on the headless platform through real
// events by one who lets a waiting car through a crossing whenever no car is
// on it, and whose tap lands a quarter of a second after the car stopped.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "game/FrmMain.h"
#include "game/GameState.h"
#include "platform/headless/headless.h"
#include "resources/resources.h"
#include "support/support.h"

namespace {

constexpr int kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};   // column, row by direction
constexpr int kReactionFrames = 5;   // a quarter of a second from seeing to tapping
constexpr int kSwitchRest = 8;       // frames a switched crossing is left alone: the car gets onto it

bool Horizontal(int direction) { return direction == DirRight || direction == DirLeft; }

struct Crossing {
    int column, row;
    int rest = 0;
};

struct Decision {
    int frame;   // when the tap lands
    const Crossing *crossing;
};

// Lets cars through crossings as they come, one tap per frame at most, each
// tap landing kReactionFrames after the player decided on it.
class Player {
public:
    Player() {
        for (int cell = 0; cell < BOARD_CELLS; cell++)
            if (s.board[cell] == CrossingOpenH || s.board[cell] == CrossingOpenV)
                crossings_.push_back({cell % BOARD_COLUMNS, cell / BOARD_COLUMNS});
    }

    // Watches this frame; the crossing to tap in it, or null. A hand still on
    // the screen (penDown) taps later.
    const Crossing *Tap(int frame, bool penDown) {
        Decide(frame);
        if (penDown || decisions_.empty() || decisions_.front().frame > frame) return nullptr;
        const Crossing *crossing = decisions_.front().crossing;
        decisions_.pop_front();
        return crossing;
    }

private:
    void Decide(int frame) {
        bool decided = false;
        for (Crossing &crossing : crossings_) {
            if (crossing.rest > 0) {
                crossing.rest--;
            } else if (!decided && CarWaitsAt(crossing) && !CarOn(crossing)) {
                crossing.rest = kReactionFrames + kSwitchRest;
                decisions_.push_back({frame + kReactionFrames, &crossing});
                decided = true;
            }
        }
    }
    static bool CarWaitsAt(const Crossing &crossing) {
        bool openHorizontal = s.board[crossing.row * BOARD_COLUMNS + crossing.column] == CrossingOpenH;
        for (int i = 0; i < s.carCount; i++) {
            if (s.carX[i] % CELL_SIZE || s.carY[i] % CELL_SIZE) continue;
            int direction = s.carDir[i];
            if (Horizontal(direction) == openHorizontal) continue;
            if (s.carX[i] / CELL_SIZE + kStep[direction][0] == crossing.column &&
                s.carY[i] / CELL_SIZE + kStep[direction][1] == crossing.row)
                return true;
        }
        return false;
    }
    static bool CarOn(const Crossing &crossing) {
        for (int i = 0; i < s.carCount; i++) {
            if ((s.carX[i] + 8) / CELL_SIZE == crossing.column &&
                (s.carY[i] + 8) / CELL_SIZE == crossing.row)
                return true;
        }
        return false;
    }
    std::vector<Crossing> crossings_;
    std::deque<Decision> decisions_;
};

void Step() {
    EventRecord event = {};
    EvtGetEvent(&event, 0);
    FrmMainEvent(&event);
}

class SampleLevels : public testing::Test {
protected:
    void SetUp() override {
        StartHeadlessIn(dir);   // makes TrackPacks; the archive is read when first asked for
        const std::string build = VANTOREL_BUILD_DIR;
        for (const char *file : {"index.bin", "data.bin", "TrackPacks/rush-hour.pdb",
                                 "TrackPacks/switchbacks.pdb"}) {
            std::vector<uint8_t> bytes = ReadBytes(build + "/" + file);
            ASSERT_FALSE(bytes.empty()) << file;
            WriteBytes(dir.file(file), bytes);
        }
        HeadlessClearEvents();
        s = GameState{};
        NBLEVELS[0] = DEFAULT_PACK_LEVELS;
        InitResources();
        FrmMainInit();
    }
    void TearDown() override {
        FrmMainClose();
        ReleaseResources();
        HeadlessClearEvents();
    }

    // Plays level of pack to its end; the state it ends in.
    int32_t Play(int16_t pack, uint16_t level) {
        s.pack = pack;
        Level[pack] = level;
        s.state = LevelStart;
        Step();   // the level is loaded
        Step();   // the board is drawn, standing ready
        HeadlessTap(80, 180);   // the bottom strip starts it
        Step();
        Step();
        Player player;
        const int limit = 40 * 255 + 100;   // longer than any clock
        // One event a frame: a tap is a pen down, and the pen up the next frame.
        bool penDown = false;
        int x = 0, y = 0;
        for (int frame = 0; frame < limit && s.state == Playing; frame++) {
            const Crossing *tap = player.Tap(frame, penDown);
            if (penDown) {
                HeadlessPenUp(x, y);
                penDown = false;
            } else if (tap) {
                x = HeadlessDeviceX(tap->column * CELL_SIZE + 8);
                y = HeadlessDeviceY(TOP_BAR_HEIGHT + tap->row * CELL_SIZE + 8);
                HeadlessPenDown(x, y);
                penDown = true;
            }
            Step();
        }
        return s.state;
    }
    TempDir dir;
};

TEST_F(SampleLevels, EveryLevelCanBeWon) {
    ASSERT_EQ(NBPACKS, 3);
    for (int16_t pack = 1; pack < NBPACKS; pack++) {
        for (uint16_t level = 0; level < NBLEVELS[pack]; level++) {
            SCOPED_TRACE(testing::Message() << PackName[pack] << " level " << level + 1);
            int32_t end = Play(pack, level);
            EXPECT_EQ(end, LevelDone) << "cars left " << s.carCount << ", time left " << s.timeLeft
                                      << " of " << s.timeLimit * 4;
        }
    }
}

}  // namespace
