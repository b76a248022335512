#pragma once
// The mark beside a field's right edge: a dot in the theme's accent when the
// page differs from what the controller holds, a ring when the last profile
// load took the field's default, a red diamond when a number field holds a
// text that is no whole number. It stands on the page outside any layout, so
// marking a field moves nothing, and it never takes the focus; its hint is the
// mark's tooltip.
#include "marks/FieldMarks.h"

#include <QWidget>

class TFieldMark : public QWidget {
    Q_OBJECT
public:
    // A mark for field, on the field's page, hidden until set.
    explicit TFieldMark(QWidget *field);

    void setMark(const FieldMark &mark);
    MarkKind kind() const { return kind_; }

    // The side of the mark's square, in pixels.
    static constexpr int Size = 8;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MarkKind kind_ = MarkKind::None;
};
