// The fixed waits between frames give a real controller time; the fuzzer has none
// to give.
#include "system/BlockingWait.h"

void BlockingWait(int) {}
