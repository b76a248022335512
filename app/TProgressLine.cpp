/*
 * Shows one line of text and, while an operation counts its steps, a thin bar of how many are
 * done. The setters store the state and ask for a repaint; paintEvent alone draws.
 */
#include "app/TProgressLine.h"

#include "link/LinkOperation.h"

#include <QPainter>

namespace {
constexpr int BarHeight = 2;
}

TProgressLine::TProgressLine(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

void TProgressLine::setProgress(const LinkProgress &progress) {
    text_ = progress.text();
    step_ = progress.step;
    steps_ = progress.steps;
    setAccessibleName(text_);
    update();
}

void TProgressLine::setStatus(const QString &text) {
    text_ = text;
    step_ = steps_ = 0;
    setAccessibleName(text_);
    update();
}

void TProgressLine::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The bar's two pixels and a one-pixel gap stay reserved even without a bar, so the text
    // doesn't shift when one appears.
    const QRect textArea = rect().adjusted(0, 0, 0, -BarHeight - 1);
    p.setPen(palette().color(QPalette::Dark));
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text_, Qt::ElideRight, textArea.width()));
    if (steps_ <= 0)
        return;
    // The requests sent so far, the one in flight included.
    const QRect bar(0, height() - BarHeight, width(), BarHeight);
    p.fillRect(bar, palette().color(QPalette::Midlight));
    // With a width of 200, step 3 of 8 fills 200 * 3 / 8 = 75 pixels.
    p.fillRect(
        QRect(bar.topLeft(), QSize(bar.width() * std::min(step_, steps_) / steps_, BarHeight)),
        palette().color(QPalette::Highlight));
}
