#pragma once
// The writes of the service record as History's table shows them: newest
// first, one row per write, and the rows a controller and a text leave. Rows
// are made as they are painted, so a record of many writes opens at once.
#include "record/History.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

class THistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColTime, ColController, ColChanges, ColOutcome, ColNote, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setHistory(History history);
    const History &history() const { return history_; }
    // The write of a row, newest first.
    const WriteEntry &entry(int row) const;
    // The row of the write id; -1 when there is none.
    int rowOf(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    History history_;
};

// The rows of the writes to one controller (all when none is chosen) whose
// texts hold the text looked for.
class THistoryFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // The controller as the table names it ("TMSL QRVL"); empty for all.
    void setController(const QString &controller);
    void setText(const QString &text);

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    QString controller_;
    QString text_;
};
