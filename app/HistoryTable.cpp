#include "app/HistoryTable.h"

void THistoryModel::setHistory(History history) {
    beginResetModel();
    history_ = std::move(history);
    endResetModel();
}

const WriteEntry &THistoryModel::entry(int row) const {
    return history_.entries[history_.entries.size() - 1 - row];
}

int THistoryModel::rowOf(const QString &id) const {
    for (qsizetype i = history_.entries.size() - 1; i >= 0; --i)
        if (history_.entries[i].id == id)
            return int(history_.entries.size() - 1 - i);
    return -1;
}

int THistoryModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(history_.entries.size());
}

int THistoryModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant THistoryModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const WriteEntry &e = entry(index.row());
    switch (index.column()) {
    case ColTime:
        return EntryTimeText(e);
    case ColController:
        return e.controller;
    case ColChanges:
        return ChangesText(e);
    case ColOutcome:
        return OutcomeSummary(e);
    case ColNote:
        return e.notes.join(QStringLiteral("; "));
    default:
        return {};
    }
}

QVariant THistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColTime:
        return QStringLiteral("Time");
    case ColController:
        return QStringLiteral("Controller");
    case ColChanges:
        return QStringLiteral("Changes");
    case ColOutcome:
        return QStringLiteral("Outcome");
    case ColNote:
        return QStringLiteral("Note");
    default:
        return {};
    }
}

void THistoryFilter::setController(const QString &controller) {
    controller_ = controller;
    invalidateFilter();
}

void THistoryFilter::setText(const QString &text) {
    text_ = text.trimmed();
    invalidateFilter();
}

bool THistoryFilter::filterAcceptsRow(int row, const QModelIndex &) const {
    const auto *model = static_cast<const THistoryModel *>(sourceModel());
    const WriteEntry &e = model->entry(row);
    if (!controller_.isEmpty() && e.controller != controller_)
        return false;
    return EntryHolds(e, text_);
}
