#include "app/TFieldMark.h"

#include <QPainter>

namespace {
// The gap between the field's right edge and the mark.
constexpr int Gap = 3;
} // namespace

TFieldMark::TFieldMark(QWidget *field) : QWidget(field->parentWidget()) {
    setObjectName(field->objectName() + QStringLiteral("Mark"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    const QRect at = field->geometry();
    setGeometry(at.right() + 1 + Gap, at.center().y() - Size / 2, Size, Size);
    hide();
}

void TFieldMark::setMark(const FieldMark &mark) {
    setToolTip(mark.hint);
    if (mark.kind == kind_)
        return;
    kind_ = mark.kind;
    setVisible(kind_ != MarkKind::None);
    update();
}

void TFieldMark::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF dot = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (kind_ == MarkKind::Changed) {
        // Filled: what a write would change.
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Highlight));
        p.drawEllipse(dot);
    } else if (kind_ == MarkKind::Defaulted) {
        // Hollow: a value the profile did not give.
        p.setPen(QPen(palette().color(QPalette::Dark), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(dot.adjusted(1, 1, -1, -1));
    } else if (kind_ == MarkKind::NonNumber) {
        // A filled diamond in the warning colour: what a write and Save refuse,
        // told apart from the dot by its shape as well.
        const QPointF c = dot.center();
        const qreal r = dot.width() / 2;
        const QPointF diamond[] = {
            {c.x(), c.y() - r}, {c.x() + r, c.y()}, {c.x(), c.y() + r}, {c.x() - r, c.y()}};
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC6, 0x28, 0x28));
        p.drawPolygon(diamond, 4);
    }
}
