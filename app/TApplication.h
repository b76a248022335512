#pragma once
// The application object. Besides the guard each handler of the window runs in,
// it catches whatever a Qt event might still raise, so that no exception ever
// crosses Qt's event dispatch.
#include <QApplication>

class TApplication : public QApplication {
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
