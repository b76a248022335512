#pragma once
// Module Communication: the conversation with the controller. The routines run
// on a LinkHost (the window, or a program without one); nothing else passes
// between them but block commands and receive buffers.
#include "protocol/LinkHost.h"

#include <cstdint>

class TRxBuffer;

void SendConnectRequest(LinkHost &host);
void RestartPort(LinkHost &host);
void SendReadRequest(LinkHost &host, std::uint8_t block);
// A field that cannot be encoded is shown and raises EError before anything is sent.
void SendWriteRequest(LinkHost &host, std::uint8_t block);

void HandleInfoReply(LinkHost &host, const TRxBuffer &buf);
void HandleBasicRead(LinkHost &host, const TRxBuffer &buf);
void HandlePASRead(LinkHost &host, const TRxBuffer &buf);
void HandleThrRead(LinkHost &host, const TRxBuffer &buf);

void HandleBasicWriteAck(LinkHost &host, const TRxBuffer &buf);
void HandlePASWriteAck(LinkHost &host, const TRxBuffer &buf);
void HandleThrWriteAck(LinkHost &host, const TRxBuffer &buf);

// Hands one delivery to the handler of its first byte and the pending operation;
// a delivery that answers nothing pending is dropped.
void RouteReply(LinkHost &host, const TRxBuffer &buf);
