#include "app/TCompareForm.h"

#include "app/GeneralErrorBox.h"
#include "app/NamedWidgets.h"
#include "settings/FieldExplanations.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QTableWidgetItem *cell(const QString &text) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

// The text of a value where the controller and the file differ from each other:
// amber, dark enough to read on the shading of a value that differs from the
// window's.
const QColor SourcesDiffer(0xb4, 0x53, 0x09);

QString compareTitle(const QString &controllerName, const QString &profileName) {
    QStringList named;
    if (!controllerName.isEmpty())
        named << QStringLiteral("controller %1").arg(controllerName);
    if (!profileName.isEmpty())
        named << QStringLiteral("file %1").arg(profileName);
    return named.isEmpty() ? QStringLiteral("Compare")
                           : QStringLiteral("Compare - ") + named.join(QStringLiteral(", "));
}
} // namespace

TCompareForm::TCompareForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CompareForm"));
    setWindowTitle(QStringLiteral("Compare"));
    setWindowModality(Qt::WindowModal);

    // Made in the order of the focus: the profile first, then the table, then
    // what can be done with the rows ticked.
    btnCompareProfile =
        DialogButton(this, "btnCompareProfile", QStringLiteral("&Profile..."),
                     QStringLiteral("Choose a profile file to compare with the pages"));
    lbCompareProfile = MakeNamed<QLabel>(this, "lbCompareProfile");
    chkOnlyDifferences = MakeNamed<QCheckBox>(this, "chkOnlyDifferences");
    chkOnlyDifferences->setText(QStringLiteral("&Only differences"));
    const QString onlyHint = QStringLiteral("Show only the fields whose values differ");
    chkOnlyDifferences->setToolTip(onlyHint);
    chkOnlyDifferences->setAccessibleDescription(onlyHint);
    lbCompareSummary = MakeNamed<QLabel>(this, "lbCompareSummary");
    tblCompare = MakeNamed<QTableWidget>(this, "tblCompare");
    tblCompare->setColumnCount(ColumnCount);
    tblCompare->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("In the window"),
                                           QStringLiteral("In the controller"),
                                           QStringLiteral("In the file")});
    tblCompare->verticalHeader()->hide();
    // Rows as tall as the pages' fields, so that a page's rows fit at once.
    tblCompare->verticalHeader()->setDefaultSectionSize(tblCompare->fontMetrics().height() + 8);
    tblCompare->setSelectionMode(QAbstractItemView::NoSelection);
    tblCompare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblCompare->setWordWrap(false);
    tblCompare->horizontalHeader()->setSectionResizeMode(ColField, QHeaderView::Stretch);
    for (int c = ColPages; c < ColumnCount; ++c)
        tblCompare->setColumnWidth(c, 140);
    tblCompare->setAccessibleName(QStringLiteral("Comparison"));

    btnTickAll = DialogButton(this, "btnTickAll", QStringLiteral("Tick &All"),
                              QStringLiteral("Tick every row shown"));
    btnTickNone = DialogButton(this, "btnTickNone", QStringLiteral("Tick &None"),
                               QStringLiteral("Untick every row"));
    btnTakeController = DialogButton(
        this, "btnTakeController", QStringLiteral("Take &Controller's Values"),
        QStringLiteral("Put the controller's values of the ticked rows into the pages"));
    btnTakeProfile =
        DialogButton(this, "btnTakeProfile", QStringLiteral("Take P&rofile's Values"),
                     QStringLiteral("Put the profile's values of the ticked rows into the pages"));
    btnCompareClose = DialogButton(this, "btnCompareClose", QStringLiteral("Close"),
                                   QStringLiteral("Close the comparison"));

    auto *profileRow = new QHBoxLayout;
    profileRow->addWidget(btnCompareProfile);
    profileRow->addWidget(lbCompareProfile, 1);
    profileRow->addWidget(lbCompareSummary);
    profileRow->addWidget(chkOnlyDifferences);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnTickAll);
    buttons->addWidget(btnTickNone);
    buttons->addSpacing(12);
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
    // Set by the user, the filter stays as set while the dialog is open.
    connect(chkOnlyDifferences, &QCheckBox::clicked, this, [this] { filterSetByUser_ = true; });
    connect(chkOnlyDifferences, &QCheckBox::toggled, this,
            [this](bool only) { showDifferingRowsOnly(only); });
    connect(btnTickAll, &QPushButton::clicked, this, [this] { tickShownRows(true); });
    connect(btnTickNone, &QPushButton::clicked, this, [this] { tickShownRows(false); });
    connect(tblCompare, &QTableWidget::itemChanged, this, [this] { refreshTakeButtons(); });
}

void TCompareForm::showRows(const QList<ComparisonRow> &rows, bool controllerConnected,
                            const QString &controllerName, const QString &profileName) {
    controllerConnected_ = controllerConnected;
    profileShown_ = !profileName.isEmpty();
    setWindowTitle(compareTitle(controllerConnected ? controllerName : QString(), profileName));
    const QSignalBlocker quiet(tblCompare);
    tblCompare->clearSpans();
    tblCompare->setRowCount(int(rows.size()));
    tblCompare->setColumnHidden(ColProfile, !profileShown_);
    lbCompareProfile->setText(profileShown_ ? profileName : QStringLiteral("No profile chosen"));
    differing_.fill(false, rows.size());
    QColor differs = palette().color(QPalette::Highlight);
    differs.setAlpha(56);
    QFont bold = tblCompare->font();
    bold.setBold(true);
    for (int r = 0; r < rows.size(); ++r) {
        const ComparisonRow &row = rows[r];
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
        QTableWidgetItem *field = cell(row.title);
        field->setToolTip(Explanation(row.field));
        field->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        field->setCheckState(Qt::Unchecked);
        field->setData(Qt::UserRole, int(row.field));
        tblCompare->setItem(r, ColField, field);
        // A value's hint says it in its unit, "25 (250 ms).", where it has one.
        auto unitHint = [&row](const QString &value) {
            const QString said = WithUnit(row.field, value);
            return said == value ? QStringList() : QStringList{said + u'.'};
        };
        QTableWidgetItem *pages = cell(row.pages);
        pages->setToolTip(unitHint(row.pages).join(u' '));
        tblCompare->setItem(r, ColPages, pages);
        const std::pair<int, bool> others[] = {{ColController, row.controllerDiffers},
                                               {ColProfile, row.fileDiffers}};
        for (const auto &[c, differsHere] : others) {
            const QString value = c == ColController ? row.controller : row.file;
            QTableWidgetItem *item = cell(value);
            QStringList hint = unitHint(value);
            if (differsHere) {
                item->setBackground(differs);
                item->setFont(bold);
                hint << QStringLiteral("Differs from the window: %1.")
                            .arg(WithUnit(row.field, row.pages));
            }
            if (row.fileDiffersFromController) {
                item->setForeground(SourcesDiffer);
                item->setFont(bold);
                hint << (c == ColController ? QStringLiteral("Differs from the file: %1.")
                                                  .arg(WithUnit(row.field, row.file))
                                            : QStringLiteral("Differs from the controller: %1.")
                                                  .arg(WithUnit(row.field, row.controller)));
            }
            item->setToolTip(hint.join(u' '));
            tblCompare->setItem(r, c, item);
        }
        if (row.controllerDiffers || row.fileDiffers)
            tblCompare->item(r, ColPages)->setFont(bold);
        differing_[r] = row.anyDifference();
    }
    const qsizetype count = std::count(differing_.cbegin(), differing_.cend(), true);
    lbCompareSummary->setText(count == 0   ? QStringLiteral("No field differs")
                              : count == 1 ? QStringLiteral("1 field differs")
                                           : QStringLiteral("%1 fields differ").arg(count));
    // Opened anew, the filter is chosen afresh.
    if (!isVisible())
        filterSetByUser_ = false;
    if (!filterSetByUser_) {
        const QSignalBlocker still(chkOnlyDifferences);
        chkOnlyDifferences->setChecked(count > 0);
    }
    showDifferingRowsOnly(chkOnlyDifferences->isChecked());
    refreshTakeButtons();
}

void TCompareForm::showDifferingRowsOnly(bool only) {
    // A page's header row stays while any of its rows is shown.
    int header = -1;
    bool pageShown = false;
    for (int r = 0; r < tblCompare->rowCount(); ++r) {
        if (!(tblCompare->item(r, ColField)->flags() & Qt::ItemIsUserCheckable)) {
            if (header >= 0)
                tblCompare->setRowHidden(header, !pageShown);
            header = r;
            pageShown = false;
            continue;
        }
        const bool shown = !only || differing_.value(r);
        tblCompare->setRowHidden(r, !shown);
        pageShown = pageShown || shown;
    }
    if (header >= 0)
        tblCompare->setRowHidden(header, !pageShown);
}

void TCompareForm::tickShownRows(bool ticked) {
    for (int r = 0; r < tblCompare->rowCount(); ++r) {
        QTableWidgetItem *field = tblCompare->item(r, ColField);
        if ((field->flags() & Qt::ItemIsUserCheckable) && (!ticked || !tblCompare->isRowHidden(r)))
            field->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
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
