#include "app/THistoryForm.h"

#include "app/GeneralErrorBox.h"
#include "app/HistoryTable.h"
#include "app/NamedWidgets.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QLabel *caption(QWidget *parent, const QString &text, QWidget *buddy) {
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

const QString AllControllers = QStringLiteral("All controllers");

bool backupThere(const WriteEntry *entry) {
    return entry && !Details(*entry).backup.isEmpty() && QFileInfo(Details(*entry).backup).isFile();
}
} // namespace

THistoryForm::THistoryForm(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(QStringLiteral("History"));
    setWindowModality(Qt::WindowModal);
    model_ = new THistoryModel(this);
    filter_ = new THistoryFilter(this);
    filter_->setSourceModel(model_);
    findTimer_ = new QTimer(this);
    findTimer_->setSingleShot(true);
    findTimer_->setInterval(200);

    // Made in the order of the focus: the filters, the table, the write
    // selected, then what can be done with it.
    cbbHistoryController = MakeNamed<QComboBox>(this, "cbbHistoryController");
    cbbHistoryController->setAccessibleName(QStringLiteral("Controller"));
    edHistoryFind = MakeNamed<QLineEdit>(this, "edHistoryFind");
    edHistoryFind->setAccessibleName(QStringLiteral("Find"));
    edHistoryFind->setPlaceholderText(QStringLiteral("port, field, profile, note..."));
    edHistoryFind->setClearButtonEnabled(true);
    tblHistory = MakeNamed<QTableView>(this, "tblHistory");
    tblHistory->setModel(filter_);
    tblHistory->setAccessibleName(QStringLiteral("Writes"));
    tblHistory->verticalHeader()->hide();
    // Rows of one height, made only as they are shown: a long record opens at once.
    tblHistory->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tblHistory->verticalHeader()->setDefaultSectionSize(tblHistory->fontMetrics().height() + 8);
    tblHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    tblHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblHistory->setWordWrap(false);
    tblHistory->horizontalHeader()->setStretchLastSection(true);
    tblHistory->setColumnWidth(THistoryModel::ColTime, 150);
    tblHistory->setColumnWidth(THistoryModel::ColController, 100);
    tblHistory->setColumnWidth(THistoryModel::ColChanges, 280);
    tblHistory->setColumnWidth(THistoryModel::ColOutcome, 220);
    memHistoryEntry = MakeNamed<QPlainTextEdit>(this, "memHistoryEntry");
    memHistoryEntry->setReadOnly(true);
    memHistoryEntry->setAccessibleName(QStringLiteral("Write selected"));
    memHistoryEntry->setLineWrapMode(QPlainTextEdit::NoWrap);
    lbHistoryWarnings = MakeNamed<QLabel>(this, "lbHistoryWarnings");
    lbHistoryWarnings->setWordWrap(true);
    lbHistoryWarnings->setTextInteractionFlags(Qt::TextSelectableByMouse);
    edHistoryNote = MakeNamed<QLineEdit>(this, "edHistoryNote");
    edHistoryNote->setAccessibleName(QStringLiteral("Note"));
    btnHistoryAddNote = DialogButton(this, "btnHistoryAddNote", QStringLiteral("&Add Note"),
                                     QStringLiteral("Add the note to the write selected"));
    btnHistoryCompare =
        DialogButton(this, "btnHistoryCompare", QStringLiteral("&Compare with Backup"),
                     QStringLiteral("Compare the pages and the controller with the backup taken "
                                    "before the write selected"));
    btnHistoryRestore = DialogButton(
        this, "btnHistoryRestore", QStringLiteral("&Restore Backup"),
        QStringLiteral("Load the backup taken before the write selected into the pages"));
    btnHistoryClose = DialogButton(this, "btnHistoryClose", QStringLiteral("Close"),
                                   QStringLiteral("Close the history"));

    auto *filters = new QHBoxLayout;
    filters->addWidget(caption(this, QStringLiteral("C&ontroller:"), cbbHistoryController));
    filters->addWidget(cbbHistoryController);
    filters->addSpacing(12);
    filters->addWidget(caption(this, QStringLiteral("&Find:"), edHistoryFind));
    filters->addWidget(edHistoryFind, 1);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(tblHistory);
    split->addWidget(memHistoryEntry);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto *note = new QHBoxLayout;
    note->addWidget(caption(this, QStringLiteral("&Note:"), edHistoryNote));
    note->addWidget(edHistoryNote, 1);
    note->addWidget(btnHistoryAddNote);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHistoryCompare);
    buttons->addWidget(btnHistoryRestore);
    buttons->addStretch(1);
    buttons->addWidget(btnHistoryClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addWidget(lbHistoryWarnings);
    layout->addLayout(note);
    layout->addLayout(buttons);
    resize(900, 620);

    connect(cbbHistoryController, &QComboBox::currentIndexChanged, this, [this](int index) {
        filter_->setController(index <= 0 ? QString() : cbbHistoryController->itemText(index));
        showSelected();
    });
    connect(edHistoryFind, &QLineEdit::textChanged, findTimer_, qOverload<>(&QTimer::start));
    connect(findTimer_, &QTimer::timeout, this, [this] {
        filter_->setText(edHistoryFind->text());
        showSelected();
    });
    connect(tblHistory->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { showSelected(); });
    connect(edHistoryNote, &QLineEdit::textChanged, this, [this] { showSelected(); });
    // The guard keeps a failure inside the general error box.
    const auto wish = [this](const std::function<void(const WriteEntry &)> &onWish) {
        Guarded([&] {
            if (const WriteEntry *entry = selected(); entry && onWish)
                onWish(*entry);
        });
    };
    connect(btnHistoryCompare, &QPushButton::clicked, this,
            [this, wish] { wish(onCompareBackup); });
    connect(btnHistoryRestore, &QPushButton::clicked, this,
            [this, wish] { wish(onRestoreBackup); });
    connect(btnHistoryAddNote, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            if (const WriteEntry *entry = selected(); entry && onAddNote)
                onAddNote(*entry, edHistoryNote->text().trimmed());
        });
    });
    connect(btnHistoryClose, &QPushButton::clicked, this, &QDialog::accept);
    showSelected();
}

void THistoryForm::showHistory(History history) {
    const WriteEntry *was = selected();
    const QString id = was ? was->id : QString();
    QStringList warnings = history.warnings;
    if (!history.error.isEmpty())
        warnings.prepend(
            QStringLiteral("%1 could not be read: %2").arg(history.path, history.error));
    model_->setHistory(std::move(history));
    refreshControllers();
    lbHistoryWarnings->setText(warnings.join(u'\n'));
    lbHistoryWarnings->setVisible(!warnings.isEmpty());
    // The write on show may have got a note.
    memHistoryEntry->setProperty("id", QString());
    select(id);
    showSelected();
}

void THistoryForm::refreshControllers() {
    const QString chosen =
        cbbHistoryController->currentIndex() > 0 ? cbbHistoryController->currentText() : QString();
    QSet<QString> seen;
    QStringList controllers;
    for (const WriteEntry &e : model_->history().entries) {
        const QString &text = e.controller;
        if (!seen.contains(text)) {
            seen.insert(text);
            controllers << text;
        }
    }
    controllers.sort(Qt::CaseInsensitive);
    const QSignalBlocker quiet(cbbHistoryController);
    cbbHistoryController->clear();
    cbbHistoryController->addItem(AllControllers);
    cbbHistoryController->addItems(controllers);
    cbbHistoryController->setCurrentIndex(std::max(0, cbbHistoryController->findText(chosen)));
    filter_->setController(cbbHistoryController->currentIndex() > 0 ? chosen : QString());
}

int THistoryForm::shownRows() const {
    return filter_->rowCount();
}

const WriteEntry &THistoryForm::shownEntry(int row) const {
    return model_->entry(filter_->mapToSource(filter_->index(row, 0)).row());
}

const WriteEntry *THistoryForm::selected() const {
    const QModelIndexList rows = tblHistory->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    return &model_->entry(filter_->mapToSource(rows.first()).row());
}

void THistoryForm::select(const QString &id) {
    const int row = model_->rowOf(id);
    const QModelIndex at = row < 0 ? QModelIndex() : filter_->mapFromSource(model_->index(row, 0));
    if (!at.isValid()) {
        tblHistory->clearSelection();
        return;
    }
    tblHistory->selectRow(at.row());
    tblHistory->scrollTo(at);
}

void THistoryForm::showSelected() {
    const WriteEntry *entry = selected();
    if (!entry) {
        memHistoryEntry->setPlainText(model_->rowCount() == 0
                                          ? QStringLiteral("No write is recorded yet.")
                                          : QStringLiteral("Select a write to see it in full."));
    } else if (memHistoryEntry->property("id").toString() != entry->id) {
        memHistoryEntry->setPlainText(EntryLines(*entry).join(u'\n'));
    }
    memHistoryEntry->setProperty("id", entry ? entry->id : QString());
    btnHistoryCompare->setEnabled(backupThere(entry));
    btnHistoryRestore->setEnabled(backupThere(entry));
    btnHistoryAddNote->setEnabled(entry && !edHistoryNote->text().trimmed().isEmpty());
}
