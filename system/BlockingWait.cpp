/*
 * Sleeps the calling thread; zero or a negative time returns at once.
 */
#include "system/BlockingWait.h"

#include <QThread>

void BlockingWait(int milliseconds) {
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}
