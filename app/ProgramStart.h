#pragma once
// The steps of program start between the application object and the event loop:
// the theme, the application title, and the main window, created and shown.
#include <memory>

class TApplication;
class TMainForm;

std::unique_ptr<TMainForm> StartProgram(TApplication &app);
