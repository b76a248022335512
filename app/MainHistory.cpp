// TMainForm: the service record. Every write of the window is recorded through
// the link; File > History lists the writes of both programs; a write that did
// not finish is told once, at start and when its controller connects, with its
// backup offered to Compare.
#include "app/GeneralErrorBox.h"
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "app/THistoryForm.h"
#include "desktop/MessageBoxes.h"
#include "link/ControllerLink.h"
#include "record/History.h"
#include "record/ServiceRecorder.h"
#include "system/ApplicationTitle.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <cstdio>

void TMainForm::recordWrites() {
    Recorder = std::make_unique<ServiceRecorder>(ApplicationTitle(),
                                                 QCoreApplication::applicationVersion());
    WriteRecorder hooks = Recorder->hooks();
    // What only the window knows of the write, as it starts, and as it ends
    // without having started.
    const auto tell = [this] {
        Recorder->folder = recordFolder;
        Recorder->context.port = connectedPort_;
        Recorder->context.profile = pagesProfile_;
        Recorder->context.note = writeNote_;
    };
    hooks.started = [tell, started = hooks.started](const WriteFacts &facts) {
        tell();
        return started(facts);
    };
    hooks.ended = [this, tell, ended = hooks.ended](const WriteFacts &facts,
                                                    const std::optional<LinkOutcome> &outcome) {
        if (!facts.started)
            tell();
        ended(facts, outcome);
        writeNote_.clear();
        recordError_ = Recorder->lastError();
        if (HistoryForm && HistoryForm->isVisible())
            HistoryForm->showHistory(ReadHistory(recordFolder));
    };
    Link->setWriteRecorder(std::move(hooks));
}

void TMainForm::connectHistoryHandlers() {
    ConnectGuarded(this, mnHistory, &QAction::triggered, &TMainForm::mnHistoryClick);
}

void TMainForm::mnHistoryClick() {
    if (!HistoryForm) {
        HistoryForm = new THistoryForm(this);
        // The dialog goes before the comparison or the pages show the backup.
        HistoryForm->onCompareBackup = [this](const WriteEntry &entry) {
            const QString backup = Details(entry).backup;
            HistoryForm->accept();
            compareWithProfile(backup);
        };
        HistoryForm->onRestoreBackup = [this](const WriteEntry &entry) {
            const QString backup = Details(entry).backup;
            HistoryForm->accept();
            // A write's backup, wherever the backups went then.
            openBackup(backup);
        };
        HistoryForm->onAddNote = [this](const WriteEntry &entry, const QString &note) {
            const QString id = entry.id;
            if (const QString error = Recorder->addNote(id, note); !error.isEmpty()) {
                ShowMessage({HistoryForm, QStringLiteral("Service Record"), error, MsgIcon::Error,
                             MsgButtons::Ok, MsgResult::Ok});
                return;
            }
            HistoryForm->edHistoryNote->clear();
            HistoryForm->showHistory(ReadHistory(recordFolder));
            HistoryForm->select(id);
        };
    }
    Recorder->folder = recordFolder;
    HistoryForm->showHistory(ReadHistory(recordFolder));
    if (!HistoryForm->selected() && HistoryForm->shownRows() > 0)
        HistoryForm->select(HistoryForm->shownEntry(0).id);
    if (!HistoryForm->isVisible())
        HistoryForm->open();
}

void TMainForm::tellInterruptedWrites(const std::optional<ControllerIdentity> &identity) {
    if (!unfinishedWrites_)
        unfinishedWrites_ = std::make_unique<UnfinishedWrites>();
    unfinishedWrites_->update(recordFolder);
    Recorder->folder = recordFolder;
    // Every one is told; the backup chosen is compared once all are.
    QString compared;
    for (const WriteEntry &entry : unfinishedWrites_->untoldInterrupted(identity)) {
        // Told once, whatever the answer: the next start does not tell it again.
        if (const QString error = Recorder->markSeen(entry.id); !error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            std::fflush(stderr);
        }
        const QString &backupFile = Details(entry).backup;
        const bool backup =
            compared.isEmpty() && !backupFile.isEmpty() && QFileInfo(backupFile).isFile();
        QString text = InterruptedText(entry);
        if (backup)
            text += QStringLiteral("\n\nCompare the pages and the controller with that backup?");
        const MsgResult answer = ShowMessage(
            {this, QStringLiteral("Interrupted Write"), text, MsgIcon::Warning,
             backup ? MsgButtons::YesNo : MsgButtons::Ok, backup ? MsgResult::Yes : MsgResult::Ok});
        if (backup && answer == MsgResult::Yes)
            compared = backupFile;
    }
    if (!compared.isEmpty() && !BlockOperationRunning(Link->operation()))
        compareWithProfile(compared);
}

void TMainForm::tellRecordError() {
    const QString error = std::exchange(recordError_, QString());
    if (error.isEmpty())
        return;
    ShowMessage({this, QStringLiteral("Service Record"),
                 error + QStringLiteral(" The record lacks the end of this write."),
                 MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok});
}
