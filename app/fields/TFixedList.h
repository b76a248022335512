#pragma once
// A drop-down list from which the user only picks; typing selects the first item
// that begins with the characters typed (case ignored, 500 ms between keys).
#include <QComboBox>

class TFixedList : public QComboBox {
    Q_OBJECT
public:
    explicit TFixedList(QWidget *parent = nullptr);

    // Position of the item equal to text, letter case ignored; -1 when none.
    int indexOfText(const QString &text) const;
    void setItems(const QStringList &items);

    void showPopup() override;

protected:
    void wheelEvent(QWheelEvent *event) override;
};
