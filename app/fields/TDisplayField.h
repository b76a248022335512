#pragma once
// A read-only text of fixed width; a longer text is cut at the field's edge.
#include <QLabel>

class TDisplayField : public QLabel {
    Q_OBJECT
public:
    explicit TDisplayField(QWidget *parent = nullptr) : QLabel(parent) {
        setWordWrap(false);
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::NoTextInteraction);
    }
};
