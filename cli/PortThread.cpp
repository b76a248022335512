#include "cli/PortThread.h"

PortThread::PortThread(std::function<void()> body)
    : thread_(QThread::create(std::move(body))), anchor_(std::make_unique<QObject>()) {
    thread_->setObjectName(QStringLiteral("port"));
    anchor_->moveToThread(thread_.get());
}

PortThread::~PortThread() {
    thread_->wait();
}

void PortThread::post(std::function<void()> call) {
    QMetaObject::invokeMethod(anchor_.get(), std::move(call), Qt::QueuedConnection);
}
