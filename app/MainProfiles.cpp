// TMainForm: the profile commands of the File menu.
#include "app/Main.h"
#include "platform/FileDialogs.h"

void TMainForm::mnSaveClick() {}
void TMainForm::mnSaveAsClick() {}
void TMainForm::mnLoadClick() {}
void TMainForm::SaveFileDialogCanClose(TFileDialog &, bool &) {}
void TMainForm::LoadFileDialogCanClose(TFileDialog &, bool &) {}
