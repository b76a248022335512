// The editor's content to and from profile files.
#include "app/Main.h"
#include "app/fields/TFixedList.h"
#include "app/fields/TLowBatteryBox.h"
#include "app/fields/TNumberField.h"
#include "common/CommonFunctions.h"
#include "common/ProfileKeys.h"
#include "platform/IniFile.h"
#include "platform/IntConv.h"

namespace {
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;
} // namespace

void SaveProfile(TMainForm &form, const QString &path) {
    // A box text that is no number stops the save before the file is touched.
    const qint32 lowBattery = StrToInt(form.cbbBasLowBat->text());

    // The keys are written into the file's content in memory and the file is
    // replaced in one step, so that a failure cannot leave half a profile.
    TIniFile ini(path);
    for (const ProfileKey &key : ProfileKeys) {
        const qint32 value = std::visit(
            Overloaded{
                [&](TNumberField *TMainForm::*f) { return (form.*f)->value(); },
                [&](TFixedList *TMainForm::*f) { return qint32((form.*f)->currentIndex()); },
                [&](TLowBatteryBox *TMainForm::*) { return lowBattery; },
            },
            key.field);
        WriteProfileNumber(ini, key, value);
    }
    ini.UpdateFile();
}

void LoadProfile(TMainForm &form, const QString &path) {
    const TIniFile ini(path);
    for (const ProfileKey &key : ProfileKeys) {
        const qint32 value = ReadProfileNumber(ini, key);
        std::visit(
            Overloaded{
                // The field limits the value to its range.
                [&](TNumberField *TMainForm::*f) { (form.*f)->setValue(value); },
                // An index that names no item leaves nothing selected.
                [&](TFixedList *TMainForm::*f) { (form.*f)->setCurrentIndex(value); },
                // The number's text as it is: neither the items nor the range rule apply.
                [&](TLowBatteryBox *TMainForm::*f) { (form.*f)->setText(QString::number(value)); },
            },
            key.field);
    }
}
