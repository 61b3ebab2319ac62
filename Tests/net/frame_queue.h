// The board's Ethernet device as two frame queues: what the peer sends waits in `rx` and
// is read one frame per netdev_read; what the board sends is collected in `tx`.
#pragma once

#include <deque>
#include <vector>

#include "peer.h"

namespace fq {

struct Link {
  std::deque<peer::Bytes> rx;
  std::vector<peer::Bytes> tx;
  int inits = 0;
  int mac_inits = 0;
  int reads = 0;
};

Link &link();
void Reset();

}  // namespace fq
