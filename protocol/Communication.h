#pragma once
// Module Communication: the conversation with the controller. The routines reach
// the window's fields through the form; nothing else passes between them but
// block commands and receive buffers.
#include <cstdint>

class TMainForm;
class TRxBuffer;

void SendConnectRequest(TMainForm &form);
void RestartPort(TMainForm &form);
void SendReadRequest(TMainForm &form, std::uint8_t block);
void SendWriteRequest(TMainForm &form, std::uint8_t block);

void HandleInfoReply(TMainForm &form, const TRxBuffer &buf);
void HandleBasicRead(TMainForm &form, const TRxBuffer &buf);
void HandlePASRead(TMainForm &form, const TRxBuffer &buf);
void HandleThrRead(TMainForm &form, const TRxBuffer &buf);

void HandleBasicWriteAck(TMainForm &form, const TRxBuffer &buf);
void HandlePASWriteAck(TMainForm &form, const TRxBuffer &buf);
void HandleThrWriteAck(TMainForm &form, const TRxBuffer &buf);
