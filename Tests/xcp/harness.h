// Drives the real com, xcp and backdoor modules over the fake port: requests go in through
// a transport's receive poll, responses and memory-layer calls are collected.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "fake_neighbours.h"

namespace xt {

using fake::Bytes;

// Simulated flash with a known pattern; the bytes FF FF 03 lie at kChecksumBytes.
constexpr kvr_addr kFlash = 0x08000000U;
constexpr kvr_int32u kFlashSize = 0x1000U;
constexpr kvr_addr kChecksumBytes = kFlash + 0xF00U;
kvr_int8u Pattern(kvr_addr addr);
Bytes Mem(kvr_addr addr, kvr_int32u n);
kvr_int8u SumOf(kvr_addr addr, kvr_int32u n);

// Fresh fakes, core state and flash as after reset, then `configure` (set up fakes that
// BootInit already uses), then BootInit: interfaces initialised, window open.
void Start(const std::function<void()> &configure = {});

bool Enabled(tComInterfaceId via);
// The configuration's main transport: RS232, else USB, else CAN.
tComInterfaceId Primary();
fake::Transport &TransportOf(tComInterfaceId via);
const char *NameOf(tComInterfaceId via);
// The configured largest request and response of a transport.
kvr_int16u MaxRx(tComInterfaceId via);
kvr_int16u MaxTx(tComInterfaceId via);

// Queues the request on the transport and runs one ComTask pass.
void Send(tComInterfaceId via, const Bytes &request);
// Every response handed to any transport since the last call, as "<transport>:<hex>".
std::vector<std::string> TakeResponses();
std::string Hex(const Bytes &b);

// The memory-layer, start and file-request calls since the last Mark(), with arguments.
void Mark();
std::string Effects();

// Request builders (multi-byte fields in Intel order).
Bytes Connect();
Bytes Cmd(kvr_int8u code);
Bytes SetMta(kvr_addr addr, kvr_int8u extension = 0);
Bytes Upload(kvr_int8u n);
Bytes ShortUpload(kvr_int8u n, kvr_addr addr);
Bytes BuildChecksum(kvr_int32u size);
Bytes ProgramClear(kvr_int32u size, kvr_int8u mode = 0);
Bytes Program(kvr_int8u n);  // data bytes A0, A1, ...
Bytes ProgramMax(kvr_int16u max_cto);  // data bytes B0, B1, ... filling the packet
Bytes Le32(kvr_int32u v);
Bytes Cat(std::initializer_list<Bytes> parts);

}  // namespace xt
