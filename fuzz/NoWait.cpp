// The fixed waits between frames give a real controller time; the fuzzer has none
// to give.
#include "platform/BlockingWait.h"

void BlockingWait(int) {}
