// Stand-ins for the core modules next to com, xcp and backdoor: the file update (only its
// idle state and the update request) and the network transport, whose requests reach the
// XCP slave from inside its receive poll, as the TCP/IP stack's call-back does.
#pragma once

#include "fake_port.h"

namespace fake {

struct Neighbours {
  kvr_bool file_idle = KVR_TRUE;
  kvr_bool file_update_requested = KVR_FALSE;  // what the board's request hook answers
  Transport net;                               // rx: TCP requests, tx: what went out on TCP
  kvr_int32u net_extension_ms = 10000;         // the network's minimum backdoor window
  int net_started = 0;
};

Neighbours &neighbours();
void ResetNeighbours();

}  // namespace fake
