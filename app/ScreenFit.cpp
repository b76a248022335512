#include "app/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>

ScreenFit::ScreenFit(QMainWindow &window, QWidget &client)
    : QObject(&window), window_(window), client_(client) {
    setObjectName(QStringLiteral("ScreenFit"));
    window_.installEventFilter(this);
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event) {
    if (watched != &window_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        if (!watchingWindow_ && window_.windowHandle()) {
            watchingWindow_ = true;
            // Once the move that changed the screen has set the window's
            // geometry, which would undo a size set before.
            connect(
                window_.windowHandle(), &QWindow::screenChanged, this,
                [this] { followScreen(window_.screen()); }, Qt::QueuedConnection);
            followScreen(window_.screen());
            keepOnScreen();
        }
        break;
    case QEvent::Move:
        // A window manager tells the frame's size only once the window is up.
        if (window_.windowHandle() && window_.windowHandle()->frameMargins() != frame_)
            fit();
        break;
    default:
        break;
    }
    return false;
}

void ScreenFit::followScreen(QScreen *screen) {
    disconnect(screenArea_);
    if (screen)
        screenArea_ = connect(screen, &QScreen::availableGeometryChanged, this, &ScreenFit::fit,
                              Qt::QueuedConnection);
    fit();
}

void ScreenFit::fit() {
    const QScreen *screen = window_.screen();
    if (!screen)
        return;
    frame_ = window_.windowHandle() ? window_.windowHandle()->frameMargins() : QMargins();
    const QSize room = screen->availableGeometry().size().shrunkBy(frame_);
    const QWidget *menu = window_.menuWidget();
    const QSize whole = client_.minimumSize() + QSize(0, menu ? menu->sizeHint().height() : 0);
    if (whole.width() <= room.width() && whole.height() <= room.height()) {
        if (scroll_)
            fixClient();
        return;
    }
    const QSize before = window_.size();
    if (!scroll_)
        scrollClient();
    // A scroll bar along one side takes room from the other.
    const int barWidth = scroll_->verticalScrollBar()->sizeHint().width();
    const int barHeight = scroll_->horizontalScrollBar()->sizeHint().height();
    bool across = whole.width() > room.width();
    bool down = whole.height() > room.height();
    across = across || (down && whole.width() + barWidth > room.width());
    down = down || (across && whole.height() + barHeight > room.height());
    window_.setFixedSize(std::min(whole.width() + (down ? barWidth : 0), room.width()),
                         std::min(whole.height() + (across ? barHeight : 0), room.height()));
    if (window_.size() != before)
        keepOnScreen();
}

void ScreenFit::scrollClient() {
    QWidget *focus = QApplication::focusWidget();
    window_.takeCentralWidget();
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("ClientScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(&client_);
    window_.layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    window_.setCentralWidget(scroll_);
    if (focus && client_.isAncestorOf(focus))
        focus->setFocus();
}

void ScreenFit::fixClient() {
    QWidget *focus = QApplication::focusWidget();
    scroll_->takeWidget();
    client_.setAutoFillBackground(false);
    // The scroll area goes with it.
    window_.setCentralWidget(&client_);
    scroll_ = nullptr;
    client_.show();
    window_.setMinimumSize(0, 0);
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window_.layout()->setSizeConstraint(QLayout::SetFixedSize);
    window_.adjustSize();
    if (focus && client_.isAncestorOf(focus))
        focus->setFocus();
}

void ScreenFit::keepOnScreen() {
    const QScreen *screen = window_.screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    const QRect frame = window_.frameGeometry();
    if (room.contains(frame))
        return;
    const int x = std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width()));
    const int y = std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height()));
    window_.move(x, y);
}
