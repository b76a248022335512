#pragma once
// A picture that runs a handler when clicked, with the hand-pointer cursor.
#include <QLabel>
#include <QMouseEvent>

class TClickableImage : public QLabel {
    Q_OBJECT
public:
    explicit TClickableImage(QWidget *parent = nullptr) : QLabel(parent) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_TranslucentBackground);
    }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            emit clicked();
        QLabel::mouseReleaseEvent(event);
    }
};
