#pragma once
// What the conversation with the controller needs from the program that runs it
// (the window, or a program without one): the serial link, the connect-retry
// timer, the settings on show, and the places where results and failures go.
#include "settings/Settings.h"

#include <QString>
#include <cstdint>

class TComm;
struct RejectionReport;

// The pending operation of the link.
enum TNextOp : int {
    opIdle = 0,
    opReadPage = 1,
    opWritePage = 2,
    opReadAll = 3,
    opWriteAll = 4,
    opConnect = 5,
};

class LinkHost {
public:
    virtual ~LinkHost() = default;

    virtual int &nextOp() = 0;
    virtual TComm &link() = 0;
    virtual void startConnectTimer() = 0;
    virtual void stopConnectTimer() = 0;

    // The settings a write sends, as they stand now.
    virtual Settings pageValues() const = 0;
    // The controller identified itself: show it, and let block operations start.
    virtual void takeIdentity(const ControllerIdentity &identity) = 0;
    virtual void linkReady() = 0;
    // A read reply set these fields of settings.
    virtual void takeBlock(std::uint8_t block, const Settings &settings, FieldSet fields) = 0;

    // Shows the field on its page with the focus.
    virtual void showField(FieldId field) = 0;
    // A request that could not be handed to the link ("ERROR").
    virtual void showError(const QString &text) = 0;
    // A finished operation ("Information").
    virtual void showSuccess(const QString &text) = 0;
    // A field the controller rejected ("Error"), then its page and the focus.
    virtual void showRejection(const RejectionReport &report) = 0;
};
