#pragma once
// What asks a long-running command to end, told in the event loop: Ctrl+C (on
// Linux also SIGTERM, as a service manager ends a program), and the end of
// standard input. While an object of this class lives, Ctrl+C no longer ends
// the program by itself; the default comes back when it goes.
#include <QObject>
#include <memory>

class StopRequests : public QObject {
    Q_OBJECT
public:
    explicit StopRequests(QObject *parent = nullptr);
    ~StopRequests() override;

signals:
    // Ctrl+C, each time it is pressed.
    void interrupted();
    // Standard input has ended (Ctrl+D on a terminal, the end of a pipe);
    // told once. On Windows a console's input is not watched: Ctrl+C ends.
    void inputEnded();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
