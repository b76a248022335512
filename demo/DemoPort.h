#pragma once
// The port-list entry and `--port` name of the controller simulated inside the
// program, for learning the tool and training without a bike.
#include <QString>

inline QString DemoPortName() {
    return QStringLiteral("Demo controller");
}
// `quorvel --port demo` names it the short way as well.
inline bool IsDemoPort(const QString &port) {
    return port == DemoPortName() || port.compare(QLatin1String("demo"), Qt::CaseInsensitive) == 0;
}
