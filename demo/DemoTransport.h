#pragma once
// The line to the demo controller: a controller simulated inside the program,
// the simulator program's default controller, for learning the tool and
// training without a bike. Each request reaches it once its bytes have
// crossed the line (10 bits a byte at the line speed), and its answer is
// delivered once that has crossed back, in one piece; answers follow each other
// in the order of the requests. It starts as the default controller and keeps
// what is written to it across restarts and connections, as a controller
// does while powered: one line, one controller for the program's run.
#include "demo/ControllerModel.h"
#include "demo/RequestParser.h"
#include "link/Transport.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>

class DemoTransport final : public Transport {
    Q_OBJECT
public:
    explicit DemoTransport(QObject *parent = nullptr);

    std::optional<QString> open(const QString &name, quint32 baud) override;
    bool send(const QByteArray &frame) override;
    void setSpeed(quint32 baud) override { baud_ = baud; }
    std::optional<QString> restart() override;
    void close() override;
    bool isOpen() const override { return open_; }

    // What the controller holds now.
    const sim::ControllerModel &controller() const { return controller_; }

private:
    struct Reply {
        qint64 dueNs; // once its last byte has crossed the line
        QByteArray bytes;
    };
    qint64 byteNs() const;
    // Forgets the replies on their way and the bytes of an unfinished request.
    void dropPending();
    void schedule();
    void deliverDue();

    sim::ControllerModel controller_;
    sim::RequestParser parser_;
    QElapsedTimer clock_;
    QTimer timer_;
    QList<Reply> replies_;
    // When the last request's bytes have reached the controller, and when the
    // last answer's bytes will have reached the tool.
    qint64 requestEndNs_ = 0;
    qint64 answerEndNs_ = 0;
    quint32 baud_ = 0;
    bool open_ = false;
};
