#include "protocol/Communication.h"

#include "app/Main.h"
#include "protocol/Frames.h"

void SendConnectRequest(TMainForm &) {}
void RestartPort(TMainForm &) {}
void SendReadRequest(TMainForm &, std::uint8_t) {}
void SendWriteRequest(TMainForm &, std::uint8_t) {}
void HandleInfoReply(TMainForm &, const TRxBuffer &) {}
void HandleBasicRead(TMainForm &, const TRxBuffer &) {}
void HandlePASRead(TMainForm &, const TRxBuffer &) {}
void HandleThrRead(TMainForm &, const TRxBuffer &) {}
void HandleBasicWriteAck(TMainForm &, const TRxBuffer &) {}
void HandlePASWriteAck(TMainForm &, const TRxBuffer &) {}
void HandleThrWriteAck(TMainForm &, const TRxBuffer &) {}
