/*
 * The dialog shows a table of fields with their values from the pages, the controller and a
 * profile, and lets rows be ticked. It changes no settings itself: the buttons call handlers set
 * from outside, which can read the ticked fields through chosen. showRows fills the table and
 * remembers which sources are present. The ticks live only in the table's cells, and the state of
 * the take buttons is worked out from them again after each change.
 */
#include "app/TCompareForm.h"

#include "app/GeneralErrorBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
template <class W> W *make(QWidget *parent, const char *name) {
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The hint serves as tooltip and as description for screen readers. Buttons in a dialog are
// auto-default unless told otherwise, and Enter could then press one of them.
QPushButton *button(QWidget *parent, const char *name, const QString &caption,
                    const QString &hint) {
    auto *b = make<QPushButton>(parent, name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAccessibleDescription(hint);
    b->setAutoDefault(false);
    return b;
}

// Enabled is the only flag, so a cell can be neither selected, edited nor ticked; showRows adds
// the tick box to field titles. The table owns the item once it is set.
QTableWidgetItem *cell(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}
} // namespace

TCompareForm::TCompareForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CompareForm"));
    setWindowTitle(QStringLiteral("Compare"));
    setWindowModality(Qt::WindowModal);

    // Made in the order of the focus: the profile first, then the table, then
    // what can be done with the rows ticked.
    btnCompareProfile = button(this, "btnCompareProfile", QStringLiteral("&Profile..."),
                               QStringLiteral("Choose a profile file to compare with the pages"));
    lbCompareProfile = make<QLabel>(this, "lbCompareProfile");
    tblCompare = make<QTableWidget>(this, "tblCompare");
    tblCompare->setColumnCount(ColumnCount);
    tblCompare->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Pages"),
                                           QStringLiteral("Controller"),
                                           QStringLiteral("Profile")});
    tblCompare->verticalHeader()->hide();
    // Rows as tall as the pages' fields, so that a page's rows fit at once.
    tblCompare->verticalHeader()->setDefaultSectionSize(tblCompare->fontMetrics().height() + 8);
    tblCompare->setSelectionMode(QAbstractItemView::NoSelection);
    tblCompare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblCompare->setWordWrap(false);
    // The field names take the width the value columns leave; those start at 140 pixels each.
    tblCompare->horizontalHeader()->setSectionResizeMode(ColField, QHeaderView::Stretch);
    for (int c = ColPages; c < ColumnCount; ++c)
        tblCompare->setColumnWidth(c, 140);
    tblCompare->setAccessibleName(QStringLiteral("Comparison"));

    btnTakeController =
        button(this, "btnTakeController", QStringLiteral("Take &Controller's Values"),
               QStringLiteral("Put the controller's values of the ticked rows into the pages"));
    btnTakeProfile =
        button(this, "btnTakeProfile", QStringLiteral("Take P&rofile's Values"),
               QStringLiteral("Put the profile's values of the ticked rows into the pages"));
    btnCompareClose = button(this, "btnCompareClose", QStringLiteral("Close"),
                             QStringLiteral("Close the comparison"));

    auto *profileRow = new QHBoxLayout;
    profileRow->addWidget(btnCompareProfile);
    profileRow->addWidget(lbCompareProfile, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnTakeController);
    buttons->addWidget(btnTakeProfile);
    buttons->addStretch(1);
    buttons->addWidget(btnCompareClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(profileRow);
    layout->addWidget(tblCompare, 1);
    layout->addLayout(buttons);
    resize(760, 600);

    // The guard keeps a failure inside the general error box.
    connect(btnCompareProfile, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            // The handler is looked up at the click, so it may be set after construction, and
            // without one the click does nothing.
            if (onChooseProfile)
                onChooseProfile();
        });
    });
    connect(btnTakeController, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (onTakeController)
                onTakeController();
        });
    });
    connect(btnTakeProfile, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (onTakeProfile)
                onTakeProfile();
        });
    });
    connect(btnCompareClose, &QPushButton::clicked, this, &QDialog::accept);
    // A tick reaches the buttons through this signal, as does any other change to a cell; the
    // refresh depends only on the table's present state, so extra calls do no harm.
    connect(tblCompare, &QTableWidget::itemChanged, this, [this] { refreshTakeButtons(); });
}

// Replaces all rows, and with them the ticks, which start out cleared. A caller that wants to keep
// them can take chosen before and pass it to choose afterwards. An empty profileName means that no
// profile is shown and hides its column.
void TCompareForm::showRows(const QList<ComparisonRow> &rows, bool controllerConnected,
                            const QString &profileName) {
    controllerConnected_ = controllerConnected;
    profileShown_ = !profileName.isEmpty();
    // Without this, filling the cells would set off a refresh, and so a scan of all rows, for one
    // change after another.
    const QSignalBlocker quiet(tblCompare);
    // Spans belong to row positions, not to items: one left from an earlier header would stretch
    // across whatever row now stands there.
    tblCompare->clearSpans();
    tblCompare->setRowCount(int(rows.size()));
    tblCompare->setColumnHidden(ColProfile, !profileShown_);
    lbCompareProfile->setText(profileShown_ ? profileName : QStringLiteral("No profile chosen"));
    QColor differs = palette().color(QPalette::Highlight);
    // 56 of 255 is about a fifth of full opacity, a tint that lets the cell's text show clearly.
    differs.setAlpha(56);
    QFont bold = tblCompare->font();
    bold.setBold(true);
    for (int r = 0; r < rows.size(); ++r) {
        const ComparisonRow &row = rows[r];
        // A header's title has no tick box, which is how chosen and choose tell it from a field
        // and pass over it.
        if (row.header) {
            QTableWidgetItem *title = cell(row.title);
            title->setFont(bold);
            title->setBackground(palette().color(QPalette::Window));
            tblCompare->setItem(r, ColField, title);
            for (int c = ColPages; c < ColumnCount; ++c)
                tblCompare->setItem(r, c, cell(QString()));
            tblCompare->setSpan(r, 0, 1, ColumnCount);
            continue;
        }
        QTableWidgetItem *title = cell(row.title);
        title->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        title->setCheckState(Qt::Unchecked);
        // The field travels with its row as a number, which chosen and choose use as the bit in a
        // FieldSet. It must therefore equal the field's catalogue index.
        title->setData(Qt::UserRole, int(row.field));
        tblCompare->setItem(r, ColField, title);
        tblCompare->setItem(r, ColPages, cell(row.pages));
        // Each column is paired with its own flag, so both go through the same marking.
        const std::pair<int, bool> others[] = {{ColController, row.controllerDiffers},
                                               {ColProfile, row.fileDiffers}};
        for (const auto &[c, differsHere] : others) {
            QTableWidgetItem *item = cell(c == ColController ? row.controller : row.file);
            if (differsHere) {
                item->setBackground(differs);
                item->setFont(bold);
            }
            tblCompare->setItem(r, c, item);
        }
        // The pages' value turns bold if either source differs, but is not tinted. When only the
        // controller differs, the cells of pages and controller are bold and the controller's
        // alone is coloured.
        if (row.controllerDiffers || row.fileDiffers)
            tblCompare->item(r, ColPages)->setFont(bold);
    }
    // The table's signals are still blocked here, so the buttons have to be brought up to date by
    // hand.
    refreshTakeButtons();
}

// Collects the fields of the ticked rows. The result is empty when nothing is ticked or the table
// has no rows.
FieldSet TCompareForm::chosen() const {
    FieldSet fields;
    for (int r = 0; r < tblCompare->rowCount(); ++r) {
        const QTableWidgetItem *title = tblCompare->item(r, ColField);
        if (title && (title->flags() & Qt::ItemIsUserCheckable) &&
            title->checkState() == Qt::Checked)
            fields.set(std::size_t(title->data(Qt::UserRole).toInt()));
    }
    return fields;
}

// Sets every field row one way or the other, so rows outside fields lose their tick, and fields
// without a row are ignored. Signals stay on, and the buttons follow through itemChanged.
void TCompareForm::choose(FieldSet fields) {
    for (int r = 0; r < tblCompare->rowCount(); ++r) {
        QTableWidgetItem *title = tblCompare->item(r, ColField);
        if (title && (title->flags() & Qt::ItemIsUserCheckable))
            title->setCheckState(fields.test(std::size_t(title->data(Qt::UserRole).toInt()))
                                     ? Qt::Checked
                                     : Qt::Unchecked);
    }
}

// A take button needs both its source and at least one ticked row: with a profile shown, no
// controller and one tick, only the profile's button is enabled.
void TCompareForm::refreshTakeButtons() {
    const bool any = chosen().any();
    btnTakeController->setEnabled(controllerConnected_ && any);
    btnTakeProfile->setEnabled(profileShown_ && any);
}
