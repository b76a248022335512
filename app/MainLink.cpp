// TMainForm: the handlers that start link operations and route received bytes.
#include "app/Main.h"

void TMainForm::btnPortConnectClick() {}
void TMainForm::btnPortDisconnectClick() {}
void TMainForm::TimerConnectTimer() {}
void TMainForm::btnBasReadClick() {}
void TMainForm::btnPASReadClick() {}
void TMainForm::btnThrReadClick() {}
void TMainForm::btnBasWriteClick() {}
void TMainForm::btnPASWriteClick() {}
void TMainForm::btnThrWriteClick() {}
void TMainForm::btnReadFlashClick() {}
void TMainForm::btnWriteFlashClick() {}
void TMainForm::CommPortReceiveData(QObject *, const char *, quint16) {}
