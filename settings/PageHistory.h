#pragma once
// The pages' states one after another, each reached by a named step ("Load
// city.el", "Read Flash", "Start Current [%]: 20 → 25"): what Undo goes back
// over and Redo forward over again. Only values count: a step that changes no
// value is no step. A step that opens a profile (a Load) begins a new span of
// steps on that profile: each state tells its span, so that Undo of the Load
// can give back the profile in use before it.
#include "settings/Settings.h"

#include <QString>
#include <optional>
#include <vector>

class PageHistory {
public:
    // The steps kept; the oldest go first.
    static constexpr std::size_t MaxSteps = 100;

    explicit PageHistory(const Settings &start = Settings());

    // Starts afresh from start, with no step to undo or redo.
    void reset(const Settings &start);

    // The pages as the newest step not undone left them.
    const Settings &current() const { return states_[at_]; }

    // Records the step name that brought the pages from current() to after; the
    // steps undone before are dropped. False, and nothing recorded, when after
    // holds the values of current().
    // opensProfile: the step begins a new span (a Load).
    bool record(const QString &name, const Settings &after, bool opensProfile = false);
    // As record, but a step of the same name that is the newest one takes after
    // into itself (the blocks of one Read Flash arriving one by one); a step
    // that then changes nothing is dropped. opensProfile as for record, for a
    // step that is not taken into the newest one.
    bool extend(const QString &name, const Settings &after, bool opensProfile = false);

    // The span of the current state: the same number from one Load to the next,
    // whatever Undo and Redo went over in between.
    int profileSpan() const { return spans_[at_]; }

    bool canUndo() const { return at_ > 0; }
    bool canRedo() const { return at_ + 1 < states_.size(); }
    // The name of the step Undo or Redo would take; empty when there is none.
    QString undoName() const;
    QString redoName() const;

    // Goes one step back or forward; the pages to show, nothing when there is
    // no step to take.
    std::optional<Settings> undo();
    std::optional<Settings> redo();

private:
    // states_[0] the start, states_[i] the pages after the step names_[i - 1].
    std::vector<Settings> states_;
    std::vector<QString> names_;
    std::vector<int> spans_; // the span of each state
    int lastSpan_ = 0;
    std::size_t at_ = 0;
};

// The name of a step that edited the fields from before to after: the field and
// its two values where one field changed, else the number of fields.
QString EditStepName(const Settings &before, const Settings &after);
