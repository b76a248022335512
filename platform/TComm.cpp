#include "platform/TComm.h"

#include "platform/Exceptions.h"

struct TComm::Private {
    QString name = QStringLiteral("COM1");
    quint32 baud = 9600;
    bool xonXoff = false;
};

TComm::TComm(QObject *parent) : QObject(parent), d(new Private) {}
TComm::~TComm() {
    delete d;
}
QString TComm::CommName() const {
    return d->name;
}
void TComm::SetCommName(const QString &name) {
    d->name = name;
}
quint32 TComm::BaudRate() const {
    return d->baud;
}
void TComm::SetBaudRate(quint32 baud) {
    d->baud = baud;
}
bool TComm::XonXoffFlow() const {
    return d->xonXoff;
}
void TComm::SetXonXoffFlow(bool on) {
    d->xonXoff = on;
}
void TComm::StartComm() {
    throw ECommsError(QStringLiteral("Error opening serial port"));
}
void TComm::StopComm() {}
bool TComm::WriteCommData(const char *, quint16) {
    return false;
}
bool TComm::IsOpen() const {
    return false;
}
