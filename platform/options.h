// The program's command line and its one environment variable.
#pragma once
#include <stdint.h>
#include <stdio.h>

struct ProgramOptions {
    int32_t zoom;         // the window's zoom; 0 for the default that fits the screen
    int32_t fullScreen;   // 1 to start full screen
};

enum { OPTIONS_RUN = -1 };

// Reads argv and, when no --zoom is given, zoomVariable (the value of
// VANTOREL_ZOOM, or null). Returns OPTIONS_RUN with *options filled, or the
// exit status after --help or --version (0, printed on out) or a bad option
// (2, the usage printed on err).
int ReadOptions(int argc, char **argv, const char *zoomVariable, ProgramOptions *options,
                FILE *out, FILE *err);
