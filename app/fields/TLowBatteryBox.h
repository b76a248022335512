#pragma once
// The low-battery box: an editable list whose typed digits are completed from
// its items. The window decides which characters pass (onKeyPress) and applies
// its range rule after every edit of the user (onChange); the box never runs
// onChange when the program sets its text, items or selection.
#include <QComboBox>
#include <functional>

class TLowBatteryBox : public QComboBox {
    Q_OBJECT
public:
    explicit TLowBatteryBox(QWidget *parent = nullptr);

    QString text() const;
    // Shows text unchanged, whether or not an item holds it; selects nothing.
    void setText(const QString &text);
    // Removes the items and the selection but keeps the text on show.
    void clearItems();
    void setItems(const QStringList &items);
    QStringList items() const;
    // Selects item i (its text replaces the box's text), or none when outside.
    void setItemIndex(int i);
    int indexOfText(const QString &text) const;

    // Sets key to 0 to discard the character.
    std::function<void(QChar &key)> onKeyPress;
    std::function<void()> onChange;

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void typeDigit(QChar digit);
    void backspace();
    void replaceText(const QString &text, int caret);
    void changed();
};
