#pragma once
// Keeps the main window inside the available area of its screen. Where that
// area is smaller than the window's fixed size (a small screen, a large scale),
// the window shrinks to fit and its client area scrolls inside it; everywhere
// else the window keeps its fixed size and nothing scrolls. It follows the
// window to another screen and the screen's area as it changes.
#include <QMargins>
#include <QMetaObject>
#include <QObject>

class QMainWindow;
class QScreen;
class QScrollArea;
class QWidget;

class ScreenFit : public QObject {
    Q_OBJECT
public:
    // client: the window's fixed-size central widget.
    ScreenFit(QMainWindow &window, QWidget &client);

    // Whether the client area scrolls now.
    bool scrolling() const { return scroll_ != nullptr; }
    // Sizes the window for its screen as it is now.
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followScreen(QScreen *screen);
    void scrollClient();
    void fixClient();
    // Moves the window's frame inside the screen's available area.
    void keepOnScreen();

    QMainWindow &window_;
    QWidget &client_;
    // While the client area scrolls.
    QScrollArea *scroll_ = nullptr;
    QMetaObject::Connection screenArea_;
    bool watchingWindow_ = false;
    // The window frame's margins the last fit took into account.
    QMargins frame_;
};
