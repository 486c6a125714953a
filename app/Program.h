// The program as main() runs it, in the start-up library so that tests can run it too.
#pragma once

#include <functional>

// Reads the command line and either runs without a window (usage, version, report) or
// starts the windows and the event loop; returns the exit code.
int RunProgram(int argc, char* argv[]);

// A test seam: called on the event loop once the files named on the command line have
// been loaded (at once when none were named).
void SetAfterCommandLineFiles(std::function<void()> f);
