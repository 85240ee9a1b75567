// The SDL backend's ways to end: stop signals as a quit, a lost display saved.
#pragma once

// The status of a program whose X display went away under it.
enum { STATUS_DISPLAY_LOST = 3 };

// After the display is open, over SDL's own handlers: SIGHUP, SIGINT, SIGQUIT
// and SIGTERM ask for a stop; a lost X connection runs the last save and ends
// the program with STATUS_DISPLAY_LOST.
void StopSignalsInstall(void);
// Readable once a stop signal came: the event wait sleeps on it too.
int StopSignalDescriptor(void);
// 1 once for the stop signals that came since the last call.
int StopSignalTaken(void);
