#pragma once
// Failures raised by the platform layer. They are not caught by the routines
// that run into them: they end the running event and reach the general error box.
#include <QString>
#include <exception>

class EError : public std::exception {
public:
    explicit EError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A text that is no whole number.
class EConvertError : public EError {
public:
    using EError::EError;
};

// The serial link could not be opened.
class ECommsError : public EError {
public:
    using EError::EError;
};

// A profile key that could not be written.
class EIniFileError : public EError {
public:
    using EError::EError;
};

// Something other than a profile file stands at a profile's path: a folder, a
// pipe, a device, a file too large to be a profile.
class ENotProfileFile : public EError {
public:
    using EError::EError;
};

// The port registry held a value of the wrong type.
class ERegistryError : public EError {
public:
    using EError::EError;
};
