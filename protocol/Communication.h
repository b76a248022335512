#pragma once
// Module Communication: the conversation with the controller. The routines run
// on a LinkHost (the window, or a program without one); nothing else passes
// between them but block commands and received bytes.
//
// One request is in flight at a time: an operation starts only when none is
// running, a reply is taken only as the answer to the request in flight, and
// every operation ends with a message: its success, the field the controller
// rejected, the reply that never came, or the line that was lost.
#include "protocol/LinkHost.h"

#include <cstdint>

class TRxBuffer;

// The operations the window's buttons start. A write checks every block it will
// send before the first byte goes out; a refusal shows the field and raises
// EError, and nothing is sent. Before the first write of a connection, what the
// controller holds is backed up (see LinkHost); after each acknowledged write the
// block is read back, and a success is told only when it holds what was sent.
void StartReadPage(LinkHost &host, std::uint8_t block);
void StartWritePage(LinkHost &host, std::uint8_t block);
void StartReadAll(LinkHost &host);
void StartWriteAll(LinkHost &host);
// Reads the blocks whose held values are not known yet, into the held values
// only; fetchDone() follows once all are known.
void StartFetch(LinkHost &host);
// Ends the running operation without a word (Disconnect).
void EndOperation(LinkHost &host);
// Nothing is known any more of what the controller holds, and no backup is
// made yet: a new connection, or none.
void ForgetController(LinkHost &host, const ControllerIdentity &identity);

void SendConnectRequest(LinkHost &host);
// Closes and opens the port again. When it cannot be opened, the line counts as
// lost, the running operation ends with what it did, and false is returned.
bool RestartPort(LinkHost &host);
void SendReadRequest(LinkHost &host, std::uint8_t block);
// Sends the block's data as the running operation checked it.
void SendWriteRequest(LinkHost &host, std::uint8_t block);

void HandleInfoReply(LinkHost &host, const TRxBuffer &buf);
void HandleBasicRead(LinkHost &host, const TRxBuffer &buf);
void HandlePASRead(LinkHost &host, const TRxBuffer &buf);
void HandleThrRead(LinkHost &host, const TRxBuffer &buf);

void HandleBasicWriteAck(LinkHost &host, const TRxBuffer &buf);
void HandlePASWriteAck(LinkHost &host, const TRxBuffer &buf);
void HandleThrWriteAck(LinkHost &host, const TRxBuffer &buf);

// Takes one delivery of received bytes: the reply in flight, once complete, goes
// to its handler; anything else is dropped.
void RouteReply(LinkHost &host, const QByteArray &delivery);
// The reply in flight did not come in time.
void HandleReplyTimeout(LinkHost &host);
// The link reported that the line is gone (hang-up, adapter pulled, port error).
void HandleLinkLost(LinkHost &host);

// What an operation did before it stopped, for its message:
// "Basic and Pedal Assist were written, Throttle Handle was not".
QString ChainProgress(int blocksDone, const char *verb);
// What the running (or last) write did to each of its blocks: "Basic was
// written; it is not known whether Pedal Assist was written; Throttle Handle was
// not sent".
QString WriteSummary(const LinkHost &host);
