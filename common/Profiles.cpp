#include "common/CommonFunctions.h"

void SaveProfile(TMainForm &, const QString &) {}
void LoadProfile(TMainForm &, const QString &) {}
