// Starts the tool's window as the program does, and reports its first paint.
// The service record's interrupted writes are looked for as at a start too: a
// long record read before the first paint would show here.
#include "app/Main.h"
#include "app/ProgramStart.h"
#include "app/TApplication.h"
#include "bench/startup/ReportFirstPaint.h"

int main(int argc, char *argv[]) {
    TApplication app(argc, argv);
    FirstPaintReporter reporter(app);
    app.installEventFilter(&reporter);
    const auto form = StartProgram(app);
    TellInterruptedWritesAtStart(*form);
    return app.exec();
}
