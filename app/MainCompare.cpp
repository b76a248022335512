// TMainForm: File > Compare..., the pages beside what the controller holds and
// beside a profile file. The rows come from the core; what the user takes goes
// into the pages as a profile's values do.
#include "app/GuardedSlot.h"
#include "app/Main.h"
#include "app/PageFields.h"
#include "app/ProfilePaths.h"
#include "app/TCompareForm.h"
#include "desktop/FileDialogs.h"
#include "link/ControllerLink.h"
#include "profiles/FileCheck.h"
#include "profiles/Profiles.h"
#include "protocol/HeldValues.h"
#include "system/EscapedText.h"

#include <QAction>
#include <utility>

void TMainForm::connectCompareHandlers() {
    ConnectGuarded(this, mnCompare, &QAction::triggered, &TMainForm::mnCompareClick);
    CompareFileDialog->OnCanClose = [this](TFileDialog &sender, bool &canClose) {
        Guarded([&] { CompareFileDialogCanClose(sender, canClose); });
    };
}

void TMainForm::mnCompareClick() {
    compareProfile_.reset();
    compareProfileName_.clear();
    compareAfterFetch_ = false;
    // The blocks not read yet in this connection are read first, into what the
    // controller holds only: the pages stay as they are.
    if (Link->connected() && !Link->held().knowsAll()) {
        compareAfterFetch_ = true;
        Link->fetch();
        return;
    }
    showComparison();
}

void TMainForm::fetchDone() {
    if (std::exchange(compareAfterFetch_, false))
        showComparison();
}

void TMainForm::showComparison() {
    if (!CompareForm) {
        CompareForm = new TCompareForm(this);
        CompareForm->onChooseProfile = [this] { CompareProfileClick(); };
        CompareForm->onTakeController = [this] { CompareTakeControllerClick(); };
        CompareForm->onTakeProfile = [this] { CompareTakeProfileClick(); };
    }
    std::optional<ComparedValues> controller;
    if (Link->connected()) {
        controller = ComparedValues{Link->held().values(), Link->held().knownFields(), {}};
        for (const UnshownByte &u : UnshownBytes(Link->held()))
            controller->bytes[Index(u.field)] = ByteText(u.held);
    }
    // The controller as it named itself, its bytes shown as text.
    const QString controllerName =
        EscapedText(QStringLiteral("%1 %2").arg(Identity.manufacturer, Identity.model).trimmed());
    CompareForm->showRows(CompareRows(CaptureSettings(*this), controller, compareProfile_),
                          Link->connected(), controllerName, compareProfileName_);
    if (!CompareForm->isVisible())
        CompareForm->open();
}

void TMainForm::CompareProfileClick() {
    CompareFileDialog->InitialDir = profileDialogFolder();
    CompareFileDialog->Execute(CompareForm);
}

void TMainForm::CompareFileDialogCanClose(TFileDialog &Sender, bool &) {
    const QString name = Sender.FileName;
    if (name.isEmpty())
        return;
    if (!ProfileFileExists(name)) {
        ShowFileNotFound(name);
        return;
    }
    takeCompareProfile(name);
    showComparison();
}

void TMainForm::takeCompareProfile(const QString &path) {
    ComparedValues profile;
    // Bounded as the pages are, for the controller connected.
    profile.values.identity = Identity;
    profile.defaulted = LoadSettings(path, profile.values);
    profile.known.set();
    compareProfile_ = profile;
    compareProfileName_ = FileNamePart(path);
}

void TMainForm::compareWithProfile(const QString &path) {
    if (!mnCompare->isEnabled())
        return;
    if (!ProfileFileExists(path)) {
        ShowFileNotFound(path);
        return;
    }
    takeCompareProfile(path);
    compareAfterFetch_ = false;
    // As Compare does: the blocks not read yet in this connection first.
    if (Link->connected() && !Link->held().knowsAll()) {
        compareAfterFetch_ = true;
        Link->fetch();
        return;
    }
    showComparison();
}

void TMainForm::takeIntoPages(const ComparedValues &source, const QString &stepName) {
    recordEdits(true);
    const TakenValues taken = TakeChosen(CaptureSettings(*this), source, CompareForm->chosen());
    // As a profile sets them: the low-battery number as its text.
    ApplySettings(*this, taken.pages, taken.fields, LowBatteryTake::Text);
    recordPageStep(stepName);
}

void TMainForm::CompareTakeControllerClick() {
    if (!Link->connected())
        return;
    takeIntoPages({Link->held().values(), Link->held().knownFields(), {}},
                  QStringLiteral("Take Controller's Values"));
    showComparison();
}

void TMainForm::CompareTakeProfileClick() {
    if (!compareProfile_)
        return;
    takeIntoPages(*compareProfile_, QStringLiteral("Take Values of %1").arg(compareProfileName_));
    showComparison();
}
