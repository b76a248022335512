#pragma once
// The Compare dialog: the pages beside what the controller holds and beside a
// profile file, one table grouped by page. A value that differs from the
// window's is shaded; where the controller and the file differ from each
// other, both are in amber. At first only the rows with a difference are shown,
// when there are any. Rows ticked can be taken into the pages from either
// column. It shows the rows the window computes with the core and says what the
// user asked for; it decides nothing.
#include "marks/Comparison.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

class TCompareForm : public QDialog {
    Q_OBJECT
public:
    explicit TCompareForm(QWidget *parent);

    // The table's columns.
    enum Column { ColField, ColPages, ColController, ColProfile, ColumnCount };

    QTableWidget *tblCompare = nullptr;
    QLabel *lbCompareProfile = nullptr;
    QPushButton *btnCompareProfile = nullptr;
    QCheckBox *chkOnlyDifferences = nullptr;
    QLabel *lbCompareSummary = nullptr;
    QPushButton *btnTickAll = nullptr;
    QPushButton *btnTickNone = nullptr;
    QPushButton *btnTakeController = nullptr;
    QPushButton *btnTakeProfile = nullptr;
    QPushButton *btnCompareClose = nullptr;

    // Shows rows with nothing ticked. Without a connected controller its values
    // cannot be taken; without a profile (an empty name) its column is hidden.
    // The title names the controller and the profile. Shown anew (the dialog
    // closed), "Only differences" is on when any row differs; while the dialog
    // stays open it follows the rows until the user sets it.
    void showRows(const QList<ComparisonRow> &rows, bool controllerConnected,
                  const QString &controllerName, const QString &profileName);

    // The fields whose rows are ticked.
    FieldSet chosen() const;
    // Ticks the rows of fields (and unticks the others).
    void choose(FieldSet fields);

    // The buttons' wishes, for the window to carry out.
    std::function<void()> onChooseProfile;
    std::function<void()> onTakeController;
    std::function<void()> onTakeProfile;

private:
    void refreshTakeButtons();
    void showDifferingRowsOnly(bool only);
    void tickShownRows(bool ticked);
    bool controllerConnected_ = false;
    bool profileShown_ = false;
    bool filterSetByUser_ = false;
    QList<bool> differing_; // per row of the table
};
