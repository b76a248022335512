#include "support/TestHooks.h"

#include "app/ProfilePaths.h"
#include "desktop/Shell.h"
#include "record/ServiceRecorder.h"
#include "serial/CommonFunctions.h"
#include "serial/SystemSerialPorts.h"
#include "system/Preferences.h"

#include <QStandardPaths>
#include <QtGlobal>

namespace {
// The hooks are the tool's globals: two fixtures at once would take them from
// each other, and one's records would stay silently empty.
const TestHooks *live = nullptr;

MsgResult Affirmative(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::YesNo:
        return MsgResult::Yes;
    case MsgButtons::Close:
        return MsgResult::Close;
    case MsgButtons::SaveDiscardCancel:
        // Goes on as if nothing had been asked, and writes no file.
        return MsgResult::Discard;
    case MsgButtons::WriteCancel:
        return MsgResult::Write;
    case MsgButtons::Ok:
    case MsgButtons::OkOpenBackups:
        break;
    }
    return MsgResult::Ok;
}
} // namespace

// Every hook the tool offers tests, here and nowhere else.
std::span<const TestHooks::Hook> TestHooks::hooks() {
    static const Hook table[] = {
        {[](TestHooks &h) {
             SetMessageHandler([&h](const MessageRequest &r) { return h.message(r); });
         },
         [] { SetMessageHandler({}); }},
        {[](TestHooks &h) {
             SetFileDialogHandler([&h](const TFileDialog &d) { return h.dialog(d); });
         },
         [] { SetFileDialogHandler({}); }},
        {[](TestHooks &h) {
             SetShellHandler([&h](const QString &target) {
                 h.opened << target;
                 return h.desktopOpens;
             });
         },
         [] { SetShellHandler({}); }},
        {[](TestHooks &h) {
             SetFolderWritableSource([&h](const QString &folder) {
                 return h.folderWritable ? h.folderWritable(folder) : true;
             });
         },
         [] { SetFolderWritableSource({}); }},
        {[](TestHooks &h) { SetDocumentsFolderSource([&h] { return h.documents_.path(); }); },
         [] { SetDocumentsFolderSource({}); }},
        {[](TestHooks &h) { SetSystemSerialPortSource([&h] { return h.systemPorts(); }); },
         [] { SetSystemSerialPortSource({}); }},
        {[](TestHooks &) { SetCommandLinePorts({}); }, [] { SetCommandLinePorts({}); }},
        {[](TestHooks &h) {
             SetPreferencesSource(h.preferences_.filePath(QStringLiteral("preferences.ini")));
         },
         [] { SetPreferencesSource({}); }},
        {[](TestHooks &h) { SetRecordFolderSource(h.record_.path()); },
         [] { SetRecordFolderSource({}); }},
    };
    return table;
}

TestHooks::TestHooks() {
    if (live)
        qFatal("TestHooks: another one is still installed");
    live = this;
    // Backups, settings and the service record go to a test folder, never the
    // user's; the record to one of the fixture's own, so that no write of
    // another fixture counts as interrupted here.
    QStandardPaths::setTestModeEnabled(true);
    for (const Hook &hook : hooks())
        hook.install(*this);
}

TestHooks::~TestHooks() {
    for (const Hook &hook : hooks())
        hook.restore();
    live = nullptr;
}

QStringList TestHooks::messageTexts() const {
    QStringList texts;
    for (const MessageRequest &m : messages)
        texts << m.text;
    return texts;
}

void TestHooks::setCommandLinePorts(const QStringList &ports) {
    SetCommandLinePorts(ports);
}

void TestHooks::setSystemPorts(const QStringList &ports) {
    setSystemPortSource([ports] { return ports; });
}

void TestHooks::setSystemPortSource(std::function<QStringList()> source) {
    systemPortSource_ = [source = std::move(source)] {
        QList<SerialPortEntry> entries;
        for (const QString &port : source())
            entries.append(SerialPortEntry(port));
        return entries;
    };
}

void TestHooks::setSystemPortEntries(const QList<SerialPortEntry> &entries) {
    systemPortSource_ = [entries] { return entries; };
}

MsgResult TestHooks::message(const MessageRequest &request) {
    messages << request;
    if (onMessage)
        onMessage(request);
    // Read after onMessage has run, so that callback can still append the answer to the very box
    // being opened. An answer is used once.
    return answers.isEmpty() ? Affirmative(request.buttons) : answers.takeFirst();
}

std::optional<QString> TestHooks::dialog(const TFileDialog &dialog) {
    // Keeps only the address: entries can be counted later, but a dialog may be read through them
    // only while it exists.
    dialogs << &dialog;
    return answerDialog ? answerDialog(dialog) : std::nullopt;
}

QList<SerialPortEntry> TestHooks::systemPorts() const {
    return systemPortSource_ ? systemPortSource_() : SystemSerialPortEntries();
}
