#include "app/fields/TNumberField.h"

#include "app/fields/FieldInput.h"

#include "system/IntConv.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QWheelEvent>

TNumberField::TNumberField(QWidget *parent) : QAbstractSpinBox(parent) {
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    SetFieldFocusPolicy(this);
    connect(lineEdit(), &QLineEdit::textChanged, this, &TNumberField::textChanged);
}

qint32 TNumberField::value() const {
    return TryStrToInt(lineEdit()->text()).value_or(min_);
}

void TNumberField::setValue(qint32 v) {
    // The minimum is tested first, so that a maximum below the minimum (a
    // controller that reports 0 A) still gives a defined result.
    if (min_ != max_) {
        if (v < min_)
            v = min_;
        else if (v > max_)
            v = max_;
    }
    lineEdit()->setText(QString::number(v));
}

bool TNumberField::holdsNumber() const {
    return TryStrToInt(lineEdit()->text()).has_value();
}

void TNumberField::setText(const QString &text) {
    lineEdit()->setText(text);
}

void TNumberField::stepBy(int steps) {
    // Step from the value read, in 64 bits so that the ends of the range do not wrap.
    const qint64 next = qint64(value()) + steps;
    setValue(qint32(std::clamp<qint64>(next, INT32_MIN, INT32_MAX)));
}

QValidator::State TNumberField::validate(QString &, int &) const {
    // Any text may stand in the field; the typing filter and rule of reading decide.
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled TNumberField::stepEnabled() const {
    return StepUpEnabled | StepDownEnabled;
}

void TNumberField::keyPressEvent(QKeyEvent *event) {
    const QString text = event->text();
    const bool isEnter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isEnter) {
        QApplication::beep();
        event->accept();
        return;
    }
    if (text.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c = text.front();
        const QString decimal = QLocale().decimalPoint();
        const bool allowed = c.unicode() < 32 || c.unicode() == 127 || (c >= u'0' && c <= u'9') ||
                             c == u'+' || c == u'-' || decimal.contains(c);
        if (!allowed) {
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TNumberField::wheelEvent(QWheelEvent *event) {
    if (FieldTakesWheel(this, event))
        QAbstractSpinBox::wheelEvent(event);
}

void TNumberField::focusOutEvent(QFocusEvent *event) {
    const qint32 v = value();
    if (v < min_ || v > max_)
        setValue(v);
    QAbstractSpinBox::focusOutEvent(event);
    emit left();
}
