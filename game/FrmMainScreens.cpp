// The screens around play: the main menu and its pages, the crash and game-over
// screens with "try again?", the level summary and the end-of-pack screen.
#include <stdio.h>

#include "game/FrmMain.h"

#include "game/FrmEditor.h"
#include "game/GameState.h"
#include "game/Show.h"
#include "game/main.h"
#include "gif/giflib.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "sound/audiointerface.h"
#include "sound/samples.h"
#include "sound/sndmgr.h"

// A build setting: where players find updates.
const char UpdatesAddress[] = VANTOREL_UPDATES_URL;

enum {
    PagePlay = 0,
    PageScores = 1,
    PageOptions = 2,
    PageExit = 3,
    PageMake = 4,
    PAGES = 5,
    AnyPage = -1,
    ANNOUNCED_PLACES = 5,   // the places the score page shows
};

constexpr TextColours PlayHighlight = {{{255, 128, 128}, {255, 255, 255}, {255, 196, 196}}};
constexpr TextColours AnswerColours = {{{200, 200, 200}, {0, 0, 255}, {100, 100, 220}}};
constexpr TextColours YesHighlight = {{{255, 255, 200}, {128, 128, 255}, {196, 196, 220}}};
constexpr TextColours NoHighlight = {{{255, 255, 255}, {128, 128, 255}, {196, 196, 255}}};

// Returns a reference, so the level arrows and FrmMainNextLevel change the stored choice directly.
// Levels count from 0, and s.pack must be a valid pack here.
static uint16_t &SelectedLevel(void) { return Level[s.pack]; }

static void DeleteTBmp(void) {
    if (TBmp) _BmpDelete(TBmp);
    // Cleared so that a second call does nothing and DrawPicture skips it.
    TBmp = 0;
}

static void FlipScreen(void) { _VideoFlip(0, LOGICAL_SIZE, Offscreen); }
// Copies rows 16 to 159, which leaves the top bar on the screen as it is.
static void FlipBoardBand(void) { _VideoFlip(16, 144, Offscreen); }

// ---- main menu ------------------------------------------------------------------

HandlerEnd FrmMainMenuStart(EventRecord *event) {
    if (ShowTrying()) return FrmEditorTryEnded(event);   // left from the try's pause
    ShowLeave();
    Pause = 0;
    ShowBottomStrip(StripInPlay);
    UpdateRectNB = 0;
    s.score = 0;
    s.carCount = 0;
    s.crashCount = 0;
    if (!Offscreen) Offscreen = _CreateOffScreen();
    TBmp = BmpCreateFromGifRsc(RscType("back"), 1);
    StopSample(0);
    _WinSetDrawWindow(Offscreen);
    snd = LoadCompressedSoundHead(RscType("zik_"), 0);
    s.state = MenuDraw;
    return EndSameEvent;
}

// "show me" on the play page (below, with the menu's hotspots).
static void DrawShowMe(const TextColours &colours);
static void DrawShowMeItem(void);
// On the pale top of the card, centred: device columns 85 to 154, rows 84 to 146.
enum { PREVIEW_X = 57, PREVIEW_Y = 56 };

static void DrawPlayPage(void) {
    const uint8_t *board = SelectedLevelData();
    if (board) DrawLevelPreview(board, PREVIEW_X, PREVIEW_Y);
    char number[8];
    int level = SelectedLevel() + 1;
    snprintf(number, sizeof number, level <= 9 ? " %d" : "%d", level);
    DrawText(30, 100, "level:", NormalColours);
    DrawText(102, 100, number, NormalColours);
    DrawText(90, 100, "<", NormalColours);
    DrawText(120, 100, ">", NormalColours);
    DrawShowMeItem();
}

// The level being made, in small.
static void DrawMakePage(void) {
    DrawLevelPreview(FrmEditorLevel(), PREVIEW_X, PREVIEW_Y);
    DrawCentred(100, "your own level", NormalColours);
}

static void DrawScorePage(void) {
    LoadFont(1);
    Darker(50, 60, 110, 115);
    for (int i = 0; i < ANNOUNCED_PLACES; i++) {
        char place[4];
        snprintf(place, sizeof place, "%d:", i + 1);
        int32_t y = 65 + 9 * i;
        DrawText(60, y, place, NormalColours);
        DrawInt(GetScore(i), 80, y);
    }
    LoadFont(0);
}

// A row's label, white on black like the values; the row the keys change is
// underlined.
static void DrawRowLabel(int32_t row, int32_t y, const char *label) {
    DrawText(30, y, label, NormalColours);
    if (row == optionRow) Bar(30, y + 10, TextSize(label), 1, 0xFFFF);
}

static void DrawOptionsPage(void) {
    if (!SoundAvailable()) optionRow = 0;
    Darker(30, 56, 130, 115);
    DrawRowLabel(0, 58, "track pack :");
    LoadFont(1);
    DrawCentred(71, PackName[s.pack], NormalColours);
    LoadFont(0);
    DrawText(30, 70, "<", NormalColours);
    DrawText(120, 70, ">", NormalColours);
    if (!SoundAvailable()) return;
    DrawRowLabel(1, 88, "volume :");
    DrawText(30, 100, "<", NormalColours);
    DrawText(120, 100, ">", NormalColours);
    Darker(40, 100, 120, 112);
    Bar(40, 100, GetVol() * 5 / 2, 12, 0xFFFF);
}

HandlerEnd FrmMainMenuDraw(EventRecord *) {
    s.state = MenuInput;
    if (snd) SetSample(0, snd, 256, SND_RATE);   // keeps playing when it already is
    lastTime = TimGetTicks();
    _WinSetDrawWindow(Offscreen);
    DrawPicture(TBmp, 0, 0);
    LoadFont(0);
    if (option == PagePlay) DrawPlayPage();
    if (option == PageScores) DrawScorePage();
    if (option == PageOptions) DrawOptionsPage();
    if (option == PageMake) DrawMakePage();
    Darker(30, 120, 130, 139);
    DrawCentred(123, Menu[option], ButtonColours);
    DrawText(30, 123, "<", NormalColours);
    DrawText(120, 123, ">", NormalColours);
    FlipScreen();
    return EndSameEvent;
}

// The page's arrows and button as they look untouched.
static void DrawMenuItemsNormal(void) {
    DrawCentred(123, Menu[option], ButtonColours);
    DrawText(30, 123, "<", NormalColours);
    DrawText(120, 123, ">", NormalColours);
    if (option == PagePlay) {
        DrawText(90, 100, "<", NormalColours);
        DrawText(120, 100, ">", NormalColours);
        DrawShowMe(NormalColours);
    }
    if (option == PageOptions) {
        DrawText(30, 70, "<", NormalColours);
        DrawText(120, 70, ">", NormalColours);
        if (SoundAvailable()) {
            DrawText(30, 100, "<", NormalColours);
            DrawText(120, 100, ">", NormalColours);
        }
    }
}

// A place on the menu that reacts to a touch, its edges counted in. Touches also checks that its
// page is showing and, for soundOnly, that there is sound.
struct Hotspot {
    int page;        // AnyPage for all
    int soundOnly;
    int32_t left, top, right, bottom;
};

static int Touches(const Hotspot &spot, const EventRecord *event) {
    if (spot.page != AnyPage && spot.page != option) return 0;
    if (spot.soundOnly && !SoundAvailable()) return 0;
    return isIn(event->penX, event->penY, spot.left, spot.top, spot.right, spot.bottom);
}

// "show me", on the card's tab below the page button of the play page, where
// the level has a schedule that wins it.
static const Hotspot ShowMeButton = {PagePlay, 0, 50, 142, 110, 157};
enum { SHOW_ME_Y = 144 };

static int ShowMeOffered(void) { return option == PagePlay && ShowCanShow(); }

static void DrawShowMe(const TextColours &colours) {
    if (ShowMeOffered()) DrawCentred(SHOW_ME_Y, "show me", colours);
}

static void DrawShowMeItem(void) {
    if (!ShowMeOffered()) return;
    Darker(ShowMeButton.left, ShowMeButton.top, ShowMeButton.right, ShowMeButton.bottom);
    DrawShowMe(NormalColours);
}

struct Highlight {
    Hotspot spot;
    int32_t x, y;   // where the arrow is drawn
    const char *arrow;
};

static const Hotspot PlayButton = {PagePlay, 0, 60, 120, 100, 139};

// The arrows' rectangles come twice, here for the highlight and in Actions for the effect. An
// arrow that moves has to move in both, and where the pages draw it.
static const Highlight Arrows[] = {
    {{PagePlay, 0, 90, 100, 98, 113}, 90, 100, "<"},
    {{PagePlay, 0, 120, 100, 128, 113}, 120, 100, ">"},
    {{PageOptions, 1, 30, 100, 38, 113}, 30, 100, "<"},
    {{PageOptions, 1, 120, 100, 128, 113}, 120, 100, ">"},
    {{PageOptions, 0, 30, 70, 38, 83}, 30, 70, "<"},
    {{PageOptions, 0, 120, 70, 128, 83}, 120, 70, ">"},
    {{AnyPage, 0, 30, 123, 38, 136}, 30, 123, "<"},
    {{AnyPage, 0, 120, 123, 128, 136}, 120, 123, ">"},
};

static void MenuPenDown(const EventRecord *event) {
    DrawMenuItemsNormal();
    if (Touches(PlayButton, event)) DrawCentred(123, Menu[PagePlay], PlayHighlight);
    if (Touches(ShowMeButton, event)) DrawShowMe(PlayHighlight);
    for (const Highlight &item : Arrows)
        if (Touches(item.spot, event)) DrawText(item.x, item.y, item.arrow, WhiteColours);
    FlipScreen();
}

static void PageButton(EventRecord *event) {
    if (option == PagePlay && SelectedLevelData()) {
        DeleteTBmp();
        s.state = LevelStart;
    } else if (option == PageMake) {
        DeleteTBmp();
        s.state = EditorStart;
    } else if (option == PageExit) {
        DeleteTBmp();
        s.state = MenuStart;
        event->kind = EventAppStop;
    }
}

static void LevelDown(void) {
    if (SelectedLevel() > 0) SelectedLevel()--;
}

static void LevelUp(void) {
    uint16_t &level = SelectedLevel();
    // maxLevel holds the highest unlocked index: with 3 there, the arrow stops at index 3, shown
    // as 4, or earlier at the pack's last level.
    if (level < maxLevel[s.pack] && level < NBLEVELS[s.pack] - 1) level++;
}

enum { VOLUME_STEP = 2 };

// The arrows step from the top of the scale, so they reach its even values.
int32_t VolumeReachable(int32_t volume) {
    return volume >= 0 && volume <= MAX_VOLUME && (MAX_VOLUME - volume) % VOLUME_STEP == 0;
}

// A volume off the steps still ends at the scale's ends, never beyond them.
static void VolumeDown(void) {
    SetVol(GetVol() > VOLUME_STEP ? GetVol() - VOLUME_STEP : 0);
}

static void VolumeUp(void) {
    SetVol(GetVol() < MAX_VOLUME - VOLUME_STEP ? GetVol() + VOLUME_STEP : MAX_VOLUME);
}

static void PreviousPack(void) {
    s.pack = int16_t(s.pack - 1);
    if (s.pack < 0) s.pack = int16_t(NBPACKS - 1);
}

static void NextPack(void) {
    s.pack = int16_t(s.pack + 1);
    if (s.pack >= NBPACKS) s.pack = 0;
}

static void PreviousPage(void) { option = option == 0 ? PAGES - 1 : option - 1; }

// The options page holds the track pack whatever the sound: never skipped.
static void NextPage(void) { option = (option + 1) % PAGES; }

struct MenuAction {
    Hotspot spot;
    void (*act)(void);
    int changesProgress;   // a choice the saves keep; the page shown is not one
};

static const MenuAction Actions[] = {
    {{PagePlay, 0, 90, 100, 98, 113}, LevelDown, 1},
    {{PagePlay, 0, 120, 100, 128, 113}, LevelUp, 1},
    {{PageOptions, 0, 30, 100, 38, 113}, VolumeDown, 1},
    {{PageOptions, 0, 30, 70, 38, 83}, PreviousPack, 1},
    {{PageOptions, 0, 120, 100, 128, 113}, VolumeUp, 1},
    {{PageOptions, 0, 120, 70, 128, 83}, NextPack, 1},
    {{AnyPage, 0, 30, 123, 38, 136}, PreviousPage, 0},
    {{AnyPage, 0, 120, 123, 128, 136}, NextPage, 0},
};

static void MenuPenUp(EventRecord *event) {
    if (isIn(event->penX, event->penY, 50, 120, 120, 139)) {
        PageButton(event);
        return;
    }
    if (Touches(ShowMeButton, event) && ShowMeOffered()) {
        DeleteTBmp();
        ShowStart(ShowShown);
        return;
    }
    for (const MenuAction &action : Actions) {
        if (!Touches(action.spot, event)) continue;
        action.act();
        if (action.changesProgress) MarkMilestone();
        s.state = MenuDraw;
        return;
    }
    DrawMenuItemsNormal();
    _VideoFlip(100, ShowMeOffered() ? 60 : 40, Offscreen);
}

HandlerEnd FrmMainMenuInput(EventRecord *event) {
    if (event->kind == EventPenDown) MenuPenDown(event);
    if (event->kind == EventPenUp) MenuPenUp(event);
    return EndNow;
}

// ---- crash, game over, try again -------------------------------------------------

HandlerEnd FrmMainCrash(EventRecord *) {
    isHighScore = 0;
    isHighScore = ShowPractising() ? 0 : isHiscore(s.score);
    s.state = CrashWait;
    return EndSameEvent;
}

HandlerEnd FrmMainCrashWait(EventRecord *event) {
    // A release skips the wait; otherwise it lasts four seconds from timeWait, which
    // FrmMainPlayFrame set when the cars met.
    if (event->kind == EventPenUp) s.state = GameOver;
    Delay();
    if (TimGetTicks() - timeWait > 4 * SysTicksPerSecond()) s.state = GameOver;
    // No cell is added here, but the marks and rectangles of the last play frame stay, so the
    // update keeps animating the explosion in the same places.
    return EndWithUpdate;
}

// The practice runs offered below "no": a row each, drawn when offered.
struct PracticeAnswer {
    const char *text;
    int32_t top, bottom;   // the row's pen range
    int (*offered)(void);
    int32_t mode;
};

static const PracticeAnswer PracticeAnswers[] = {
    {"show me", 128, 141, ShowCanShow, ShowShown},
    {"watch again", 144, 157, ShowCanReplay, ShowReplay},
};

enum { PRACTICE_BOX_BOTTOM = 158 };

static int PracticeOffered(void) {
    for (const PracticeAnswer &answer : PracticeAnswers)
        if (answer.offered()) return 1;
    return 0;
}

static void DrawAnswers(void) {
    DrawCentred(90, "yes", AnswerColours);
    DrawCentred(110, "no", AnswerColours);
    for (const PracticeAnswer &answer : PracticeAnswers)
        if (answer.offered()) DrawCentred(answer.top, answer.text, AnswerColours);
}

// A practice run ends here won too.
static const char *EndingTitle(void) {
    if (s.timeLeft == 0) return "time's up!";
    return ShowPractising() && s.crashCount == 0 ? "level completed" : "game over";
}

HandlerEnd FrmMainGameOver(EventRecord *event) {
    if (ShowTrying()) return FrmEditorTryEnded(event);   // back to the editor at once
    MarkMilestone();   // the level is lost
    if (isHighScore == 0 && !ShowPractising()) isHighScore = isHiscore(s.score);
    if (isHighScore > ANNOUNCED_PLACES) isHighScore = 0;
    Darker(20, 30, 140, PracticeOffered() ? PRACTICE_BOX_BOTTOM : 130);
    LoadFont(0);
    DrawCentred(40, EndingTitle(), TitleColours);
    if (ShowPractising()) DrawCentred(56, "practice", TitleColours);
    if (isHighScore != 0) DrawCentred(56, "new high score!", TitleColours);
    DrawCentred(73, "try again?", NormalColours);
    DrawAnswers();
    FlipBoardBand();
    s.state = TryAgain;
    return EndNow;
}

HandlerEnd FrmMainTryAgain(EventRecord *event) {
    DrawAnswers();
    if (event->kind != EventPenDown && event->kind != EventPenUp) return EndNow;
    if (event->penX < 41 || event->penX > 119) return EndNow;
    int answered = event->kind == EventPenUp;
    if (event->penY >= 90 && event->penY <= 105) {
        DrawCentred(90, "yes", YesHighlight);
        FlipBoardBand();
        if (answered) {
            ShowLeave();
            s.state = LevelStart;   // the same level again
            s.score = 0;
        }
    } else if (event->penY >= 110 && event->penY <= 124) {
        DrawCentred(110, "no", NoHighlight);
        FlipBoardBand();
        if (answered) {
            s.state = MenuStart;
            s.score = 0;
        }
    }
    for (const PracticeAnswer &answer : PracticeAnswers) {
        if (event->penY < answer.top || event->penY > answer.bottom || !answer.offered()) continue;
        DrawCentred(answer.top, answer.text, YesHighlight);
        FlipBoardBand();
        if (answered) ShowStart(answer.mode);
    }
    return EndNow;
}

// ---- level summary and the next level ---------------------------------------------

static uint32_t LevelBonus(void) { return (SelectedLevel() + 1u) * 100u; }
// A timeLeft of 237 gives 23. On the third level a score of 45 then becomes 45 + 23 + 300 = 368.
static uint32_t TimeBonus(void) { return uint32_t(s.timeLeft) / 10u; }

// The summary counts the bonus once and then waits, so a stop there keeps it;
// a save there resumes at the next level, unlocked, with the bonus counted.
static void CountBonus(void) {
    s.score = uint16_t(s.score + TimeBonus() + LevelBonus());
    s.state = LevelDoneWait;
    MarkMilestone();
}

// A plain ground: the board's lines would run through the figures.
static void DrawSummaryGround(void) {
    Bar(20, 40, 120, 80, RGB_Color(16, 24, 48));
    Bar(20, 40, 120, 1, RGB_Color(77, 106, 158));
    Bar(20, 119, 120, 1, RGB_Color(77, 106, 158));
}

static void DrawSummaryLine(int32_t y, const char *label, uint32_t value) {
    DrawText(25, y, label, NormalColours);
    DrawInt(value, 110, y);
}

HandlerEnd FrmMainLevelDone(EventRecord *) {
    if (ShowPractising()) {   // no bonus and no next level: the practice's end
        s.state = GameOver;
        return EndSameEvent;
    }
    DrawSummaryGround();
    LoadFont(0);
    DrawCentred(46, "level completed", TitleColours);
    LoadFont(1);
    uint16_t before = ScoreBeforeLevel;
    DrawSummaryLine(63, "score before:", before);
    DrawSummaryLine(73, "cars:", uint16_t(s.score - before));
    DrawSummaryLine(83, "level bonus:", LevelBonus());
    DrawSummaryLine(93, "time bonus:", TimeBonus());
    CountBonus();
    DrawSummaryLine(106, "total:", s.score);
    DrawScore();   // the top bar's score is the total too
    FlipScreen();
    ShowBottomStrip(StripTapToContinue);
    return EndSameEvent;
}

HandlerEnd FrmMainLevelDoneWait(EventRecord *event) {
    if (event->kind != EventPenUp) return EndNow;
    s.state = NextLevel;
    return EndWithUpdate;
}

HandlerEnd FrmMainNextLevel(EventRecord *) {
    uint16_t &level = SelectedLevel();
    // Steps the stored choice itself. In a pack of 10, index 8 goes on to 9; index 9 becomes 10,
    // is set back to 9 and leads to the end-of-pack screen.
    level++;
    if (level < NBLEVELS[s.pack]) {
        s.state = LevelStart;
        // Raised only, so replaying an early level locks nothing again.
        if (level > maxLevel[s.pack]) maxLevel[s.pack] = level;   // unlocked
    } else {
        level = uint16_t(NBLEVELS[s.pack] - 1);   // the last level stays selected
        isHighScore = isHiscore(s.score);
        s.state = PackDoneStart;
    }
    return EndWithUpdate;
}

// A stop is played as one more frame, and that frame may end the level: what
// it earned is counted as its screen would count it, before the save.
void FrmMainSettleStop(void) {
    if (ShowPractising()) return;   // the game kept from before it is saved
    if (s.state == LevelDone) CountBonus();
    if (s.state == Crash) FrmMainCrash(0);
}

// ---- end of the pack ----------------------------------------------------------------

HandlerEnd FrmMainPackDoneStart(EventRecord *) {
    Pause = 0;
    ShowBottomStrip(StripInPlay);
    UpdateRectNB = 0;
    if (!Offscreen) Offscreen = _CreateOffScreen();
    TBmp = BmpCreateFromGifRsc(RscType("back"), 1);
    s.state = PackDoneDraw;
    return EndWithUpdate;
}

HandlerEnd FrmMainPackDoneDraw(EventRecord *) {
    char address[sizeof UpdatesAddress + 3];
    snprintf(address, sizeof address, "at %s", UpdatesAddress);
    s.state = PackDoneWait;
    _WinSetDrawWindow(Offscreen);
    DrawPicture(TBmp, 0, 0);
    LoadFont(1);
    Darker(10, 60, 150, 115);
    DrawCentred(65, "!!!congratulations!!!", ButtonColours);
    DrawCentred(79, "check for updates", NormalColours);
    DrawCentred(90, "and new challenges", NormalColours);
    DrawCentred(101, address, NormalColours);
    LoadFont(0);
    Darker(30, 120, 130, 139);
    DrawCentred(123, Menu[5], ButtonColours);
    FlipScreen();
    return EndSameEvent;
}

HandlerEnd FrmMainPackDoneWait(EventRecord *event) {
    if (event->kind != EventPenUp) return EndNow;
    // Freed first because FrmMainMenuStart loads the picture again and overwrites the pointer.
    DeleteTBmp();
    s.state = MenuStart;
    return EndWithUpdate;
}
