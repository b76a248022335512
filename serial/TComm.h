#pragma once
// The serial link component: opens a port with the controller's line settings,
// queues bytes for sending, and hands received bytes to the user-interface
// thread in chunks that end after 100 ms of silence or at 1024 bytes.
#include <QObject>
#include <QString>

class TComm : public QObject {
    Q_OBJECT
public:
    explicit TComm(QObject *parent = nullptr);
    ~TComm() override;

    QString CommName() const;
    void SetCommName(const QString &name);

    quint32 BaudRate() const;
    // Applies at once to an open port; the value already set touches nothing.
    void SetBaudRate(quint32 baud);

    // Software flow control, used from the next StartComm on. Off by default:
    // the controller's data bytes 0x11 and 0x13 would be taken for XON and XOFF.
    bool XonXoffFlow() const;
    void SetXonXoffFlow(bool on);

    // Opens the port; raises ECommsError when it cannot.
    void StartComm();
    // Closes the port and drops bytes not yet sent; nothing on a closed port.
    void StopComm();
    // Queues the bytes after earlier ones; false when nothing was queued.
    bool WriteCommData(const char *pDataToWrite, quint16 dwSizeofDataToWrite);

    bool IsOpen() const;

signals:
    // One call per received chunk, on the user-interface thread, in order.
    // The bytes are valid only until the handler returns.
    void OnReceiveData(QObject *Sender, const char *Buffer, quint16 BufferLength);
    // The open port's line is gone: the other end hung up, the adapter was
    // pulled, or the device failed. Once per opening; StopComm still closes it.
    void OnLinkLost(QObject *Sender);

private:
    struct Private;
    Private *d;
};
