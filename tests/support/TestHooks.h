#pragma once
// TestHooks: while one lives, nothing a test runs reaches a person or the
// desktop. Message boxes are recorded and answered, file dialogs are answered
// by a function the test sets, documents and web addresses to open are
// recorded, the port lists are what the test says, and the preferences are
// kept in a folder of its own (each fixture starts with none saved). Its
// destruction puts every real service back.
//
//   TestHooks hooks;                               // one at a time
//   hooks.setCommandLinePorts({sim.portPath()});   // before the window scans
//   hooks.answers << MsgResult::No;                // the next question's answer
//   ... show the window, press its buttons ...
//   QCOMPARE(hooks.messages.size(), 1);
//
// The hooks themselves are installed and restored in one table in
// TestHooks.cpp; the build fails when the tool declares one that the table
// does not name.
#include "desktop/FileDialogs.h"
#include "desktop/MessageBoxes.h"
#include "serial/SerialPortList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <span>

class TestHooks {
public:
    TestHooks();
    ~TestHooks();
    TestHooks(const TestHooks &) = delete;
    TestHooks &operator=(const TestHooks &) = delete;

    // Every message box, in the order they opened.
    QList<MessageRequest> messages;
    // Answers for the next boxes, taken in order; when none is left a box is
    // answered with its affirmative button (Ok, Yes, Close or Write; Discard where
    // it may Save).
    QList<MsgResult> answers;
    // Runs as each box opens, after it is recorded.
    std::function<void(const MessageRequest &)> onMessage;
    QStringList messageTexts() const;

    // Every file dialog, in the order they opened, and the answer to each:
    // the confirmed full path, or nothing for Cancel (the default).
    QList<const TFileDialog *> dialogs;
    std::function<std::optional<QString>(const TFileDialog &)> answerDialog;

    // Every document and web address the tool asked the desktop to open, and
    // whether the desktop takes them (false: it has no program for them).
    QStringList opened;
    bool desktopOpens = true;

    // Whether the user may write in a folder: yes for every folder unless set
    // (the tests may run as root, whom permissions do not stop).
    std::function<bool(const QString &)> folderWritable;
    // The user's documents folder: an empty one of the fixture's own.
    QString documentsFolder() const { return documents_.path(); }
    // The folder of the service record: an empty one of the fixture's own.
    QString recordFolder() const { return record_.path(); }

    // The ports given with --port: none until set.
    void setCommandLinePorts(const QStringList &ports);
    // The system's port list: the real one until set. A source may throw, as
    // the system's listing can.
    void setSystemPorts(const QStringList &ports);
    void setSystemPortSource(std::function<QStringList()> source);
    // The system's ports with the names of their adapters and USB flags.
    void setSystemPortEntries(const QList<SerialPortEntry> &entries);

private:
    // One hook of the tool: how it is taken over, and how the real service
    // comes back.
    struct Hook {
        void (*install)(TestHooks &);
        void (*restore)();
    };
    static std::span<const Hook> hooks();

    MsgResult message(const MessageRequest &request);
    std::optional<QString> dialog(const TFileDialog &dialog);
    QList<SerialPortEntry> systemPorts() const;

    std::function<QList<SerialPortEntry>()> systemPortSource_;
    QTemporaryDir preferences_;
    QTemporaryDir documents_;
    QTemporaryDir record_;
};
