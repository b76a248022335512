#pragma once
// A whole-number field with up and down buttons. Unlike a QSpinBox it keeps any
// text the user typed (also one outside its range) until it loses the focus, and
// reads a text that is no number as its minimum.
#include <QAbstractSpinBox>

class TNumberField : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TNumberField(QWidget *parent = nullptr);

    // The shown text as a number; the minimum when it is no whole number.
    qint32 value() const;
    // Limits v to the range (unless minimum equals maximum) and shows it.
    void setValue(qint32 v);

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

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    qint32 min_ = 0;
    qint32 max_ = 100;
};
