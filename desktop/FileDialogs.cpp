#include "desktop/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
FileDialogHandler &handlerSlot() {
    static FileDialogHandler handler;
    return handler;
}

// "Description|pattern|..." as the dialog's name filters, one per pair. A
// description that already shows its pattern in brackets is taken as it is.
QStringList qtNameFilters(const QString &filter) {
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts[i];
        const QString &pattern = parts[i + 1];
        const QString shown = QLatin1Char('(') + pattern + QLatin1Char(')');
        filters << (description.endsWith(shown) ? description : description + u' ' + shown);
    }
    return filters;
}

// The folder a dialog opens in: the initial folder or, while that is missing
// (a program folder without Profiles), the nearest one above it that exists. Given
// a missing folder, Qt would open its parent and offer the folder's name as the
// file name.
QString startFolder(QString folder) {
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            return {};
        folder = parent;
    }
    return folder;
}

// The Qt dialog, which runs the close query when a name is confirmed, while
// it is still open. Qt's own dialog is used on every platform, because a
// native one is already closed when it reports the name.
class CloseQueryDialog : public QFileDialog {
public:
    CloseQueryDialog(TFileDialog &owner, QWidget *parent)
        : QFileDialog(parent, owner.Title, startFolder(owner.InitialDir)), owner_(owner) {
        setOption(QFileDialog::DontUseNativeDialog);
        // Whether an existing file may be replaced is the close query's business.
        setOption(QFileDialog::DontConfirmOverwrite);
        setAcceptMode(owner.kind == TFileDialog::Save ? AcceptSave : AcceptOpen);
        // Neither dialog insists on an existing file.
        setFileMode(QFileDialog::AnyFile);
        setNameFilters(qtNameFilters(owner.Filter));
        QString suffix = owner.DefaultExt;
        while (suffix.startsWith(u'*') || suffix.startsWith(u'.'))
            suffix.remove(0, 1);
        setDefaultSuffix(suffix);
        if (!owner.FileName.isEmpty())
            selectFile(QFileInfo(owner.FileName).fileName());
    }

    bool accepted = false;

    void accept() override {
        const QStringList files = selectedFiles();
        // A folder is opened rather than confirmed: that is Qt's own business.
        if (files.size() != 1 || QFileInfo(files.front()).isDir()) {
            QFileDialog::accept();
            return;
        }
        owner_.FileName = files.front();
        bool canClose = true;
        if (owner_.OnCanClose)
            owner_.OnCanClose(owner_, canClose);
        if (!canClose)
            return;
        accepted = true;
        QFileDialog::accept();
    }

private:
    TFileDialog &owner_;
};
} // namespace

void SetFileDialogHandler(FileDialogHandler handler) {
    handlerSlot() = std::move(handler);
}

bool TFileDialog::Execute(QWidget *owner) {
    if (handlerSlot()) {
        const std::optional<QString> name = handlerSlot()(*this);
        if (!name)
            return false;
        FileName = *name;
        bool canClose = true;
        if (OnCanClose)
            OnCanClose(*this, canClose);
        return canClose;
    }
    CloseQueryDialog dialog(*this, owner);
    dialog.exec();
    return dialog.accepted;
}
