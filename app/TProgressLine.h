#pragma once
// How far the running operation is, on one line painted over a strip of the
// window that nothing else uses: its text and, for an operation of counted
// requests, a thin bar below. It never takes the focus or a click.
#include <QWidget>

struct LinkProgress;

class TProgressLine : public QWidget {
    Q_OBJECT
public:
    explicit TProgressLine(QWidget *parent);

    void setProgress(const LinkProgress &progress);
    // A text with no bar: the state of the connection, between operations.
    void setStatus(const QString &text);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    int step_ = 0;
    int steps_ = 0;
};
