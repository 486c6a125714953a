// The program's three windows, made and deleted in one place: start-up, the tests, the
// programs that tests run as child processes and the benchmarks all make them here, so
// that they all meet the windows as the program itself makes them.
#pragma once

// Makes the main window (Form1), then the load dialog (Form2), then the comparison
// dialog (Form3); Form1 is set as the main window's construction begins, the others once
// made; nothing is shown. Called when
// none of them exists. When a constructor throws, the windows made so far are deleted,
// the three globals are nullptr, and the exception goes on to the caller.
void CreateForms();

// Deletes the windows, the last made first, and sets the globals to nullptr. Windows
// that are not there are skipped, so it may be called after a failed CreateForms.
void DestroyForms();
