// Raw device events become the game's event records.
#include <gtest/gtest.h>

#include "platform/SDLinterface.h"
#include "platform/headless/headless.h"
#include "support/support.h"

namespace {

class Events : public ::testing::Test {
protected:
    void SetUp() override {
        StartHeadlessIn(dir);
        Key = 0;
    }
    // The next record, starting from a record whose fields hold a marker value.
    EventRecord Next() {
        EventRecord event = {-1, 1111, 2222, 3333};
        EvtGetEvent(&event, 0);
        return event;
    }
    TempDir dir;
};

struct PenCase {
    int x, y;
    int32_t kind;
    int16_t penX, penY;   // 1111 / 2222: left untouched
    uint16_t keyChar;     // 3333: left untouched
};

TEST_F(Events, PenDownAcrossTheBands) {
    const PenCase cases[] = {
        {239, 0, EventAppStop, 1111, 2222, 0},         // the close mark: a stop of no key
        {217, 23, EventAppStop, 1111, 2222, 0},
        {216, 10, EventKeyDown, 1111, 2222, KeyPauseOnly},   // rest of the top strip pauses
        {0, 24, EventPenDown, 0, 0, 3333},             // first board pixel
        {239, 263, EventPenDown, 159, 159, 3333},      // last board pixel
        {120, 265, EventPenDown, 80, 160, 3333},       // one row below the logical screen
        {120, 266, EventKeyDown, 80, 161, KeyPauseOnly},   // the bottom strip pauses
        {120, 319, EventKeyDown, 80, 196, KeyPauseOnly},
    };
    for (const PenCase &c : cases) {
        HeadlessPenDown(c.x, c.y);
        EventRecord e = Next();
        SCOPED_TRACE(testing::Message() << "tap at " << c.x << "," << c.y);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.penX, c.penX);
        EXPECT_EQ(e.penY, c.penY);
        EXPECT_EQ(e.keyChar, c.keyChar);
    }
}

TEST_F(Events, PenUpIsMappedWithoutStripTests) {
    const PenCase cases[] = {
        {30, 0, EventPenUp, 20, -16, 3333},
        {30, 23, EventPenUp, 20, 0, 3333},
        {239, 319, EventPenUp, 159, 196, 3333},
    };
    for (const PenCase &c : cases) {
        HeadlessPenUp(c.x, c.y);
        EventRecord e = Next();
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.penX, c.penX);
        EXPECT_EQ(e.penY, c.penY);
        EXPECT_EQ(e.keyChar, c.keyChar);
    }
}

TEST_F(Events, KeysAndTheKeyBits) {
    HeadlessKeyDown(27);
    HeadlessKeyUp(27);
    HeadlessKeyDown(274);
    HeadlessKeyUp(274);
    HeadlessKeyUp(112);
    HeadlessKeyUp(97);   // not one of the six
    HeadlessKeyDown(0x10505);

    EventRecord e = Next();
    EXPECT_EQ(e.kind, EventKeyDown);
    EXPECT_EQ(e.keyChar, 27);
    e = Next();
    EXPECT_EQ(e.kind, EventAppStop);
    EXPECT_EQ(e.keyChar, 27) << "the stop names Escape, whose release it is";
    e = Next();
    EXPECT_EQ(e.kind, EventKeyDown);
    EXPECT_EQ(e.keyChar, 274);
    EXPECT_EQ(Next().kind, EventNil);
    EXPECT_EQ(KeyCurrentState(), 0x04u);
    EXPECT_EQ(Next().kind, EventNil);
    EXPECT_EQ(KeyCurrentState(), 0x05u);
    EXPECT_EQ(Next().kind, EventNil);
    EXPECT_EQ(KeyCurrentState(), 0x05u);
    EXPECT_EQ(Next().keyChar, 0x0505);   // the low 16 bits of the symbol

    HeadlessKeyUp(274);   // a second release flips the bit back
    Next();
    EXPECT_EQ(KeyCurrentState(), 0x01u);
}

// Losing the pointer, the keyboard or the screen (minimised) pauses; only the
// quit of the window or the system stops.
TEST_F(Events, FocusPausesAndQuitStops) {
    struct { int gain, state; int32_t kind; uint16_t keyChar; } cases[] = {
        {1, DEV_APPACTIVE, EventNil, 3333},
        {1, DEV_APPINPUTFOCUS | DEV_APPMOUSEFOCUS, EventNil, 3333},
        {0, DEV_APPMOUSEFOCUS, EventKeyDown, KeyPauseOnly},
        {0, DEV_APPINPUTFOCUS, EventKeyDown, KeyPauseOnly},
        {0, DEV_APPACTIVE, EventKeyDown, KeyPauseOnly},
        {0, DEV_APPMOUSEFOCUS | DEV_APPINPUTFOCUS | DEV_APPACTIVE, EventKeyDown, KeyPauseOnly},
        {0, 0, EventNil, 3333},
    };
    for (auto &c : cases) {
        DeviceEvent raw = {};
        raw.type = DEV_ACTIVEEVENT;
        raw.gain = c.gain;
        raw.state = c.state;
        HeadlessQueueEvent(raw);
        EventRecord e = Next();
        EXPECT_EQ(e.kind, c.kind) << "gain " << c.gain << " state " << c.state;
        EXPECT_EQ(e.keyChar, c.keyChar);
    }
    DeviceEvent quit = {};
    quit.type = DEV_QUIT;
    HeadlessQueueEvent(quit);
    EventRecord stop = Next();
    EXPECT_EQ(stop.kind, EventAppStop);
    EXPECT_EQ(stop.keyChar, 0) << "a stop of no key";
    DeviceEvent motion = {};
    motion.type = DEV_MOUSEMOTION;
    HeadlessQueueEvent(motion);
    EXPECT_EQ(Next().kind, EventNil);
}

TEST_F(Events, TheWheelsAreNoTaps) {
    for (int button = 1; button <= 9; button++) {
        for (int type : {DEV_MOUSEBUTTONDOWN, DEV_MOUSEBUTTONUP}) {
            DeviceEvent raw = {};
            raw.type = type;
            raw.button = button;
            raw.x = 120;
            raw.y = 120;
            HeadlessQueueEvent(raw);
            bool wheel = button >= 4 && button <= 7;   // up, down, left, right
            int32_t kind = wheel ? EventNil : type == DEV_MOUSEBUTTONDOWN ? EventPenDown : EventPenUp;
            EXPECT_EQ(Next().kind, kind) << "button " << button << (type == DEV_MOUSEBUTTONDOWN ? " down" : " up");
        }
    }
}

TEST_F(Events, EmptyQueueLeavesTheFieldsAlone) {
    EventRecord e = Next();
    EXPECT_EQ(e.kind, EventNil);
    EXPECT_EQ(e.penX, 1111);
    EXPECT_EQ(e.penY, 2222);
    EXPECT_EQ(e.keyChar, 3333);
}

TEST_F(Events, WaitsUpToItsTimeoutAndNoLonger) {
    EventRecord e;
    uint32_t start = TimGetTicks();
    EvtGetEvent(&e, 3);   // nothing comes: the whole wait passes
    EXPECT_EQ(e.kind, EventNil);
    EXPECT_GE(TimGetTicks() - start, 3u);

    HeadlessPenDown(10, 30, TimGetTicks() + 2);
    start = TimGetTicks();
    EvtGetEvent(&e, 100);   // returns as soon as the event comes
    EXPECT_EQ(e.kind, EventPenDown);
    EXPECT_LT(TimGetTicks() - start, 4u);

    HeadlessPenDown(10, 30, TimGetTicks() + 50);
    start = TimGetTicks();
    EvtGetEvent(&e, 0);   // a zero wait returns at once
    EXPECT_EQ(e.kind, EventNil);
    EXPECT_EQ(TimGetTicks() - start, 0u);
}

TEST(Time, TicksAreMilliseconds) {
    TempDir dir;
    StartHeadlessIn(dir);
    EXPECT_EQ(SysTicksPerSecond(), 1000u);
    uint32_t start = TimGetTicks();
    EXPECT_EQ(SysTaskDelay(1000), 0u);
    EXPECT_EQ(TimGetTicks() - start, 1000u);
}

}  // namespace
