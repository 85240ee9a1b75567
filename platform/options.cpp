// The command line: the window's zoom, full screen, help and version.
#include "platform/options.h"

#include <stdlib.h>
#include <string.h>

#include "platform/view.h"

#ifndef VANTOREL_VERSION
// A build may pass its own VANTOREL_VERSION; --version prints this one otherwise.
#define VANTOREL_VERSION "unknown"
#endif

static const char Usage[] =
    "usage: vantorel [--zoom N] [--fullscreen]\n";

static const char Help[] =
    "Switch the crossings so that every car reaches a depot of its own kind.\n"
    "\n"
    "  --zoom N      show the game N times its size, N from 1 to 4 (default: the\n"
    "                last window's, else the largest that fits the screen; also\n"
    "                VANTOREL_ZOOM=N)\n"
    "  --fullscreen  start full screen\n"
    "  --help        show this help and end\n"
    "  --version     show the version and end\n"
    "\n"
    "In play: tap a crossing to switch it; Space or P pauses and continues; M\n"
    "mutes and unmutes; F1 or H shows the keys and the rules; Escape saves and\n"
    "ends (with the help up, it closes the help); F11 or Alt+Enter toggles full\n"
    "screen; any other key pauses.\n"
    "In the menus: Left and Right turn the page; Up and Down change the level,\n"
    "or on the options page choose the row that + and - (Page Up, Page Down)\n"
    "change; Return presses the page's button. On the other screens Return\n"
    "answers as a tap would; N says no to \"try again?\".\n";

// A zoom from text: 1 to MAX_WINDOW_ZOOM, else 0.
static int32_t ZoomValue(const char *text) {
    // Exactly one digit passes: "3" gives 3, while "0", "12", "3x" and an empty text give 0. The
    // test of text[1] is what turns away a longer number that starts well.
    if (!text || text[0] < '1' || text[0] > '0' + MAX_WINDOW_ZOOM || text[1]) return 0;
    return text[0] - '0';
}

// Returns the exit status for a bad option, so ReadOptions can report and leave in one statement.
static int Bad(FILE *err, const char *what, const char *argument) {
    fprintf(err, "vantorel: %s: %s\n%s", what, argument, Usage);
    return 2;
}

int ReadOptions(int argc, char **argv, const char *zoomVariable, ProgramOptions *options,
                FILE *out, FILE *err) {
    *options = ProgramOptions{0, 0};
    // Null until a --zoom is read, which is how the end of the function knows whether the variable
    // may speak.
    const char *zoomText = 0;
    for (int i = 1; i < argc; i++) {
        const char *argument = argv[i];
        // Help and version end the reading at once: arguments after them are not looked at, but a
        // bad one before them has already returned 2.
        if (strcmp(argument, "--help") == 0) {
            fprintf(out, "%s\n%s", Usage, Help);
            return 0;
        }
        if (strcmp(argument, "--version") == 0) {
            fprintf(out, "vantorel %s\n", VANTOREL_VERSION);
            return 0;
        }
        if (strcmp(argument, "--fullscreen") == 0) {
            options->fullScreen = 1;
        } else if (strcmp(argument, "--zoom") == 0 || strncmp(argument, "--zoom=", 7) == 0) {
            // "--zoom" is six characters long, so index 6 holds either the '=' or the terminating
            // zero.
            if (argument[6] == '=') {
                zoomText = argument + 7;
            } else if (i + 1 < argc) {
                // The next argument is taken whatever it looks like: "--zoom --fullscreen" fails
                // as a bad zoom.
                zoomText = argv[++i];
            } else {
                return Bad(err, "a number must follow", argument);
            }
            // Checked at each --zoom: the last of several wins, yet a bad earlier one still ends
            // the program.
            if (!ZoomValue(zoomText)) return Bad(err, "the zoom must be 1 to 4", zoomText);
        } else {
            return Bad(err, "unknown option", argument);
        }
    }
    options->zoom = ZoomValue(zoomText);
    // An empty variable counts as unset. A bad one only warns and leaves the zoom at 0, where a
    // bad --zoom ends the program.
    if (!zoomText && zoomVariable && zoomVariable[0]) {
        options->zoom = ZoomValue(zoomVariable);
        if (!options->zoom)
            fprintf(err, "vantorel: VANTOREL_ZOOM=%s is not 1 to 4; the default zoom is used\n",
                    zoomVariable);
    }
    return OPTIONS_RUN;
}
