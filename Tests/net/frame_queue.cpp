/*
 * Plays the Ethernet driver for the stack: the netdev functions move frames between uip_buf and
 * the queues of one shared Link and count the calls.
 */
#include "frame_queue.h"

#include <algorithm>
#include <cstring>

#include "netdev.h"
#include "uip.h"
#include "uip_arp.h"

namespace fq {
Link &link()
{
  static Link l;
  return l;
}
void Reset() { link() = Link{}; }
}  // namespace fq

void netdev_init(void) { ++fq::link().inits; }

void netdev_init_mac(void)
{
  ++fq::link().mac_inits;
  std::copy(peer::kBoardMac.begin(), peer::kBoardMac.end(), uip_ethaddr.addr);
}

void netdev_get_mac(unsigned char *mac_addr) { std::copy(peer::kBoardMac.begin(), peer::kBoardMac.end(), mac_addr); }

unsigned int netdev_read(void)
{
  fq::Link &l = fq::link();
  ++l.reads;
  // Zero means no frame.
  if (l.rx.empty()) return 0U;
  peer::Bytes f = std::move(l.rx.front());
  l.rx.pop_front();
  // A controller holds at most the buffer's size; longer frames are cut, as a FIFO would.
  const std::size_t n = std::min(f.size(), sizeof(uip_buf));
  if (n > 0) std::memcpy(uip_buf, f.data(), n);
  return static_cast<unsigned int>(n);
}

// Copies uip_len bytes, so the stack can reuse uip_buf at once.
void netdev_send(void) { fq::link().tx.emplace_back(uip_buf, uip_buf + uip_len); }
