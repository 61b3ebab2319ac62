// CAN frames for the tests, in the form of the simulated bus and the UDP channel.
#pragma once

#include <vector>

#include "can_udp.h"

inline host::CanUdpFrame Frame(kvr_int32u id, bool ext, kvr_int8u dlc, std::vector<kvr_int8u> data = {},
                               bool rtr = false)
{
  host::CanUdpFrame f;
  f.id = id;
  f.ext = ext;
  f.rtr = rtr;
  f.dlc = dlc;
  for (std::size_t i = 0; i < data.size() && i < 8; i++) f.data[i] = data[i];
  return f;
}
