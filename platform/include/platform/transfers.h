// Stopping every transfer of the process at once, for shutdown: a worker blocked in a request
// returns within moments instead of after the network's timeouts.
#pragma once

namespace plat::net {

// From now on every transfer of the process (requests and downloads, on any thread) fails at its
// next progress check, about once a second or sooner, with kErrConnectionAborted (downloads with
// kErrCancelled), and new ones fail at once.
void AbortAllTransfers();
// Lets transfers run again (tests that stopped a run and go on in the same process).
void AllowTransfers();
bool TransfersAborted();

}  // namespace plat::net
