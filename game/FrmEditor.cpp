// The editor's screen. The top bar holds the chosen tile and the buttons;
// below it the board being made, the palette of tiles or the settings page.
// Every button sits on the screen's grid of 16-pixel cells, so the keys move
// one cursor over them all and Return taps where it stands.
#include "game/FrmEditor.h"

#include <stdio.h>

#include "game/Editor.h"
#include "game/GameState.h"
#include "game/Keys.h"
#include "game/Show.h"
#include "gif/giflib.h"
#include "platform/video.h"
#include "resources/resources.h"
#include "sound/audiointerface.h"

enum { PageBoard = 0, PageTiles = 1, PageSettings = 2 };

enum {
    SCREEN_ROWS = BOARD_ROWS + 1,   // the top bar's row of cells, then the board's
    CURSOR_START = 5 * BOARD_COLUMNS + 4,
    BLACK = 0,
    WHITE = 0xFFFF,
    GREY = 0x8410,
    NO_TILE = -1,
};

static Editor Made;
static int32_t Started;              // Made holds a level
static int32_t Page;
static const char *Message;          // said over the page until the next tap
static int32_t Cursor = CURSOR_START;   // a screen cell: row 0 is the top bar
static int32_t CursorShown;          // the keys have been used

static void StartLevel(void) {
    if (Started) return;
    EditorNew(&Made);
    Started = 1;
}

const uint8_t *FrmEditorLevel(void) {
    StartLevel();
    return Made.level;
}

static int32_t CellX(int32_t column) { return CELL_SIZE * column; }
static int32_t CellY(int32_t row) { return TOP_BAR_HEIGHT + CELL_SIZE * row; }

// A frame of a cell's width inside it.
static void Frame(int32_t x, int32_t y, int32_t width, uint32_t colour) {
    Bar(x, y, width, 1, colour);
    Bar(x, y + CELL_SIZE - 1, width, 1, colour);
    Bar(x, y, 1, CELL_SIZE, colour);
    Bar(x + width - 1, y, 1, CELL_SIZE, colour);
}

// A tile's picture; the empty cell is its ground with a cross.
static void DrawTile(int32_t tile, int32_t x, int32_t y) {
    if (tile != TileEmpty) {
        DrawPicture(BG[tile], x, y);
        return;
    }
    LoadFont(1);
    DrawText(x + 6, y + 3, "x", NormalColours);
    LoadFont(0);
}

// ---- the top bar ----------------------------------------------------------------

static void OpenTiles(void) { Page = Page == PageTiles ? PageBoard : PageTiles; }
static void OpenSettings(void) { Page = Page == PageSettings ? PageBoard : PageSettings; }

static void Undo(void) {
    if (EditorUndo(&Made) == EditorNothingToUndo) Message = "nothing to undo";
}

static void Try(void) {
    if (EditorDepots(Made.level) == 0) {
        Message = "lay a depot first";
        return;
    }
    Page = PageBoard;
    ShowTry(Made.level);
}

static void Clear(void) { EditorClear(&Made); }

static void Leave(void) {
    Page = PageBoard;
    s.state = MenuStart;
}

struct Button {
    const char *label;   // null: the chosen tile's picture
    int32_t column, cells;
    void (*act)(void);
    int32_t page;        // the page it opens, drawn lit while open; -1 for none
};

static const Button Buttons[] = {
    {0, 0, 1, OpenTiles, PageTiles},
    {"undo", 1, 2, Undo, -1},
    {"set", 3, 2, OpenSettings, PageSettings},
    {"try", 5, 2, Try, -1},
    {"new", 7, 1, Clear, -1},
    {"menu", 8, 2, Leave, -1},
};

static void DrawTopBar(void) {
    Bar(0, 0, LOGICAL_SIZE, TOP_BAR_HEIGHT, BLACK);
    LoadFont(1);
    for (const Button &button : Buttons) {
        const int32_t x = CellX(button.column), width = CELL_SIZE * button.cells;
        if (!button.label) {
            DrawTile(Made.chosen, x, 0);
            LoadFont(1);
        } else {
            const TextColours &colours = button.page == Page ? ChoiceColours : NormalColours;
            DrawText(x + (width - TextSize(button.label)) / 2, 4, button.label, colours);
        }
        if (button.page == Page) Frame(x, 0, width, WHITE);
        else if (x > 0) Bar(x, 2, 1, TOP_BAR_HEIGHT - 4, GREY);   // a line between buttons
    }
    LoadFont(0);
}

static void TopBarTap(int32_t column) {
    for (const Button &button : Buttons)
        if (column >= button.column && column < button.column + button.cells) return button.act();
}

// ---- the board -----------------------------------------------------------------

static void DrawBoard(void) {
    for (int32_t cell = 0; cell < BOARD_CELLS; cell++) {
        const int32_t tile = Made.level[LEVEL_TILES + cell];
        if (tile != TileEmpty) DrawPicture(BG[tile], CellX(cell % BOARD_COLUMNS), CellY(cell / BOARD_COLUMNS));
    }
}

static void BoardTap(int32_t cell) {
    if (EditorTap(&Made, cell) == EditorTooManyDepots) Message = "ten depots at most";
}

// ---- the palette ---------------------------------------------------------------

// Where each tile the level format holds sits on the palette page: the
// track in the first row, the depots of a kind in four cells, turned.
static int32_t PaletteTile(int32_t cell) {
    static const int8_t Track[BOARD_COLUMNS] = {
        TileEmpty,        TileStraightH,   TileStraightV, CurveBottomRight, CurveBottomLeft,
        CurveTopLeft,     CurveTopRight,   CrossingOpenH, CrossingOpenV,    TileCrossing,
    };
    const int32_t row = cell / BOARD_COLUMNS, column = cell % BOARD_COLUMNS;
    if (row == 0) return Track[column];
    const int32_t firstDepotRow = 2, depotColumns = 6;   // two kinds a row, a cell apart
    const int32_t pair = (row - firstDepotRow) / 2, half = column / depotColumns;
    const int32_t direction = column % depotColumns;
    if (row < firstDepotRow || (row - firstDepotRow) % 2 || pair > 1 || direction > DirLeft) return NO_TILE;
    return DepotTile(2 * pair + half, direction);
}

static void DrawPalette(void) {
    Darker(0, TOP_BAR_HEIGHT, LOGICAL_SIZE, LOGICAL_SIZE);
    for (int32_t cell = 0; cell < BOARD_CELLS; cell++) {
        const int32_t tile = PaletteTile(cell);
        if (tile == NO_TILE) continue;
        const int32_t x = CellX(cell % BOARD_COLUMNS), y = CellY(cell / BOARD_COLUMNS);
        DrawTile(tile, x, y);
        if (tile == Made.chosen) Frame(x, y, CELL_SIZE, WHITE);
    }
    LoadFont(1);
    DrawCentred(CellY(7), "choose the tile a tap lays;", NormalColours);
    DrawCentred(CellY(7) + 10, "tap it again to turn it", NormalColours);
    LoadFont(0);
}

static void PaletteTap(int32_t cell) {
    const int32_t tile = PaletteTile(cell);
    if (tile == NO_TILE) return;
    Made.chosen = tile;
    Page = PageBoard;
}

// ---- the settings --------------------------------------------------------------

enum {
    LESS_COLUMN = 6,
    MORE_COLUMN = 9,
    VALUE_X = 113,
    FRAMES_PER_INTERVAL_UNIT = 2,
    FRAMES_PER_TIME_UNIT = 40,
};

static const char *const KindNames[CAR_KINDS] = {"red", "blue", "yellow", "green"};

struct Setting {
    int32_t offset;   // in the level's bytes
    int32_t step;     // what an arrow adds
    int32_t frames;   // frames a unit lasts; 0: a count
};

// A row of the page each: a kind's waves and interval, then the time.
static Setting SettingOfRow(int32_t row) {
    if (row == 2 * CAR_KINDS) return {LEVEL_TIME, 5, FRAMES_PER_TIME_UNIT};
    if (row % 2 == 0) return {LEVEL_WAVES + row / 2, 1, 0};
    return {LEVEL_INTERVALS + row / 2, 5, FRAMES_PER_INTERVAL_UNIT};
}

static void SettingLabel(int32_t row, char *label, size_t size) {
    if (row == 2 * CAR_KINDS) snprintf(label, size, "time");
    else snprintf(label, size, "%s %s", KindNames[row / 2], row % 2 == 0 ? "waves" : "every");
}

// A count as it is, a length in seconds with its tenth.
static void SettingValue(const Setting &setting, char *value, size_t size) {
    const int32_t raw = Made.level[setting.offset];
    if (setting.frames == 0) {
        snprintf(value, size, "%d", int(raw));
        return;
    }
    const int32_t tenths = raw * setting.frames * 10 / FRAMES_PER_SECOND;
    snprintf(value, size, "%d.%ds", int(tenths / 10), int(tenths % 10));
}

static void DrawSettings(void) {
    Darker(0, TOP_BAR_HEIGHT, LOGICAL_SIZE, LOGICAL_SIZE);
    for (int32_t row = 0; row < BOARD_ROWS; row++) {
        char label[16], value[16];
        SettingLabel(row, label, sizeof label);
        SettingValue(SettingOfRow(row), value, sizeof value);
        const int32_t y = CellY(row);
        LoadFont(1);
        DrawText(4, y + 4, label, NormalColours);
        DrawText(VALUE_X, y + 4, value, NormalColours);
        LoadFont(0);
        DrawText(CellX(LESS_COLUMN) + 4, y + 1, "<", NormalColours);
        DrawText(CellX(MORE_COLUMN) + 4, y + 1, ">", NormalColours);
    }
}

static void SettingsTap(int32_t cell) {
    const int32_t row = cell / BOARD_COLUMNS, column = cell % BOARD_COLUMNS;
    const Setting setting = SettingOfRow(row);
    if (column == LESS_COLUMN) EditorChangeSetting(&Made, setting.offset, -setting.step);
    if (column == MORE_COLUMN) EditorChangeSetting(&Made, setting.offset, setting.step);
}

// ---- the screen ----------------------------------------------------------------

struct PageEntry {
    int32_t page;
    void (*draw)(void);   // over the board's ground
    void (*tap)(int32_t cell);
};

static const PageEntry Pages[] = {
    {PageBoard, DrawBoard, BoardTap},
    {PageTiles, DrawPalette, PaletteTap},
    {PageSettings, DrawSettings, SettingsTap},
};

static const PageEntry &PageShown(void) {
    for (const PageEntry &entry : Pages)
        if (entry.page == Page) return entry;
    return Pages[0];
}

static void DrawCursor(void) {
    if (!CursorShown) return;
    Frame(CELL_SIZE * (Cursor % BOARD_COLUMNS), CELL_SIZE * (Cursor / BOARD_COLUMNS), CELL_SIZE, WHITE);
}

static void DrawMessage(void) {
    if (!Message) return;
    Darker(10, 64, 150, 96);
    DrawCentred(72, Message, TitleColours);
}

static void Draw(void) {
    _WinSetDrawWindow(Offscreen);
    DrawGif(RscType("back"), 0, 0, TOP_BAR_HEIGHT);
    PageShown().draw();
    DrawTopBar();
    DrawCursor();
    DrawMessage();
    _VideoFlip(0, LOGICAL_SIZE, Offscreen);
}

HandlerEnd FrmEditorStart(EventRecord *) {
    StartLevel();
    StopSample(0);
    if (snd) {
        Free(snd);
        snd = 0;
    }
    Pause = PauseOff;
    UpdateRectNB = 0;
    s.score = 0;
    s.carCount = 0;
    s.crashCount = 0;
    if (!Offscreen) Offscreen = _CreateOffScreen();
    if (!Offscreen) return EndNow;
    Draw();
    s.state = EditorInput;
    return EndNow;
}

static void PenUp(int32_t x, int32_t y) {
    if (Message) {   // the tap that reads it does nothing else
        Message = 0;
        return;
    }
    if (x < 0 || x >= LOGICAL_SIZE || y < 0 || y >= LOGICAL_SIZE) return;
    if (y < TOP_BAR_HEIGHT) return TopBarTap(x / CELL_SIZE);
    PageShown().tap((y - TOP_BAR_HEIGHT) / CELL_SIZE * BOARD_COLUMNS + x / CELL_SIZE);
}

HandlerEnd FrmEditorInput(EventRecord *event) {
    if (event->kind != EventPenUp) return EndNow;
    PenUp(event->penX, event->penY);
    if (s.state == EditorInput) Draw();
    return EndNow;
}

HandlerEnd FrmEditorTryEnded(EventRecord *) {
    if (s.state == MenuStart) Message = "try left";
    else if (s.crashCount > 0) Message = "crashed";
    else if (s.timeLeft == 0) Message = "time's up!";
    else Message = "won!";
    ShowLeave();
    s.state = EditorStart;
    return EndSameEvent;
}

// ---- the keys ------------------------------------------------------------------

static void TapAt(EventRecord *event, int32_t column, int32_t row) {
    event->kind = EventPenUp;
    event->penX = int16_t(CELL_SIZE * column + CELL_SIZE / 2);
    event->penY = int16_t(CELL_SIZE * row + CELL_SIZE / 2);
}

static void MoveCursor(int32_t columns, int32_t rows) {
    const int32_t column = Cursor % BOARD_COLUMNS + columns, row = Cursor / BOARD_COLUMNS + rows;
    if (column >= 0 && column < BOARD_COLUMNS && row >= 0 && row < SCREEN_ROWS) Cursor = row * BOARD_COLUMNS + column;
    CursorShown = 1;
    Draw();
}

static void TapButton(EventRecord *event, void (*act)(void)) {
    for (const Button &button : Buttons)
        if (button.act == act) TapAt(event, button.column, 0);
}

void FrmEditorKeys(EventRecord *event) {
    const uint16_t key = event->keyChar;
    event->kind = EventNil;
    if (key == KeyLeft) return MoveCursor(-1, 0);
    if (key == KeyRight) return MoveCursor(1, 0);
    if (key == KeyUp) return MoveCursor(0, -1);
    if (key == KeyDown) return MoveCursor(0, 1);
    if (key == KeyReturn || key == KeyPadEnter || key == KeySpace)
        return TapAt(event, Cursor % BOARD_COLUMNS, Cursor / BOARD_COLUMNS);
    if (key == KeyU || key == KeyBackspace) return TapButton(event, Undo);
    if (key == KeyS) return TapButton(event, OpenSettings);
    if (key == KeyT) return TapButton(event, Try);
}
