#pragma once
// File > History: the writes of the service record, newest first, filtered by
// controller and by a text; the write selected in full (what it changed, its
// outcome, its notes), a note added to it, and its backup offered to Compare
// or to Restore. It shows what the window reads with the core and says what
// the user asked for; it decides nothing.
#include "record/History.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;
class THistoryFilter;
class THistoryModel;

class THistoryForm : public QDialog {
    Q_OBJECT
public:
    explicit THistoryForm(QWidget *parent);

    QComboBox *cbbHistoryController = nullptr;
    QLineEdit *edHistoryFind = nullptr;
    QTableView *tblHistory = nullptr;
    QPlainTextEdit *memHistoryEntry = nullptr;
    QLabel *lbHistoryWarnings = nullptr;
    QLineEdit *edHistoryNote = nullptr;
    QPushButton *btnHistoryAddNote = nullptr;
    QPushButton *btnHistoryCompare = nullptr;
    QPushButton *btnHistoryRestore = nullptr;
    QPushButton *btnHistoryClose = nullptr;

    // Shows the writes of history, newest first, with the filters as they
    // are; the write that was selected stays selected.
    void showHistory(History history);
    // The rows the filters leave.
    int shownRows() const;
    // The write of a row shown, counted from the top.
    const WriteEntry &shownEntry(int row) const;
    // The write selected; nullptr for none.
    const WriteEntry *selected() const;
    void select(const QString &id);

    // The buttons' wishes, for the window to carry out.
    std::function<void(const WriteEntry &)> onCompareBackup;
    std::function<void(const WriteEntry &)> onRestoreBackup;
    std::function<void(const WriteEntry &, const QString &note)> onAddNote;

private:
    void showSelected();
    void refreshControllers();

    THistoryModel *model_ = nullptr;
    THistoryFilter *filter_ = nullptr;
    // The text looked for is applied once typing pauses.
    QTimer *findTimer_ = nullptr;
};
