// The command line and VANTOREL_ZOOM.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/options.h"

namespace {

// Everything one run of ReadOptions yields, with both output streams read back as text, so that a
// test can also check that a stream stayed empty.
struct Outcome {
    int status;
    ProgramOptions options;
    std::string out, err;
};

// The rewind is needed because the stream still stands at the end of what was written. The
// character is held in an int so that EOF differs from a byte of 255. Closing also removes the
// temporary file, so a stream can be read once.
std::string Text(FILE *file) {
    std::string text;
    rewind(file);
    for (int c; (c = fgetc(file)) != EOF;) text += char(c);
    fclose(file);
    return text;
}

// The program name goes in before any pointer is taken, since inserting can move the strings. The
// vector is a copy, so the pointers stay good for the whole call.
Outcome Read(std::vector<std::string> arguments, const char *zoomVariable = nullptr) {
    arguments.insert(arguments.begin(), "vantorel");
    std::vector<char *> argv;
    for (std::string &argument : arguments) argv.push_back(argument.data());
    // The closing null is not part of the count passed on, just as with main's argv.
    argv.push_back(nullptr);
    FILE *out = tmpfile(), *err = tmpfile();
    Outcome outcome;
    // Neither field may legally be -7, so one that ReadOptions forgets to set shows up even where
    // 0 is expected.
    outcome.options = {-7, -7};
    outcome.status = ReadOptions(int(arguments.size()), argv.data(), zoomVariable, &outcome.options, out, err);
    outcome.out = Text(out);
    outcome.err = Text(err);
    return outcome;
}

TEST(Options, WhatStartsTheGame) {
    // Zoom 0 stands for no choice made. An empty variable counts the same as an unset one.
    struct { std::vector<std::string> arguments; const char *variable; int zoom, fullScreen; } cases[] = {
        {{}, nullptr, 0, 0},
        {{"--zoom", "3"}, nullptr, 3, 0},
        {{"--zoom=1"}, nullptr, 1, 0},
        {{"--fullscreen"}, nullptr, 0, 1},
        {{"--fullscreen", "--zoom", "4"}, nullptr, 4, 1},
        {{"--zoom", "2", "--zoom", "3"}, nullptr, 3, 0},   // the last one counts
        {{}, "2", 2, 0},
        {{"--zoom", "1"}, "4", 1, 0},                      // the option before the variable
        {{}, "", 0, 0},
    };
    for (auto &c : cases) {
        Outcome outcome = Read(c.arguments, c.variable);
        SCOPED_TRACE(testing::PrintToString(c.arguments) + " VANTOREL_ZOOM=" + (c.variable ? c.variable : "(unset)"));
        EXPECT_EQ(outcome.status, OPTIONS_RUN);
        EXPECT_EQ(outcome.options.zoom, c.zoom);
        EXPECT_EQ(outcome.options.fullScreen, c.fullScreen);
        EXPECT_EQ(outcome.out + outcome.err, "");
    }
}

// A bad variable still starts the game, unlike a bad option, which ends with status 2. "2x" must
// not pass as 2.
TEST(Options, AZoomVariableOutOfRangeIsSaidAndLeftForTheDefault) {
    for (const char *value : {"0", "5", "2x", "-1", "big"}) {
        Outcome outcome = Read({}, value);
        EXPECT_EQ(outcome.status, OPTIONS_RUN) << value;
        EXPECT_EQ(outcome.options.zoom, 0) << value;
        EXPECT_NE(outcome.err.find("VANTOREL_ZOOM"), std::string::npos) << outcome.err;
    }
}

TEST(Options, HelpAndVersionPrintAndEnd) {
    Outcome help = Read({"--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(help.out.rfind("usage: vantorel", 0), 0u) << help.out;
    for (const char *named : {"--zoom", "--fullscreen", "--version", "F11", "Escape"})
        EXPECT_NE(help.out.find(named), std::string::npos) << named;
    EXPECT_LE(std::count(help.out.begin(), help.out.end(), '\n'), 24) << "one screen";
    EXPECT_EQ(help.err, "");

    // The valid option in front is accepted but does not start the game: the version still ends
    // the run.
    Outcome version = Read({"--zoom", "2", "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "vantorel " VANTOREL_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST(Options, AnythingElseGivesTheUsageAndStatus2) {
    // In {"--zoom=", "2"} the empty value is an error and is not filled from the next argument.
    // {"--zoom"} has no value at all, and --help takes none.
    for (std::vector<std::string> arguments : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"-h"}, {"level1"}, {"--zoom"}, {"--zoom", "5"}, {"--zoom", "0"},
             {"--zoom=", "2"}, {"--zoom", "two"}, {"--fullscreen", "--help=x"}}) {
        Outcome outcome = Read(arguments);
        SCOPED_TRACE(testing::PrintToString(arguments));
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find("usage: vantorel"), std::string::npos) << outcome.err;
        // The usage goes to the error stream here, whereas --help puts it on the normal one.
        EXPECT_EQ(outcome.out, "");
    }
}

}  // namespace
