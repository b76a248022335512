#include "settings/PageHistory.h"

PageHistory::PageHistory(const Settings &start) : states_{start}, spans_{0} {}

void PageHistory::reset(const Settings &start) {
    states_ = {start};
    names_.clear();
    spans_ = {0};
    lastSpan_ = 0;
    at_ = 0;
}

bool PageHistory::record(const QString &name, const Settings &after, bool opensProfile) {
    if (after.sameValues(current()))
        return false;
    const int span = opensProfile ? ++lastSpan_ : spans_[at_];
    states_.resize(at_ + 1);
    names_.resize(at_);
    spans_.resize(at_ + 1);
    states_.push_back(after);
    names_.push_back(name);
    spans_.push_back(span);
    if (names_.size() > MaxSteps) {
        states_.erase(states_.begin());
        names_.erase(names_.begin());
        spans_.erase(spans_.begin());
    }
    at_ = names_.size();
    return true;
}

bool PageHistory::extend(const QString &name, const Settings &after, bool opensProfile) {
    if (!canUndo() || canRedo() || names_.back() != name)
        return record(name, after, opensProfile);
    states_.back() = after;
    if (after.sameValues(states_[at_ - 1])) {
        states_.pop_back();
        names_.pop_back();
        spans_.pop_back();
        --at_;
        return false;
    }
    return true;
}

QString PageHistory::undoName() const {
    return canUndo() ? names_[at_ - 1] : QString();
}

QString PageHistory::redoName() const {
    return canRedo() ? names_[at_] : QString();
}

std::optional<Settings> PageHistory::undo() {
    if (!canUndo())
        return std::nullopt;
    return states_[--at_];
}

std::optional<Settings> PageHistory::redo() {
    if (!canRedo())
        return std::nullopt;
    return states_[++at_];
}

QString EditStepName(const Settings &before, const Settings &after) {
    const QList<FieldDifference> changed = Differences(before, after);
    if (changed.size() == 1)
        return DifferenceText(changed.front());
    return QStringLiteral("Edits of %1 fields").arg(changed.size());
}
