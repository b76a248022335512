#pragma once
// The steps of program start between the application object and the event loop:
// the theme, the application title, and the main window, created and shown;
// then the profile named on the command line.
#include <memory>

class QString;
class TApplication;
class TMainForm;

std::unique_ptr<TMainForm> StartProgram(TApplication &app);

// Loads the profile at path (none when empty) into the shown window as Load
// does, once the event loop runs: the window is up by then, with the backup
// folder set. A file that cannot be loaded is told in the window's usual
// message, and the pages keep what they started with.
void LoadProfileAtStart(TMainForm &form, const QString &path);

// Tells the writes of the service record that did not finish and were not told
// yet, once the window has painted itself for the first time (at once when it
// is on the screen already): it is up by then, with the record's folder set.
void TellInterruptedWritesAtStart(TMainForm &form);
