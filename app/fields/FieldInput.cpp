#include "app/fields/FieldInput.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {
// Rows with room above and below the text.
class RoomyRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int Padding = 6;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), option.fontMetrics.height() + Padding));
        return size;
    }
};
} // namespace

void SetFieldFocusPolicy(QWidget *field) {
    field->setFocusPolicy(Qt::StrongFocus);
}

bool FieldTakesWheel(QWidget *field, QWheelEvent *event) {
    if (field->hasFocus())
        return true;
    event->ignore();
    return false;
}

void PrepareDropDown(QComboBox *list) {
    // Made when a list first opens, not with the window.
    if (!dynamic_cast<RoomyRows *>(list->itemDelegate()))
        list->setItemDelegate(new RoomyRows(list));
    const int row = list->fontMetrics().height() + RoomyRows::Padding;
    int rows = list->count();
    if (const QScreen *screen = list->screen()) {
        // The list opens below the field or above it, whichever has more room.
        const QRect room = screen->availableGeometry();
        const QRect field(list->mapToGlobal(QPoint(0, 0)), list->size());
        const int space = std::max(room.bottom() - field.bottom(), field.top() - room.top());
        rows = std::min(rows, std::max(1, (space - 4) / row));
    }
    list->setMaxVisibleItems(std::max(rows, 1));
}
