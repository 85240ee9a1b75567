// The simulation, played frame by frame through real events: stops at closed
// crossings, turns, collisions, waves, deliveries, the clock, and what the
// frame update draws and copies.
#include <cstring>
#include <vector>

#include "game/Step.h"
#include "game_fixture.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "resources/resources.h"

namespace {

// A level without depots or waves, for tests that place tiles and cars themselves. Each unit of
// time is worth 40 frames, so the default of 255 gives 10200 and the clock does not interfere. The
// value is stored in one byte and has to stay within 0 to 255.
LevelText Empty(int time = 255) {
    LevelText level;
    level.time = uint8_t(time);
    return level;
}

class PlayTest : public GameTest {
protected:
    // Loads the level afresh and starts it, so a test can call this once for each of its cases.
    // The drawing frame is over when it returns, and no frame has been counted yet.
    void Play(const LevelText &level) {
        StartWith({LevelBytes(level)});
        StartSelectedLevel();
    }

    // Adds a car through the rules and then overwrites its place in pixels, so that it can start
    // between cells or off the board. The index assumes that the car was added, so there must be
    // room below MAX_CARS. Kind comes before direction here, the other way round from StepAddCar.
    int32_t Inject(int kind, int direction, int x, int y) {
        StepAddCar(&s, 0, 0, direction, kind);
        int32_t car = s.carCount - 1;
        s.carX[car] = x;
        s.carY[car] = y;
        return car;
    }

    // Changes the cell alone and makes no entry in the depot table, so tests that need a depot put
    // it into the level's rows.
    void SetTile(int column, int row, int tile) { s.board[row * BOARD_COLUMNS + column] = uint8_t(tile); }

    // Plays frames until the state leaves Playing or the count runs out.
    int Frames(int count) {
        // The frame that ends play is counted too, so the result tells in which frame a crash or a
        // time-out came.
        int played = 0;
        while (played < count && s.state == Playing) {
            Idle();
            played++;
        }
        return played;
    }

    // Looks for one copied rectangle that is exactly the board: 144 logical rows are 216 device
    // rows, and they begin at 48, below the top strip and the scaled top bar. Smaller copies
    // inside the band do not count.
    bool RefreshedBoardBand() {
        for (int i = 0; i < HeadlessRefreshCount(); i++) {
            HeadlessRect r = HeadlessRefreshAt(i);
            if (r.x == 0 && r.y == 48 && r.width == 240 && r.height == 216) return true;
        }
        return false;
    }
};

// The timer goes from 2 to 1 to 0, and the frame that reaches 0 releases the wave and sets the
// timer to twice the level's interval.
TEST_F(PlayTest, FirstFrameOnlyDrawsThenTheFirstWaveComesOnTheSecond) {
    Play(Ring());
    EXPECT_EQ(s.carCount, 0);
    EXPECT_EQ(s.waveTimer[0], 2) << "the drawing frame does not count";
    Frames(1);
    EXPECT_EQ(s.waveTimer[0], 1);
    EXPECT_EQ(s.carCount, 0);
    Frames(1);
    ASSERT_EQ(s.carCount, 2) << "one car from each kind-0 depot";
    EXPECT_EQ(s.wavesLeft[0], 0);
    EXPECT_EQ(s.waveTimer[0], 20) << "interval 10 is 20 frames";
}

TEST_F(PlayTest, CarWaitsAtTheClosedCrossingUntilItIsTapped) {
    Play(Ring());
    // Sixty frames are enough for one car to get home and for the other to reach the crossing,
    // where it then stands.
    Frames(60);
    ASSERT_EQ(s.state, Playing);
    ASSERT_EQ(s.carCount, 1) << "the car going round the other way is home";
    EXPECT_EQ(s.score, 5);
    EXPECT_EQ(s.carX[0], 32) << "right edge at the crossing's left edge";
    EXPECT_EQ(s.carY[0], 0);
    PenDown(3 * 16 + 8, 16 + 8);
    EXPECT_EQ(s.board[3], CrossingOpenH);
    // The count is an upper limit, since Frames stops as soon as the state becomes LevelDone.
    Frames(200);
    EXPECT_EQ(s.state, LevelDone) << "every car delivered";
    EXPECT_EQ(s.carCount, 0);
}

TEST_F(PlayTest, TapsOnlySwitchCrossings) {
    Play(Ring());
    std::vector<uint8_t> before(s.board, s.board + BOARD_CELLS);
    PenDown(2 * 16 + 8, 16 + 8);    // plain track
    // Screen row 8 lies within the 16 rows of the top bar, so this press is above the board
    // although its column is the crossing's.
    PenDown(3 * 16 + 8, 8);         // the top bar above the crossing
    EXPECT_EQ(std::vector<uint8_t>(s.board, s.board + BOARD_CELLS), before);
    PenDown(3 * 16 + 8, 16 + 8);
    // The point (49, 31) is still column 3 and row 0, in the cell's last pixel row. The first
    // press opens the crossing across and this one turns it back.
    PenDown(3 * 16 + 1, 16 + 15);   // same cell, twice switched
    EXPECT_EQ(s.board[3], CrossingOpenV);
}

// The crossing's corner is at (64, 32), and a car stops one cell short of it: at x 48 or 80 on the
// row, at y 16 or 48 on the column. The cars have 32 or 64 pixels to go at 2 a frame, so 40 frames
// suffice.
TEST_F(PlayTest, CarsStopInFrontOfAClosedCrossingFromEachSide) {
    struct {
        int direction, x, y, crossing, stopX, stopY;
    } cases[] = {
        {DirRight, 16, 32, CrossingOpenV, 48, 32},  {DirLeft, 112, 32, CrossingOpenV, 80, 32},
        {DirDown, 64, -16, CrossingOpenH, 64, 16},  {DirUp, 64, 112, CrossingOpenH, 64, 48},
    };
    for (const auto &c : cases) {
        Play(Empty());
        SetTile(4, 2, c.crossing);
        Inject(0, c.direction, c.x, c.y);
        Frames(40);
        EXPECT_EQ(s.carX[0], c.stopX) << "direction " << c.direction;
        EXPECT_EQ(s.carY[0], c.stopY) << "direction " << c.direction;
    }
}

TEST_F(PlayTest, CurvesTurnACarOnceItStandsOnThem) {
    // Both tables are indexed by direction in the order up, right, down, left, and depend on the
    // directions being numbered that way.
    const int dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
    struct {
        int tile, from, to;
    } cases[] = {{CurveBottomRight, DirUp, DirRight}, {CurveBottomRight, DirLeft, DirDown},
                 {CurveBottomLeft, DirUp, DirLeft},   {CurveBottomLeft, DirRight, DirDown},
                 {CurveTopLeft, DirDown, DirLeft},    {CurveTopLeft, DirRight, DirUp},
                 {CurveTopRight, DirDown, DirRight},  {CurveTopRight, DirLeft, DirUp}};
    for (const auto &c : cases) {
        Play(Empty());
        SetTile(4, 4, c.tile);
        // Starts the car two cells before the curve, against its direction. A car going up begins
        // at (64, 96) and reaches (64, 64) after 16 frames.
        Inject(0, c.from, 64 - 32 * dx[c.from], 64 - 32 * dy[c.from]);
        // Goes frame by frame and stops at the turn itself, so the place checked below is the one
        // where the direction changed. The car turns when it stands exactly on the curve and moves
        // off in the next frame.
        for (int frame = 0; frame < 40 && s.carDir[0] == c.from; frame++) Frames(1);
        EXPECT_EQ(s.carDir[0], c.to) << "tile " << c.tile << " from " << c.from;
        EXPECT_EQ(s.carX[0], 64) << "tile " << c.tile << " from " << c.from;
        EXPECT_EQ(s.carY[0], 64) << "tile " << c.tile << " from " << c.from;
        Frames(1);
        EXPECT_EQ(s.carX[0], 64 + CAR_SPEED * dx[c.to]);
        EXPECT_EQ(s.carY[0], 64 + CAR_SPEED * dy[c.to]);
    }
}

TEST_F(PlayTest, ACarCatchingUpWithAWaitingCarCrashesIntoIt) {
    Play(Empty());
    SetTile(3, 2, CrossingOpenV);
    Inject(0, DirRight, 32, 32);   // waits in front of the crossing
    Inject(1, DirRight, 20, 32);
    // The second car goes from 20 to 22, 24 and 26 while the first stands at 32. A gap of 8 is
    // still no crash, but the third frame leaves 6. The crash is placed midway, at x 29.
    EXPECT_EQ(Frames(10), 3);
    EXPECT_EQ(s.state, Crash);
    ASSERT_EQ(s.crashCount, 1);
    EXPECT_EQ(s.crashX[0], (32 + 26) / 2);
    EXPECT_EQ(s.crashY[0], 32);
}

// A car on row 2 moving right meets one on column 3 moving down; they collide
// only where one coordinate is equal and the other within 7 pixels.
TEST_F(PlayTest, PerpendicularCarsCollideOnlyWithinSevenPixels) {
    // The places are those before the frame, in which both cars move 2 pixels. From 38 and 30 the
    // row is shared but the gap is 8, so no crash. From 40 and 30 the gap is 6, and the crash is
    // midway between 42 and 48, at 45. From 42 and 28 they come to (44, 32) and (48, 30), close
    // but with neither coordinate equal.
    struct {
        int rightX, downY;
        bool crash;
        int crashX;
    } cases[] = {{38, 30, false, 0}, {40, 30, true, 45}, {48, 30, true, 49}, {42, 28, false, 0}};
    for (const auto &c : cases) {
        Play(Empty());
        SetTile(3, 2, TileCrossing);
        Inject(0, DirRight, c.rightX, 32);
        Inject(1, DirDown, 48, c.downY);
        Frames(1);
        EXPECT_EQ(s.crashCount, c.crash ? 1 : 0) << "right-mover at " << c.rightX;
        if (c.crash) {
            EXPECT_EQ(s.crashX[0], c.crashX);
            EXPECT_EQ(s.crashY[0], 32);
        }
    }
}

// Two characters make a cell, the depot's kind and its direction, so these depots stand in column
// 0 of rows 0 and 4.
LevelText TwoDepotsOfKindZero() {
    LevelText level;
    level.rows = {"0>..................",
                  "....................",
                  "....................",
                  "....................",
                  "0>.................."};
    level.waves[0] = 2;
    level.intervals[0] = 5;
    return level;
}

TEST_F(PlayTest, TwoDepotsOfAKindReleaseTwoCarsPerWave) {
    Play(TwoDepotsOfKindZero());
    Frames(2);
    EXPECT_EQ(s.carCount, 2);
    // The count is of waves, not cars: two cars came out and it fell by one.
    EXPECT_EQ(s.wavesLeft[0], 1);
    EXPECT_EQ(s.carY[1], 64) << "cars come in depot-table order";
}

TEST_F(PlayTest, A31stCarIsNotCreatedButTheWaveCounts) {
    Play(TwoDepotsOfKindZero());
    // Leaves room for one car while two depots are due to release. The fillers keep a cell's
    // distance at equal speed, so they do not run into each other, and row 8 is clear of both
    // depots.
    for (int i = 0; i < MAX_CARS - 1; i++) Inject(2, DirLeft, 16 * i, 128);
    Frames(2);
    EXPECT_EQ(s.carCount, MAX_CARS);
    EXPECT_EQ(s.wavesLeft[0], 1);
}

TEST_F(PlayTest, ADeliveredCarScoresFiveAndKeepsTheOthersInOrder) {
    LevelText level = Empty();
    level.rows = {"....................", "....................", "....................",
                  "....................", "....................", "..........1>........"};
    Play(level);
    Inject(0, DirLeft, 144, 0);
    // The depot is in column 5 of row 5, at (80, 80), and one step of 2 pixels puts the car
    // exactly there. Being the middle one of three, it leaves a gap in the table that the last car
    // has to close.
    Inject(1, DirRight, 78, 80);   // arrives on its depot this frame
    Inject(2, DirLeft, 144, 128);
    Frames(1);
    ASSERT_EQ(s.carCount, 2);
    EXPECT_EQ(s.score, 5);
    EXPECT_EQ(s.carKind[0], 0);
    EXPECT_EQ(s.carKind[1], 2);
    EXPECT_EQ(ReadText(HeadlessScreen() + TOP_STRIP_ROWS * DEVICE_WIDTH, 132, 4, 5, NormalColours),
              "00005");
}

TEST_F(PlayTest, ScoreShowsFiveDigitsFromTheStart) {
    Play(Ring());
    EXPECT_EQ(ReadText(HeadlessScreen() + TOP_STRIP_ROWS * DEVICE_WIDTH, 132, 4, 5, NormalColours),
              "00000");
}

TEST_F(PlayTest, ACarAboutToEnterADepotHoldsThatKindsWave) {
    for (bool carAhead : {false, true}) {
        LevelText level = Empty();
        level.rows = {"....................", "....................", "..........0>........"};
        level.waves[0] = 3;
        Play(level);
        s.waveTimer[0] = 5;
        // One step brings the car to x 64, the cell just before the depot at x 80. Its kind is 1
        // and the depot's is 0, so it is the depot's kind whose wave is held back.
        if (carAhead) Inject(1, DirRight, 62, 32);
        Frames(1);
        EXPECT_EQ(s.waveTimer[0], carAhead ? 15 : 4) << "car ahead: " << carAhead;
    }
}

TEST_F(PlayTest, DepotsBlinkBeforeTheirWave) {
    LevelText level = Empty();
    level.rows = {"....................", "....................", "..........0>........"};
    level.waves[0] = 3;
    level.intervals[0] = 10;
    Play(level);
    const uint16_t normal = To565(TileColour(50));   // kind 0, turned once
    int inverted = 0;
    for (int frame = 0; frame < 50; frame++) {
        Frames(1);
        int32_t timer = s.waveTimer[0];
        // Within the last ten frames the second bit of the timer decides, so the depot is inverted
        // at 10, 7, 6, 3 and 2 and normal at the values between.
        bool blinkPhase = timer <= 10 && (timer & 2);
        inverted += blinkPhase;
        EXPECT_EQ(ScreenPixel(5 * 16 + 8, 2 * 16 + 16 + 8), blinkPhase ? uint16_t(~normal) : normal)
            << "frame " << frame << " timer " << timer;
    }
    // Makes sure that the loop really met inverted frames, since the comparison above would also
    // pass if the timer never came into the blinking range.
    EXPECT_GT(inverted, 4);
}

TEST_F(PlayTest, DepotsAreDrawnOverCars) {
    LevelText level = Empty();
    level.rows = {"....................", "....................", "..........1>........"};
    Play(level);
    s.waveTimer[1] = 40;   // far from blinking
    // The step to x 80 puts the car squarely on the depot's cell, whose middle is sampled below.
    Inject(0, DirRight, 78, 32);
    Frames(1);
    EXPECT_EQ(ScreenPixel(5 * 16 + 8, 2 * 16 + 16 + 8), To565(TileColour(54)));
}

TEST_F(PlayTest, ACarOffTheBoardKeepsGoingAndIsClipped) {
    Play(Empty());
    Inject(3, DirLeft, 8, 32);
    Frames(20);
    EXPECT_EQ(s.carCount, 1);
    // Twenty frames at 2 pixels carry the car from 8 to -32, two cells beyond the left edge, and
    // it is still in the table.
    EXPECT_EQ(s.carX[0], 8 - 40);
    const uint16_t car = To565(CarColour(3));
    // Without clipping, pixels left of column 0 would land at the end of the row above, so the
    // last 24 columns are searched for the car's colour.
    for (int row = 0; row < DEVICE_HEIGHT; row++)
        for (int column = DEVICE_WIDTH - 24; column < DEVICE_WIDTH; column++)
            ASSERT_NE(BitmapPixels(Offscreen)[row * DEVICE_WIDTH + column], car)
                << "car pixels wrapped to device (" << column << ", " << row << ")";
}

TEST_F(PlayTest, MoreThanTwentyDirtyCellsCopyTheBoardBand) {
    for (int cars : {3, 12}) {
        Play(Empty());
        // The offset of 4 makes each car straddle two cells. Eight stand on row 0 and the rest on
        // row 3, a cell apart and equally fast, so no crash ends the frame early.
        for (int i = 0; i < cars; i++) Inject(0, DirRight, 16 * (i % 8) + 4, 16 * (i / 8) * 3);
        // Forgets the copies made while the level was started, so that the band can be found only
        // if the one frame below copied it.
        HeadlessClearRefreshes();
        Frames(1);
        // UpdateRectNB goes on counting beyond MAX_DIRTY_RECTS, which is how the frame can tell
        // that there were too many cells.
        EXPECT_EQ(UpdateRectNB > MAX_DIRTY_RECTS, cars == 12);
        EXPECT_EQ(RefreshedBoardBand(), cars == 12) << cars << " cars";
    }
}

TEST_F(PlayTest, TimeBarChangesColourAsItShrinks) {
    // The bar has 32 pixels for 400 frames, rounded down, and the frame counts down before it
    // draws: 225 becomes 224, which gives 17. Up to half the bar, 16 pixels, it is yellow, and up
    // to a quarter, 8, it is red.
    struct {
        int32_t timeLeft, width;
        Rgb colour;
    } cases[] = {{225, 17, {0, 255, 0}}, {212, 16, {255, 255, 0}},
                 {125, 9, {255, 255, 0}}, {112, 8, {255, 0, 0}}};
    Play(Ring());   // time value 10: 400 frames, the bar 32 pixels
    EXPECT_EQ(ScreenPixel(82 + 31, 7), RGB_Color(0, 255, 0));
    for (const auto &c : cases) {
        s.timeLeft = c.timeLeft;
        Frames(1);
        // The last pixel of the bar and the first one after it together fix the width exactly.
        EXPECT_EQ(ScreenPixel(82 + c.width - 1, 7), To565(c.colour)) << "width " << c.width;
        EXPECT_EQ(ScreenPixel(82 + c.width, 7), 0) << "width " << c.width;
    }
}

// A level that has neither cars nor waves does not count as done. It runs through its 40 frames
// and ends as GameOver.
TEST_F(PlayTest, ALevelWithoutCarsEndsByTimeOut) {
    Play(Empty(1));
    EXPECT_EQ(s.timeLeft, 40);
    EXPECT_EQ(Frames(100), 40);
    EXPECT_EQ(s.state, GameOver);
    EXPECT_EQ(s.timeLeft, 0);
}

}  // namespace

namespace {

// Level descriptions come from outside (track packs): what they hold beyond
// the game's limits is read so that no table overflows and every level ends.
class OutsideLevelTest : public GameTest {
protected:
    void PlayBytes(const std::vector<uint8_t> &bytes) {
        StartWith({bytes});
        StartSelectedLevel();
    }
};

TEST_F(OutsideLevelTest, TilesWithoutMeaningAreEmpty) {
    std::vector<uint8_t> bytes(LEVEL_DATA_SIZE, 0);
    // The first six codes lie just outside the ranges that have a picture, or at the top of the
    // byte. The last three have a meaning and must be kept, and 47 is a depot, hence the count of
    // one below.
    const uint8_t codes[] = {6, 11, 16, 31, 48, 255, TileStraightH, CurveTopRight, 47};
    for (size_t i = 0; i < sizeof codes; i++) bytes[i] = codes[i];
    bytes[LEVEL_TIME] = 10;
    PlayBytes(bytes);
    const uint8_t read[] = {0, 0, 0, 0, 0, 0, TileStraightH, CurveTopRight, 47};
    for (size_t i = 0; i < sizeof read; i++) EXPECT_EQ(s.board[i], read[i]) << "code " << int(codes[i]);
    EXPECT_EQ(s.depotCount, 1);
}

TEST_F(OutsideLevelTest, DepotsBeyondTheTenthAreEmpty) {
    std::vector<uint8_t> bytes(LEVEL_DATA_SIZE, 0);
    // Twelve depots seven cells apart reach cell 77 and stay on the board, with the kinds taking
    // turns. The tenth, at cell 63, is the last to get a place in the table, and the two after it
    // are cleared from the board too.
    for (int cell = 0; cell < 12; cell++) bytes[size_t(cell) * 7] = uint8_t(DepotTile(cell % 4, DirDown));
    bytes[LEVEL_WAVES + 0] = 1;
    bytes[LEVEL_TIME] = 10;
    PlayBytes(bytes);
    EXPECT_EQ(s.depotCount, MAX_DEPOTS);
    EXPECT_EQ(s.board[9 * 7], DepotTile(1, DirDown));
    EXPECT_EQ(s.board[10 * 7], TileEmpty);
    EXPECT_EQ(s.board[11 * 7], TileEmpty);
}

TEST_F(OutsideLevelTest, ATimeOfZeroStillEnds) {
    std::vector<uint8_t> bytes(LEVEL_DATA_SIZE, 0);
    PlayBytes(bytes);
    // Zero is read like a time value of 1, which gives the same 40 frames.
    EXPECT_EQ(s.timeLimit, 10);
    EXPECT_EQ(s.timeLeft, 40);
    for (int frame = 0; frame < 100 && s.state == Playing; frame++) Idle();
    EXPECT_EQ(s.state, GameOver);
}

// No depot could ever release the waves of kind 2, so they are not counted as still to come.
TEST_F(OutsideLevelTest, WavesOfAKindWithoutDepotAreDropped) {
    LevelText level;
    level.rows = {"0v.................."};
    level.waves[0] = 2;
    level.waves[2] = 5;
    PlayBytes(LevelBytes(level));
    EXPECT_EQ(s.wavesLeft[0], 2);
    EXPECT_EQ(s.wavesLeft[2], 0);
}

TEST_F(OutsideLevelTest, AMissingLevelLeadsBackToTheMenu) {
    StartWith({LevelBytes(Ring())});
    // Takes away the description of level 3 after loading, so that the level start finds nothing
    // there. A single pass then leads to the menu's waiting state.
    UnlockRsc(&Lvl_[0][3], 1);
    Level[0] = 3;
    s.state = LevelStart;
    Idle();
    EXPECT_EQ(s.state, MenuInput);
}

// A level stands ready until a release on the board or a strip: a press on its
// crossing switches nothing, and from the release on the frames are the rules'
// own from the level's load, frame for frame.
TEST_F(PlayTest, TheLevelStandsReadyAndThenPlaysTheRulesFramesFromItsLoad) {
    // Goes through the menu by hand instead of calling Play, because the level has to be seen
    // while it still stands ready.
    StartWith({LevelBytes(Ring())});
    Idle();   // MenuStart, MenuDraw
    Tap(80, 125);
    Idle(2);   // the level's load, then its ready board
    ASSERT_EQ(Pause, PauseReady);
    // A full copy of the state, which StepFrame later plays forward on its own, without a tap, as
    // the measure for the real game.
    GameState rules = s;   // as loaded: no frame played
    for (int i = 0; i < 20; i++) Idle();
    EXPECT_EQ(StepFramesPlayed(&s), 0) << "the clock stands still";
    EXPECT_EQ(ShownStrip(), StripTapToStart);
    EXPECT_EQ(OffscreenPixel(1 * 16 + 4, 16 + 4), To565(CarColour(0))) << "the first car waits on its depot";
    const int crossing = 3;   // column 3 of row 0, closed
    PenDown(crossing * 16 + 8, 16 + 8);
    EXPECT_EQ(Pause, PauseReady) << "a press only";
    // The release starts the level. It falls on the crossing on purpose, to show that the starting
    // tap does not reach the board.
    PenUp(crossing * 16 + 8, 16 + 8);
    ASSERT_EQ(Pause, PauseOff);
    EXPECT_EQ(s.board[crossing], rules.board[crossing]) << "the starting tap switches nothing";
    EXPECT_EQ(ShownStrip(), StripInPlay);
    for (int frame = 1; frame <= 120 && s.state == Playing; frame++) {
        Idle();
        StepFrame(&rules, STEP_NO_CELL, STEP_NO_CELL, nullptr);
        // Compares the whole state byte for byte after each frame, so a difference that is not
        // drawn is found too, in the frame where it first appears.
        ASSERT_EQ(std::memcmp(&s, &rules, sizeof s), 0) << "frame " << frame;
    }
}

}  // namespace
