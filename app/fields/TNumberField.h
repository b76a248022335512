#pragma once
// A whole-number field with up and down buttons. Unlike a QSpinBox it keeps any
// text the user typed: a number outside its range until it loses the focus (it
// is then corrected to the range), a text that is no whole number ("12.5", "-",
// nothing) for good, read as the minimum where a number is needed; whoever
// takes the field's value asks holdsNumber() first.
#include <QAbstractSpinBox>

class TNumberField : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TNumberField(QWidget *parent = nullptr);

    // The shown text as a number; the minimum when it is no whole number.
    qint32 value() const;
    // Limits v to the range (unless minimum equals maximum) and shows it.
    void setValue(qint32 v);
    // Whether the shown text is a whole number.
    bool holdsNumber() const;
    // Shows text as it is, as if typed.
    void setText(const QString &text);

    qint32 minimum() const { return min_; }
    qint32 maximum() const { return max_; }
    // A new bound changes neither the text nor the value until the next set.
    void setMinimum(qint32 v) { min_ = v; }
    void setMaximum(qint32 v) { max_ = v; }
    void setRange(qint32 lo, qint32 hi) { min_ = lo, max_ = hi; }

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;

signals:
    // The text changed, by the user or the program.
    void textChanged(const QString &text);
    // The field lost the focus, after any correction to the range.
    void left();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    qint32 min_ = 0;
    qint32 max_ = 100;
};
