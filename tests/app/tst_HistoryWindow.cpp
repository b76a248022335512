// File > History on the real window over a real service record: the writes of
// two controllers, recorded as the link tells the recorder of them, with real
// backups. The Controller and Find filters, and the Compare and Restore
// buttons, are worked with the keys and the mouse as a technician works them.
#include "app/CommandKeys.h"
#include "app/HistoryTable.h"
#include "app/PageFields.h"
#include "app/TCompareForm.h"
#include "app/THistoryForm.h"
#include "backups/Backups.h"
#include "profiles/Profiles.h"
#include "protocol/Frames.h"
#include "protocol/ParameterBlocks.h"
#include "record/History.h"
#include "record/ServiceRecorder.h"
#include "support/ShownWindow.h"
#include "support/WritablePages.h"
#include "system/ApplicationTitle.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {
const QString AllControllers = QStringLiteral("All controllers");
const QString NoneSelected = QStringLiteral("Select a write to see it in full.");

// A write of the record: what its controller held, what it changed, and its backup.
struct RecordedWrite {
    QString id;
    QString backup; // empty: none was taken
    FieldId field;  // the one field it changed
    QString before; // in the backup
    QString written;
};

ControllerIdentity controller(const QString &manufacturer, const QString &model) {
    ControllerIdentity id = WritablePages().identity;
    id.manufacturer = manufacturer;
    id.model = model;
    id.hardwareVersion = QStringLiteral("V1.2");
    id.firmwareVersion = QStringLiteral("V1.0.2.3");
    id.maxCurrent = QStringLiteral("30A");
    return id;
}

// What a controller holds when every block is read: the writable pages with values.
HeldValues held(const ControllerIdentity &identity, const QList<std::pair<FieldId, int>> &values) {
    Settings pages = WritablePages();
    pages.identity = identity;
    for (const auto &[field, value] : values)
        pages.set(field, value);
    HeldValues held;
    held.reset(identity);
    for (std::uint8_t block : {blkBasic, blkPAS, blkThrottle})
        held.take(block, EncodeBlock(pages, block).data);
    return held;
}

// A Write Flash as the link tells the recorder of it: its start, each block
// stored, and its end, written and verified. Gives why it could not be recorded.
QString recordWriteFlash(ServiceRecorder &recorder, WriteFacts facts) {
    const WriteRecorder hooks = recorder.hooks();
    facts.op = opWriteAll;
    if (const QString error = hooks.started(facts); !error.isEmpty())
        return error;
    facts.started = true;
    std::size_t i = 0;
    for (std::uint8_t block : {blkBasic, blkPAS, blkThrottle}) {
        facts.writes[i++] = BlockWrite::Stored;
        hooks.stored(facts, block);
    }
    LinkOutcome done;
    done.op = opWriteAll;
    done.blocksDone = 3;
    done.writes = facts.writes;
    hooks.ended(facts, done);
    return recorder.lastError();
}

// The rows History shows, by the names of the writes.
QStringList shownWrites(const THistoryForm &history, const QMap<QString, QString> &names) {
    QStringList shown;
    for (int row = 0; row < history.shownRows(); ++row)
        shown << names.value(history.shownEntry(row).id, QStringLiteral("?"));
    return shown;
}

// The Controller box set with the keys: Home for the first entry, then Down.
bool chooseController(THistoryForm &history, const QString &name) {
    QComboBox *box = history.cbbHistoryController;
    const int at = box->findText(name);
    if (at < 0)
        return false;
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < at; ++i)
        QTest::keyClick(box, Qt::Key_Down);
    return box->currentIndex() == at;
}

// A click on the row of the write id.
bool clickWrite(THistoryForm &history, const QString &id) {
    QTableView *table = history.tblHistory;
    for (int row = 0; row < history.shownRows(); ++row) {
        if (history.shownEntry(row).id != id)
            continue;
        const QRect cell = table->visualRect(table->model()->index(row, THistoryModel::ColChanges));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        return history.selected() && history.selected()->id == id;
    }
    return false;
}

// The field's text in the window's pages.
QString pageText(const TMainForm &form, FieldId field) {
    return CaptureSettings(form).text(field);
}

// The field typed into as the technician types: a click, all of it selected, the text.
void typeInto(const TMainForm &form, FieldId field, const QString &text) {
    QWidget *w = FieldWidget(form, field);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
}
} // namespace

class tst_HistoryWindow : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString recordFolder_, backupFolder_;
    // W1 to W4, oldest first; the names by id.
    QMap<QString, RecordedWrite> writes_;
    QMap<QString, QString> names_;

    // The window on the record, its backups going where those of the record went.
    std::unique_ptr<ShownWindow> window() {
        auto w = std::make_unique<ShownWindow>();
        w->form->recordFolder = recordFolder_;
        w->form->backupFolder = backupFolder_;
        return w;
    }

    // History opened with its key, where the focus is.
    static THistoryForm *openHistory(ShownWindow &w) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : w.form.get(), CommandKeys::History[0].key(),
                        CommandKeys::History[0].keyboardModifiers());
        THistoryForm *history = w.form->HistoryForm;
        return history && QTest::qWaitForWindowExposed(history) ? history : nullptr;
    }

private slots:
    // W1 and W3 to TMSL QRVL, W2 and W4 to VELO MAXX; the backup of W3 was not
    // taken, that of W4 is gone since.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        recordFolder_ = dir_.filePath(QStringLiteral("record"));
        backupFolder_ = dir_.filePath(QStringLiteral("Backups"));
        const ControllerIdentity tmsl = controller(QStringLiteral("TMSL"), QStringLiteral("QRVL"));
        const ControllerIdentity velo = controller(QStringLiteral("VELO"), QStringLiteral("MAXX"));
        ServiceRecorder window(ApplicationTitle(), QStringLiteral("1.0"));
        ServiceRecorder quorvel(QStringLiteral("quorvel"), QStringLiteral("1.0"));
        window.folder = quorvel.folder = recordFolder_;

        const QString city = dir_.filePath(QStringLiteral("bikes/city.el"));
        // A Write Flash to a controller holding values, changing one field, with
        // a backup taken before it or not.
        const auto write = [&](const QString &name, ServiceRecorder &recorder,
                               const ControllerIdentity &identity, const QString &port,
                               const QString &profile, const QString &note,
                               const QList<std::pair<FieldId, int>> &values, FieldId field,
                               int written, bool backup) {
            WriteFacts facts;
            facts.before = held(identity, values);
            facts.written = facts.before.values();
            facts.written.set(field, written);
            if (backup) {
                const BackupResult saved =
                    SaveBackup(backupFolder_, facts.before, QDateTime::currentDateTime());
                if (!saved.error.isEmpty())
                    return saved.error;
                facts.backup = saved.path;
            }
            recorder.context.port = port;
            recorder.context.profile = profile;
            recorder.context.note = note;
            if (const QString error = recordWriteFlash(recorder, facts); !error.isEmpty())
                return error;
            writes_.insert(name, {recorder.lastId(), facts.backup, field,
                                  facts.before.values().text(field), facts.written.text(field)});
            names_.insert(recorder.lastId(), name);
            return QString();
        };
        QCOMPARE(write("W1", window, tmsl, "/dev/ttyUSB0", city, "bike 4, Meyer",
                       {{FieldId::BasCurrLim, 18}}, FieldId::BasCurrLim, 20, true),
                 QString());
        QCOMPARE(write("W2", quorvel, velo, "/dev/ttyUSB1", "", "",
                       {{FieldId::BasCurrLim, 22}, {FieldId::PASStartCurr, 10}},
                       FieldId::PASStartCurr, 12, true),
                 QString());
        QCOMPARE(write("W3", window, tmsl, "/dev/ttyUSB0", "", "second visit",
                       {{FieldId::BasCurrLim, 20}, {FieldId::PASStopDelay, 25}},
                       FieldId::PASStopDelay, 30, false),
                 QString());
        QCOMPARE(write("W4", quorvel, velo, "/dev/ttyUSB1", "", "seat post",
                       {{FieldId::BasCurrLim, 24}, {FieldId::PASKeepCurr, 50}},
                       FieldId::PASKeepCurr, 60, true),
                 QString());
        // A note added to W2 afterwards; W4's backup removed.
        QCOMPARE(quorvel.addNote(writes_["W2"].id, QStringLiteral("Brakes squeal")), QString());
        QVERIFY(QFile::remove(writes_["W4"].backup));

        const History history = ReadHistory(recordFolder_);
        QCOMPARE(history.entries.size(), 4);
        for (const WriteEntry &e : history.entries)
            QCOMPARE(OutcomeKind(e), QStringLiteral("verified"));
    }

    void filtersNarrowTheList_data() {
        QTest::addColumn<QString>("controller"); // as the Controller box names it
        QTest::addColumn<QString>("find");       // typed into Find
        QTest::addColumn<QStringList>("shown");  // newest first
        const QString tmsl = QStringLiteral("TMSL QRVL"), velo = QStringLiteral("VELO MAXX");
        using L = QStringList;
        QTest::newRow("all") << AllControllers << "" << L{"W4", "W3", "W2", "W1"};
        QTest::newRow("TMSL QRVL") << tmsl << "" << L{"W3", "W1"};
        QTest::newRow("VELO MAXX") << velo << "" << L{"W4", "W2"};
        QTest::newRow("note given with the write") << AllControllers << "meyer" << L{"W1"};
        QTest::newRow("note added later") << AllControllers << "SQUEAL" << L{"W2"};
        QTest::newRow("field changed") << AllControllers << "start current" << L{"W2"};
        QTest::newRow("port") << AllControllers << "ttyUSB1" << L{"W4", "W2"};
        QTest::newRow("profile") << AllControllers << "city.el" << L{"W1"};
        QTest::newRow("miss") << AllControllers << "handlebar" << L{};
        QTest::newRow("controller and its note") << tmsl << "Meyer" << L{"W1"};
        QTest::newRow("controller and its added note") << velo << "squeal" << L{"W2"};
        QTest::newRow("note of another controller") << velo << "Meyer" << L{};
        QTest::newRow("port of another controller") << tmsl << "ttyUSB1" << L{};
    }
    // The Controller box leaves that controller's writes, Find the writes whose
    // note, field, port or profile holds the text; both together leave those
    // both take. With no write shown, none is selected and no backup offered.
    void filtersNarrowTheList() {
        QFETCH(QString, controller);
        QFETCH(QString, find);
        QFETCH(QStringList, shown);
        const std::unique_ptr<ShownWindow> w = window();
        QVERIFY(w->active);
        THistoryForm *history = openHistory(*w);
        QVERIFY(history);
        QCOMPARE(shownWrites(*history, names_), (QStringList{"W4", "W3", "W2", "W1"}));
        QComboBox *box = history->cbbHistoryController;
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), AllControllers);
        QCOMPARE(box->itemText(1), QStringLiteral("TMSL QRVL"));
        QCOMPARE(box->itemText(2), QStringLiteral("VELO MAXX"));

        QVERIFY(chooseController(*history, controller));
        const QStringList byController = shownWrites(*history, names_);
        if (find.isEmpty()) {
            QCOMPARE(byController, shown);
        } else {
            // Find applies once typing pauses: the rows it leaves must differ
            // from the controller's, or the wait below would prove nothing.
            QVERIFY(byController != shown);
            QTest::keyClicks(history->edHistoryFind, find);
            QTRY_COMPARE_WITH_TIMEOUT(shownWrites(*history, names_), shown, 5000);
        }
        if (shown.isEmpty()) {
            QVERIFY(!history->selected());
            QCOMPARE(history->memHistoryEntry->toPlainText(), NoneSelected);
            QVERIFY(!history->btnHistoryCompare->isEnabled());
            QVERIFY(!history->btnHistoryRestore->isEnabled());
        }
        // All controllers and an empty Find give every write back.
        QVERIFY(chooseController(*history, AllControllers));
        history->edHistoryFind->selectAll();
        QTest::keyClick(history->edHistoryFind, Qt::Key_Delete);
        QTRY_COMPARE_WITH_TIMEOUT(shownWrites(*history, names_),
                                  (QStringList{"W4", "W3", "W2", "W1"}), 5000);
    }

    void backupButtonsFollowTheWrite_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("offered");
        QTest::newRow("backup there") << "W1" << true;
        QTest::newRow("backup there, other controller") << "W2" << true;
        QTest::newRow("no backup taken") << "W3" << false;
        QTest::newRow("backup gone") << "W4" << false;
    }
    // Compare and Restore are offered for a write whose backup is there, and
    // follow the selection from a write of the other kind.
    void backupButtonsFollowTheWrite() {
        QFETCH(QString, write);
        QFETCH(bool, offered);
        const std::unique_ptr<ShownWindow> w = window();
        THistoryForm *history = openHistory(*w);
        QVERIFY(history);
        QVERIFY(clickWrite(*history, writes_[offered ? "W4" : "W1"].id));
        QCOMPARE(history->btnHistoryCompare->isEnabled(), !offered);
        QCOMPARE(history->btnHistoryRestore->isEnabled(), !offered);

        QVERIFY(clickWrite(*history, writes_[write].id));
        QCOMPARE(history->btnHistoryCompare->isEnabled(), offered);
        QCOMPARE(history->btnHistoryRestore->isEnabled(), offered);
        // The write is shown in full, its backup named where it has one.
        const QStringList shown = history->memHistoryEntry->toPlainText().split(u'\n');
        const QString &backup = writes_[write].backup;
        QCOMPARE(shown.filter(QStringLiteral("  backup: ")),
                 backup.isEmpty() ? QStringList()
                                  : QStringList{QStringLiteral("  backup: ") +
                                                QDir::toNativeSeparators(backup)});
        // A click on a button not offered does nothing.
        QTest::mouseClick(history->btnHistoryRestore, Qt::LeftButton);
        QCOMPARE(history->isVisible(), !offered);
        QVERIFY(w->messages.isEmpty());
    }

    void compareShowsTheBackup_data() {
        QTest::addColumn<QString>("write");
        QTest::newRow("TMSL QRVL") << "W1";
        QTest::newRow("VELO MAXX") << "W2";
    }
    // Compare with Backup closes History and puts the write's backup beside the pages.
    void compareShowsTheBackup() {
        QFETCH(QString, write);
        const RecordedWrite &recorded = writes_[write];
        const std::unique_ptr<ShownWindow> w = window();
        THistoryForm *history = openHistory(*w);
        QVERIFY(history);
        QVERIFY(clickWrite(*history, recorded.id));

        QTest::mouseClick(history->btnHistoryCompare, Qt::LeftButton);

        QVERIFY(!history->isVisible());
        TCompareForm *compare = w->form->CompareForm;
        QVERIFY(compare && compare->isVisible());
        const QString name = QFileInfo(recorded.backup).fileName();
        QCOMPARE(compare->lbCompareProfile->text(), name);
        QCOMPARE(compare->windowTitle(), QStringLiteral("Compare - file ") + name);
        QTableWidget *table = compare->tblCompare;
        int row = 0;
        while (row < table->rowCount() &&
               table->item(row, TCompareForm::ColField)->data(Qt::UserRole) != int(recorded.field))
            ++row;
        QVERIFY(row < table->rowCount());
        QCOMPARE(table->item(row, TCompareForm::ColProfile)->text(), recorded.before);
        QCOMPARE(table->item(row, TCompareForm::ColPages)->text(),
                 pageText(*w->form, recorded.field));
        QVERIFY(w->messages.isEmpty());
        compare->reject();
    }

    void restoreLoadsTheBackup_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("profileFirst"); // city.el loaded before
        QTest::addColumn<bool>("edited");       // Current Limit typed as 15 before History
        QTest::addColumn<MsgResult>("answer");  // to the question, when one is asked
        QTest::addColumn<bool>("backupsMoved"); // the window's backups go elsewhere since
        QTest::addColumn<QString>("question");  // empty: none is asked
        QTest::addColumn<bool>("restored");
        const QString unsaved = QStringLiteral("The pages were changed. Save them as a profile?");
        const QString toCity = QStringLiteral("Save the changes to city.el?");
        QTest::newRow("pages unedited")
            << "W2" << false << false << MsgResult::Ok << false << "" << true;
        QTest::newRow("edits discarded")
            << "W1" << false << true << MsgResult::Discard << false << unsaved << true;
        QTest::newRow("edits kept by Cancel")
            << "W1" << false << true << MsgResult::Cancel << false << unsaved << false;
        QTest::newRow("edits saved to the profile")
            << "W2" << true << true << MsgResult::Save << false << toCity << true;
        QTest::newRow("profile edits kept by Cancel")
            << "W2" << true << true << MsgResult::Cancel << false << toCity << false;
        QTest::newRow("backup of another backup folder")
            << "W1" << false << false << MsgResult::Ok << true << "" << true;
        QTest::newRow("backup of another backup folder over a profile")
            << "W1" << true << false << MsgResult::Ok << true << "" << true;
    }
    // Restore Backup closes History and loads the write's backup into the
    // pages, asking first about edits; the backup is restored as such, never the
    // current profile (Save would replace it with the pages), wherever it lies.
    void restoreLoadsTheBackup() {
        QFETCH(QString, write);
        QFETCH(bool, profileFirst);
        QFETCH(bool, edited);
        QFETCH(MsgResult, answer);
        QFETCH(bool, backupsMoved);
        QFETCH(QString, question);
        QFETCH(bool, restored);
        const RecordedWrite &recorded = writes_[write];
        const QString backupName = QFileInfo(recorded.backup).fileName();
        QTemporaryDir profiles;
        const QString city = profiles.filePath(QStringLiteral("city.el"));
        // The profile: another write's backup, copied.
        QVERIFY(QFile::copy(writes_[write == "W1" ? "W2" : "W1"].backup, city));
        const std::unique_ptr<ShownWindow> w = window();
        TMainForm &form = *w->form;
        if (backupsMoved)
            form.backupFolder = profiles.filePath(QStringLiteral("Backups"));
        if (profileFirst) {
            form.openProfile(city);
            QCOMPARE(form.ActiveFile, city);
        }
        if (edited) {
            typeInto(form, FieldId::BasCurrLim, QStringLiteral("15"));
            QCOMPARE(pageText(form, FieldId::BasCurrLim), QStringLiteral("15"));
        }
        const Settings pagesBefore = CaptureSettings(form);
        Settings backup;
        LoadSettings(recorded.backup, backup);
        QVERIFY(!backup.sameValues(pagesBefore));
        THistoryForm *history = openHistory(*w);
        QVERIFY(history);
        QVERIFY(clickWrite(*history, recorded.id));
        if (!question.isEmpty())
            w->hooks.answers << answer;

        QTest::mouseClick(history->btnHistoryRestore, Qt::LeftButton);

        QVERIFY(!history->isVisible());
        QCOMPARE(w->texts(), question.isEmpty() ? QStringList() : QStringList{question});
        if (!question.isEmpty()) {
            QCOMPARE(w->messages[0].caption, QStringLiteral("Question"));
            QCOMPARE(w->hooks.messages[0].buttons, MsgButtons::SaveDiscardCancel);
        }
        if (!restored) {
            QVERIFY(CaptureSettings(form).sameValues(pagesBefore));
            QCOMPARE(form.ActiveFile, profileFirst ? city : QString());
            QVERIFY(form.isWindowModified());
            return;
        }
        Settings shown = CaptureSettings(form);
        shown.identity = backup.identity;
        QVERIFY(shown.sameValues(backup));
        QCOMPARE(pageText(form, recorded.field), recorded.before);
        QVERIFY(!form.isWindowModified());
        QCOMPARE(form.ActiveFile, QString());
        QVERIFY(!form.mnSave->isEnabled());
        QCOMPARE(form.mnUndo->text(), QStringLiteral("&Undo Restore Backup ") + backupName);
        if (answer == MsgResult::Save) {
            Settings saved;
            LoadSettings(city, saved);
            QCOMPARE(saved.text(FieldId::BasCurrLim), QStringLiteral("15"));
        }
    }
};

QTEST_MAIN(tst_HistoryWindow)
#include "tst_HistoryWindow.moc"
