// TMainForm: the keys of Connect/Disconnect, Read Flash and Write Flash, which
// press their buttons, and the tooltips that name the keys.
#include "app/CommandKeys.h"
#include "app/Main.h"
#include "app/PageFields.h"
#include "app/fields/TNumberField.h"
#include "settings/FieldCatalogue.h"

#include <QPushButton>
#include <QShortcut>

void TMainForm::buildShortcuts() {
    // A key presses its button only while the button is offered.
    auto key = [this](const char *name, const QKeySequence &sequence,
                      QList<QPushButton *> buttons) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setObjectName(QLatin1String(name));
        connect(shortcut, &QShortcut::activated, this, [buttons] {
            for (QPushButton *b : buttons)
                if (b->isEnabled()) {
                    b->click();
                    return;
                }
        });
        for (QPushButton *b : buttons)
            ShowKeyInTip(b, sequence);
    };
    key("scConnect", CommandKeys::ConnectOrDisconnect, {btnPortConnect, btnPortDisconnect});
    key("scReadFlash", CommandKeys::ReadFlash, {btnReadFlash});
    key("scWriteFlash", CommandKeys::WriteFlash, {btnWriteFlash});
    for (const FieldInfo &f : Catalogue)
        if (f.kind == FieldKind::Number)
            ShowTabInTip(FieldWidget(*this, f.id));
}
