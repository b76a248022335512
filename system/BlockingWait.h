#pragma once
// A plain wait on the calling thread: nothing is dispatched meanwhile, so no
// delivery or timer can run in the middle of a request being sent.
void BlockingWait(int milliseconds);
