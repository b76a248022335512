// Starts the tool's window as the program does, and reports once it is shown.
#include "app/Main.h"
#include "app/ProgramStart.h"
#include "app/TApplication.h"
#include "bench/startup/ReportShown.h"

int main(int argc, char *argv[]) {
    TApplication app(argc, argv);
    const auto form = StartProgram(app);
    return ReportWhenShown(app, *form);
}
