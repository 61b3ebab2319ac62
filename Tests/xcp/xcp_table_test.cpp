// The XCP slave byte for byte: one table of request, transport, state and the exact response
// (or none), with the memory-layer calls each request makes. Compiled for each configuration;
// the rows of transports a configuration does not enable are left out.
#include <gtest/gtest.h>

#include "harness.h"
#include "host_sim.h"

namespace {

using namespace xt;

constexpr int kPrimary = -1;     // the configuration's main transport
constexpr int kSame = -2;        // answered on the transport that carried the request

enum Setup : unsigned { kNone = 0, kNvmFails = 1, kFileBusy = 2, kValidProgram = 4, kStartRefused = 8 };

struct Row {
  std::string name;
  int via;
  unsigned setup;
  std::vector<Bytes> before;  // sent first on the same transport; their answers are dropped
  Bytes request;
  std::optional<Bytes> response;  // std::nullopt: no answer at all
  std::string effects;            // memory-layer and start calls made by the request
  int answer = kSame;
};

void PrintTo(const Row &r, std::ostream *os) { *os << r.name; }

const Bytes kOk{XCP_PID_RES};
Bytes Err(kvr_int8u code) { return {XCP_PID_ERR, code}; }
constexpr kvr_addr kA = kFlash + 0x10U;
constexpr kvr_addr kB = kFlash + 0x400U;

// UPLOAD and SHORT_UPLOAD are unknown commands where the configuration switches them off.
Bytes U(const Bytes &served) { return (BOOT_XCP_UPLOAD_ENABLE > 0) ? served : Err(XCP_ERR_CMD_UNKNOWN); }

tComInterfaceId Resolve(int via, tComInterfaceId carried)
{
  if (via == kPrimary) return Primary();
  if (via == kSame) return carried;
  return static_cast<tComInterfaceId>(via);
}

std::string Nvm(kvr_addr addr, const Bytes &data)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "NvmWrite(%08X,", addr);
  return buf + Hex(data) + ")";
}

std::string Erase(kvr_addr addr, kvr_int32u len)
{
  char buf[48];
  std::snprintf(buf, sizeof buf, "NvmErase(%08X,%u)", addr, len);
  return buf;
}

Bytes DataOf(const Bytes &request, size_t from, size_t n)
{
  return Bytes(request.begin() + static_cast<long>(from), request.begin() + static_cast<long>(from + n));
}

std::vector<Row> TransportRows(tComInterfaceId t)
{
  const std::string p = NameOf(t);
  const kvr_int8u rx = static_cast<kvr_int8u>(MaxRx(t));
  const kvr_int8u tx = static_cast<kvr_int8u>(MaxTx(t));
  const kvr_int8u up = static_cast<kvr_int8u>(rx - 1U);
  const kvr_int8u pg = static_cast<kvr_int8u>(rx - 2U);
  const Bytes pmax = ProgramMax(rx);
  const Bytes pmax_data = DataOf(pmax, 1, up);
  std::vector<Row> rows = {
    {p + "_ConnectReportsThisTransportsSizes", t, kNone, {}, Connect(),
     Bytes{0xFF, 0x10, 0x00, rx, tx, 0x00, 0x01, 0x01}, "NvmInit"},
    {p + "_GetStatusAnsweredOnSameTransport", t, kNone, {Connect()}, Cmd(XCP_CMD_GET_STATUS),
     Bytes{0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}, ""},
    {p + "_ProgramStartReportsLargestCommand", t, kNone, {Connect()}, Cmd(XCP_CMD_PROGRAM_START),
     Bytes{0xFF, 0x00, 0x00, rx, 0x00, 0x00, 0x00}, ""},
    {p + "_UploadOfLargestSizeServed", t, kNone, {Connect(), SetMta(kA)}, Upload(up),
     U(Cat({kOk, Mem(kA, up)})), ""},
    {p + "_UploadOneByteTooLargeOutOfRange", t, kNone, {Connect(), SetMta(kA)}, Upload(rx),
     U(Err(XCP_ERR_OUT_OF_RANGE)), ""},
    {p + "_ShortUploadOfLargestSizeServed", t, kNone, {Connect()}, ShortUpload(up, kA + 1U),
     U(Cat({kOk, Mem(kA + 1U, up)})), ""},
    {p + "_ShortUploadOneByteTooLargeOutOfRange", t, kNone, {Connect()}, ShortUpload(rx, kA),
     U(Err(XCP_ERR_OUT_OF_RANGE)), ""},
    {p + "_ProgramOfLargestSizeWritten", t, kNone, {Connect(), SetMta(kB)}, Program(pg), kOk,
     Nvm(kB, DataOf(Program(pg), 2, pg))},
    {p + "_ProgramOneByteTooLargeOutOfRange", t, kNone, {Connect(), SetMta(kB)}, Program(pg + 1U),
     Err(XCP_ERR_OUT_OF_RANGE), ""},
    {p + "_ProgramMaxWritesWholePacket", t, kNone, {Connect(), SetMta(kB)}, pmax, kOk, Nvm(kB, pmax_data)},
    {p + "_ProgramMaxAdvancesMta", t, kNone, {Connect(), SetMta(kB), pmax}, pmax, kOk,
     Nvm(kB + up, pmax_data)},
  };
#if (BOOT_CORE_VERSION_1_4_0 == 0)
  // A request of no bytes holds no command: byte 0 is left over from the request before,
  // which must not run again (here an UPLOAD that would move the MTA once more).
  rows.push_back({p + "_EmptyRequestExecutesNothing", t, kNone, {Connect(), SetMta(kB), ProgramClear(0x400)}, Bytes{},
                  std::nullopt, ""});
  rows.push_back({p + "_EmptyRequestLeavesMtaForProgram", t, kNone, {Connect(), SetMta(kB), Upload(2), Bytes{}},
                  Program(1), kOk, Nvm(kB + ((BOOT_XCP_UPLOAD_ENABLE > 0) ? 2U : 0U), {0xA0})});
#endif
  return rows;
}

std::vector<Row> CommonRows()
{
  std::vector<Row> rows;
  // Only CONNECT is answered while no host is connected.
  const std::vector<std::pair<const char *, Bytes>> unanswered = {
      {"Disconnect", Cmd(XCP_CMD_DISCONNECT)},        {"GetStatus", Cmd(XCP_CMD_GET_STATUS)},
      {"Synch", Cmd(XCP_CMD_SYNCH)},                  {"GetId", Cmd(XCP_CMD_GET_ID)},
      {"SetMta", SetMta(kA)},                         {"Upload", Upload(1)},
      {"ShortUpload", ShortUpload(1, kA)},            {"BuildChecksum", BuildChecksum(4)},
      {"ProgramStart", Cmd(XCP_CMD_PROGRAM_START)},   {"ProgramClear", ProgramClear(0x100)},
      {"Program", Program(2)},                        {"ProgramZero", Program(0)},
      {"ProgramReset", Cmd(XCP_CMD_PROGRAM_RESET)},   {"ProgramPrepare", Cmd(XCP_CMD_PROGRAM_PREPARE)},
      {"ProgramMax", ProgramMax(8)},                  {"GetSeed", Cmd(0xF8)},
  };
  for (const auto &[name, req] : unanswered) {
    rows.push_back({std::string(name) + "BeforeConnectUnanswered", kPrimary, kValidProgram, {}, req,
                    std::nullopt, ""});
  }
  rows.push_back({"GetStatusAfterDisconnectUnanswered", kPrimary, kNone,
                  {Connect(), Cmd(XCP_CMD_DISCONNECT)}, Cmd(XCP_CMD_GET_STATUS), std::nullopt, ""});

  const std::vector<Row> more = {
    {"ConnectModeByteIgnored", kPrimary, kNone, {}, Bytes{0xFF, 0x01},
     Bytes{0xFF, 0x10, 0x00, static_cast<kvr_int8u>(MaxRx(Primary())), static_cast<kvr_int8u>(MaxTx(Primary())),
           0x00, 0x01, 0x01}, "NvmInit"},
    {"ConnectWhileConnectedEmptiesWriteBuffersAgain", kPrimary, kNone,
     {Connect(), SetMta(kB), Program(2)}, Connect(),
     Bytes{0xFF, 0x10, 0x00, static_cast<kvr_int8u>(MaxRx(Primary())), static_cast<kvr_int8u>(MaxTx(Primary())),
           0x00, 0x01, 0x01}, "NvmInit"},
    {"ConnectAfterDisconnectAccepted", kPrimary, kNone, {Connect(), Cmd(XCP_CMD_DISCONNECT)}, Connect(),
     Bytes{0xFF, 0x10, 0x00, static_cast<kvr_int8u>(MaxRx(Primary())), static_cast<kvr_int8u>(MaxTx(Primary())),
           0x00, 0x01, 0x01}, "NvmInit"},
    {"DisconnectAnswered", kPrimary, kNone, {Connect()}, Cmd(XCP_CMD_DISCONNECT), kOk, ""},
    {"SynchAnswersErrorSynch", kPrimary, kNone, {Connect()}, Cmd(XCP_CMD_SYNCH), Err(XCP_ERR_CMD_SYNCH), ""},
    {"GetIdReportsIdentifierLength", kPrimary, kNone, {Connect()}, Bytes{XCP_CMD_GET_ID, 0x01},
     Bytes{0xFF, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00}, ""},
    {"UploadAfterGetIdReadsStationId", kPrimary, kNone, {Connect(), Cmd(XCP_CMD_GET_ID)}, Upload(7),
     U(Bytes{0xFF, 'K', 'a', 'v', 'i', 'm', 'o', 'r'}), ""},
    {"SetMtaAnswered", kPrimary, kNone, {Connect()}, SetMta(kA), kOk, ""},
    {"SetMtaAddressReadByteByByte", kPrimary, kNone, {Connect(), SetMta(kA + 0x123U)}, Upload(4),
     U(Cat({kOk, Mem(kA + 0x123U, 4)})), ""},
    {"SetMtaIgnoresAddressExtension", kPrimary, kNone, {Connect(), SetMta(kA, 0x5A)}, Upload(2),
     U(Cat({kOk, Mem(kA, 2)})), ""},
    {"UploadContinuesAtAdvancedMta", kPrimary, kNone, {Connect(), SetMta(kA), Upload(3)}, Upload(2),
     U(Cat({kOk, Mem(kA + 3U, 2)})), ""},
    {"UploadOfZeroBytesAnswersPidOnly", kPrimary, kNone, {Connect(), SetMta(kA)}, Upload(0), U(kOk), ""},
    {"UploadOfZeroBytesLeavesMta", kPrimary, kNone, {Connect(), SetMta(kA), Upload(0)}, Upload(1),
     U(Cat({kOk, Mem(kA, 1)})), ""},
    {"UploadOf255BytesOutOfRange", kPrimary, kNone, {Connect(), SetMta(kA)}, Upload(255),
     U(Err(XCP_ERR_OUT_OF_RANGE)), ""},
    {"UploadOutOfRangeLeavesMta", kPrimary, kNone, {Connect(), SetMta(kA), Upload(255)}, Upload(1),
     U(Cat({kOk, Mem(kA, 1)})), ""},
    {"ShortUploadReadsAtGivenAddress", kPrimary, kNone, {Connect(), SetMta(kA)}, ShortUpload(5, kA + 0x20U),
     U(Cat({kOk, Mem(kA + 0x20U, 5)})), ""},
    {"ShortUploadAdvancesMta", kPrimary, kNone, {Connect(), ShortUpload(5, kA + 0x20U)}, Upload(2),
     U(Cat({kOk, Mem(kA + 0x25U, 2)})), ""},
    {"ShortUploadOutOfRangeLeavesMta", kPrimary, kNone, {Connect(), SetMta(kA), ShortUpload(255, kB)},
     Upload(1), U(Cat({kOk, Mem(kA, 1)})), ""},
    {"ChecksumCutToOneByte", kPrimary, kNone, {Connect(), SetMta(kChecksumBytes)}, BuildChecksum(3),
     Bytes{0xFF, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}, ""},
    {"ChecksumOfZeroBytesIsZero", kPrimary, kNone, {Connect(), SetMta(kA)}, BuildChecksum(0),
     Bytes{0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, ""},
    {"ChecksumOverLargeBlock", kPrimary, kNone, {Connect(), SetMta(kFlash + 1U)}, BuildChecksum(0x0A01),
     Bytes{0xFF, 0x01, 0x00, 0x00, SumOf(kFlash + 1U, 0x0A01), 0x00, 0x00, 0x00}, ""},
    {"ChecksumLeavesMta", kPrimary, kNone, {Connect(), SetMta(kA), BuildChecksum(0x40)}, Upload(1),
     U(Cat({kOk, Mem(kA, 1)})), ""},
    {"ProgramClearErasesFromMta", kPrimary, kNone, {Connect(), SetMta(kB)}, ProgramClear(0x400, 0x01), kOk,
     Erase(kB, 0x400)},
    {"ProgramClearFailureIsGenericError", kPrimary, kNvmFails, {Connect(), SetMta(kB)}, ProgramClear(0x400),
     Err(XCP_ERR_GENERIC), Erase(kB, 0x400)},
    {"ProgramClearLeavesMta", kPrimary, kNone, {Connect(), SetMta(kB), ProgramClear(0x400)}, Program(1), kOk,
     Nvm(kB, {0xA0})},
    {"ProgramWritesAtMta", kPrimary, kNone, {Connect(), SetMta(kB)}, Program(4), kOk,
     Nvm(kB, {0xA0, 0xA1, 0xA2, 0xA3})},
    {"ProgramAdvancesMta", kPrimary, kNone, {Connect(), SetMta(kB), Program(4)}, Program(1), kOk,
     Nvm(kB + 4U, {0xA0})},
    {"ProgramFailureIsGenericError", kPrimary, kNvmFails, {Connect(), SetMta(kB)}, Program(4),
     Err(XCP_ERR_GENERIC), Nvm(kB, {0xA0, 0xA1, 0xA2, 0xA3})},
    {"ProgramFailureLeavesMta", kPrimary, kNvmFails, {Connect(), SetMta(kB), Program(4)}, Program(1),
     Err(XCP_ERR_GENERIC), Nvm(kB, {0xA0})},
    {"ProgramOf255BytesOutOfRange", kPrimary, kNone, {Connect(), SetMta(kB)}, Program(255),
     Err(XCP_ERR_OUT_OF_RANGE), ""},
    {"ProgramZeroBytesEndsProgramming", kPrimary, kNone, {Connect(), SetMta(kB), Program(4)}, Program(0), kOk,
     "NvmDone"},
    {"ProgramZeroBytesFailureIsGenericError", kPrimary, kNvmFails, {Connect()}, Program(0),
     Err(XCP_ERR_GENERIC), "NvmDone"},
    {"ProgramMaxFailureIsGenericError", kPrimary, kNvmFails, {Connect(), SetMta(kB)},
     ProgramMax(MaxRx(Primary())), Err(XCP_ERR_GENERIC),
     Nvm(kB, DataOf(ProgramMax(MaxRx(Primary())), 1, MaxRx(Primary()) - 1U))},
    {"ProgramMaxFailureLeavesMta", kPrimary, kNvmFails, {Connect(), SetMta(kB), ProgramMax(MaxRx(Primary()))},
     Program(1), Err(XCP_ERR_GENERIC), Nvm(kB, {0xA0})},
    {"ProgramResetWithValidProgramStartsItUnanswered", kPrimary, kValidProgram, {Connect()},
     Cmd(XCP_CMD_PROGRAM_RESET), std::nullopt, "CpuStartUserProgram,started"},
    {"ProgramResetWithoutValidProgramAnswered", kPrimary, kNone, {Connect()}, Cmd(XCP_CMD_PROGRAM_RESET), kOk,
     "CpuStartUserProgram"},
    {"ProgramResetRefusedByStartHookAnswered", kPrimary, kStartRefused, {Connect()}, Cmd(XCP_CMD_PROGRAM_RESET),
     kOk, "CpuStartUserProgram"},
    {"ProgramPrepareIsGenericError", kPrimary, kNone, {Connect()}, Cmd(XCP_CMD_PROGRAM_PREPARE),
     Err(XCP_ERR_GENERIC), ""},
  };
  rows.insert(rows.end(), more.begin(), more.end());

  const std::vector<std::pair<const char *, kvr_int8u>> unknown = {
      {"GetSeed", 0xF8}, {"Unlock", 0xF7}, {"Download", 0xF0}, {"DownloadMax", 0xEE},
      {"SetCalPage", 0xEB}, {"GetCalPage", 0xEA}, {"Code00", 0x00}, {"CodeCD", 0xCD},
  };
  for (const auto &[name, code] : unknown) {
    rows.push_back({std::string(name) + "IsUnknownCommand", kPrimary, kNone, {Connect()}, Cmd(code),
                    Err(XCP_ERR_CMD_UNKNOWN), ""});
  }

  // A read from inside the flash that runs past its last byte would fault on the chip's
  // unmapped bus: refused, nothing read, the MTA where it was.
  constexpr kvr_addr kLast4 = kFlash + kFlashSize - 4U;
  rows.push_back({"ChecksumEndingAtFlashEndServed", kPrimary, kNone, {Connect(), SetMta(kLast4)}, BuildChecksum(4),
                  Bytes{0xFF, 0x01, 0x00, 0x00, SumOf(kLast4, 4), 0x00, 0x00, 0x00}, ""});
  for (const kvr_int32u size : {5U, 0x10000U, 0xFFFFFFFFU}) {
    rows.push_back({"ChecksumPastFlashEndOutOfRange_" + std::to_string(size), kPrimary, kNone,
                    {Connect(), SetMta(kLast4)}, BuildChecksum(size), Err(XCP_ERR_OUT_OF_RANGE), ""});
  }
#if (BOOT_XCP_UPLOAD_ENABLE > 0)
  rows.push_back({"UploadEndingAtFlashEndServed", kPrimary, kNone, {Connect(), SetMta(kLast4)}, Upload(4),
                  U(Cat({kOk, Mem(kLast4, 4)})), ""});
  rows.push_back({"UploadPastFlashEndOutOfRangeLeavesMta", kPrimary, kNone, {Connect(), SetMta(kLast4), Upload(5)},
                  Upload(2), U(Cat({kOk, Mem(kLast4, 2)})), ""});
  rows.push_back({"ShortUploadPastFlashEndOutOfRangeLeavesMta", kPrimary, kNone,
                  {Connect(), SetMta(kA), ShortUpload(5, kLast4)}, Upload(1), U(Cat({kOk, Mem(kA, 1)})), ""});
  rows.push_back({"ShortUploadPastFlashEndOutOfRange", kPrimary, kNone, {Connect()}, ShortUpload(5, kLast4),
                  Err(XCP_ERR_OUT_OF_RANGE), ""});
#endif

#if (BOOT_CORE_VERSION_1_4_0 == 0)
  // A programming request shorter than the data it announces writes nothing: the missing
  // bytes would be stale buffer contents.
  rows.push_back({"ProgramShorterThanItsCountWritesNothing", kPrimary, kNone, {Connect(), SetMta(kB), Program(6)},
                  Bytes{XCP_CMD_PROGRAM, 6, 0x11, 0x22}, Err(XCP_ERR_CMD_SYNTAX), ""});
  rows.push_back({"ProgramZeroWithoutCountByteDoesNotEndProgramming", kPrimary, kNone, {Connect()},
                  Bytes{XCP_CMD_PROGRAM}, Err(XCP_ERR_CMD_SYNTAX), ""});
  rows.push_back({"ProgramMaxShorterThanPacketWritesNothing", kPrimary, kNone,
                  {Connect(), SetMta(kB), ProgramMax(MaxRx(Primary()))}, Bytes{XCP_CMD_PROGRAM_MAX, 0x11},
                  Err(XCP_ERR_CMD_SYNTAX), ""});
  // The same for the requests that choose where flash is changed: an address or size taken
  // from stale bytes would program or erase where the host never asked.
  const Bytes short_set_mta{XCP_CMD_SET_MTA, 0, 0, 0};
  rows.push_back({"SetMtaShorterThanItsAddressRefused", kPrimary, kNone, {Connect(), SetMta(kB)}, short_set_mta,
                  Err(XCP_ERR_CMD_SYNTAX), ""});
  rows.push_back({"SetMtaShorterThanItsAddressKeepsMtaForProgram", kPrimary, kNone,
                  {Connect(), SetMta(kB), Program(2), short_set_mta}, Program(1), kOk, Nvm(kB + 2U, {0xA0})});
  rows.push_back({"ShortUploadShorterThanItsAddressKeepsMtaForProgram", kPrimary, kNone,
                  {Connect(), ShortUpload(1, kB), SetMta(kA), Program(2), Bytes{XCP_CMD_SHORT_UPLOAD, 1, 0, 0}},
                  Program(1), kOk, Nvm(kA + 2U, {0xA0})});
  rows.push_back({"ProgramClearShorterThanItsSizeErasesNothing", kPrimary, kNone,
                  {Connect(), SetMta(kB), ProgramClear(0x400)}, Bytes{XCP_CMD_PROGRAM_CLEAR, 0, 0, 0},
                  Err(XCP_ERR_CMD_SYNTAX), ""});
  // A checksum or upload whose size would come from stale bytes reads memory the host never
  // named (a block size left by an earlier request ran past the end of flash).
  rows.push_back({"BuildChecksumShorterThanItsSizeRefused", kPrimary, kNone,
                  {Connect(), SetMta(kA), ProgramClear(0x30000)}, Bytes{XCP_CMD_BUILD_CHECKSUM},
                  Err(XCP_ERR_CMD_SYNTAX), ""});
  rows.push_back({"BuildChecksumWithoutItsLastSizeByteRefused", kPrimary, kNone, {Connect(), SetMta(kA)},
                  Bytes{XCP_CMD_BUILD_CHECKSUM, 0, 0, 0, 4, 0, 0}, Err(XCP_ERR_CMD_SYNTAX), ""});
#if (BOOT_XCP_UPLOAD_ENABLE > 0)
  rows.push_back({"UploadWithoutItsCountRefused", kPrimary, kNone, {Connect(), SetMta(kA), Upload(7)},
                  Bytes{XCP_CMD_UPLOAD}, Err(XCP_ERR_CMD_SYNTAX), ""});
  rows.push_back({"UploadWithoutItsCountKeepsMta", kPrimary, kNone,
                  {Connect(), SetMta(kB), Program(2), Bytes{XCP_CMD_UPLOAD}}, Program(1), kOk, Nvm(kB + 2U, {0xA0})});
#endif
#endif

#if (BOOT_FILE_SYS_ENABLE > 0)
  rows.push_back({"ConnectDuringFileUpdateBusy", kPrimary, kFileBusy, {}, Connect(), Err(XCP_ERR_CMD_BUSY), ""});
  rows.push_back({"RefusedConnectLeavesSlaveDisconnected", kPrimary, kFileBusy, {Connect()},
                  Cmd(XCP_CMD_GET_STATUS), std::nullopt, ""});
#endif
  return rows;
}

std::vector<Row> AllRows()
{
  std::vector<Row> rows = CommonRows();
  for (tComInterfaceId t : {COM_IF_CAN, COM_IF_RS232, COM_IF_USB, COM_IF_NET}) {
    if (!Enabled(t)) continue;
    const std::vector<Row> tr = TransportRows(t);
    rows.insert(rows.end(), tr.begin(), tr.end());
  }
  return rows;
}

class XcpExchange : public ::testing::TestWithParam<Row> {};

TEST_P(XcpExchange, AnswersByteExact)
{
  const Row &r = GetParam();
  Start();
  fake::Port &p = fake::port();
  if (r.setup & kNvmFails) {
    p.nvm_write_result = KVR_FALSE;
    p.nvm_erase_result = KVR_FALSE;
    p.nvm_done_result = KVR_FALSE;
  }
  if (r.setup & kFileBusy) fake::neighbours().file_idle = KVR_FALSE;
  if (r.setup & (kValidProgram | kStartRefused)) p.nvm_checksum_result = KVR_TRUE;
  if (r.setup & kValidProgram) p.start_program_succeeds = true;

  const tComInterfaceId via = Resolve(r.via, COM_IF_OTHER);
#if (BOOT_COM_NET_ENABLE > 0)
  if (via == COM_IF_NET) ComDeferredInit();  // only the deferred start makes TCP the answer route
#endif
  for (const Bytes &b : r.before) Send(via, b);
  TakeResponses();
  Mark();
  try {
    Send(via, r.request);
  } catch (const host::ProgramStarted &) {
    p.calls.emplace_back("started");
  }
  std::vector<std::string> expected;
  if (r.response) expected.push_back(std::string(NameOf(Resolve(r.answer, via))) + ":" + Hex(*r.response));
  EXPECT_EQ(TakeResponses(), expected);
  EXPECT_EQ(Effects(), r.effects);
}

INSTANTIATE_TEST_SUITE_P(Table, XcpExchange, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<Row> &info) { return info.param.name; });

// ---- behaviour that needs a change of state between requests ----

class Xcp : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  tComInterfaceId via = Primary();
};

#if (BOOT_FILE_SYS_ENABLE > 0)
TEST_F(Xcp, ConnectRefusedDuringFileUpdateKeepsSessionAndMta)
{
  Send(via, Connect());
  Send(via, SetMta(kA));
  TakeResponses();
  fake::neighbours().file_idle = KVR_FALSE;
  Mark();
  Send(via, Connect());
  EXPECT_EQ(Effects(), "") << "a refused CONNECT keeps the write buffers";
  fake::neighbours().file_idle = KVR_TRUE;
  Send(via, Upload(1));
  const std::string name = NameOf(via);
  EXPECT_EQ(TakeResponses(), (std::vector<std::string>{name + ":FE 10", name + ":" + Hex(U(Cat({kOk, Mem(kA, 1)})))}));
}
#endif

TEST_F(Xcp, RequestArrivingDuringHandOverIsExecutedButAnsweredBusy)
{
  Send(via, Connect());
  Send(via, SetMta(kA));
  TakeResponses();
  fake::Transport &t = TransportOf(via);
  static kvr_int8u nested[BOOT_COM_RX_MAX_DATA];
  bool once = true;
  t.on_tx = [&] {
    if (!once) return;
    once = false;
    const Bytes req = SetMta(kA + 0x40U);
    std::copy(req.begin(), req.end(), nested);
#if (BOOT_CORE_VERSION_1_4_0 > 0)
    XcpPacketReceived(nested);
#else
    XcpPacketReceived(nested, static_cast<kvr_int8u>(req.size()));
#endif
  };
  Send(via, Cmd(XCP_CMD_GET_STATUS));
  t.on_tx = nullptr;
  const std::string name = NameOf(via);
  EXPECT_EQ(TakeResponses(), (std::vector<std::string>{name + ":FF 00 00 00 00 00", name + ":FE 10"}));
  Send(via, Upload(1));
  EXPECT_EQ(TakeResponses(), (std::vector<std::string>{name + ":" + Hex(U(Cat({kOk, Mem(kA + 0x40U, 1)})))}))
      << "the nested SET_MTA was executed";
  Send(via, Cmd(XCP_CMD_GET_STATUS));
  EXPECT_EQ(TakeResponses(), (std::vector<std::string>{name + ":FF 00 00 00 00 00"}))
      << "busy ends once the response has been handed over";
}

#if (BOOT_COP_HOOKS_ENABLE > 0)
TEST_F(Xcp, ChecksumServesWatchdogPerByteOnlyInCurrentCore)
{
  Send(via, Connect());
  Send(via, SetMta(kFlash));
  const int before = fake::port().cop_service_count;
  Send(via, BuildChecksum(0x300));
  const int served = fake::port().cop_service_count - before;
  EXPECT_EQ(served, (BOOT_CORE_VERSION_1_4_0 > 0) ? 0 : 0x300);
}
#endif

TEST_F(Xcp, ConnectedStateFollowsConnectAndDisconnect)
{
  EXPECT_EQ(XcpIsConnected(), KVR_FALSE);
  EXPECT_EQ(ComIsConnected(), KVR_FALSE);
  Send(via, Connect());
  EXPECT_EQ(XcpIsConnected(), KVR_TRUE);
  EXPECT_EQ(ComIsConnected(), KVR_TRUE);
  Send(via, Cmd(XCP_CMD_DISCONNECT));
  EXPECT_EQ(ComIsConnected(), KVR_FALSE);
  Send(via, Connect());
  ComInit();
  EXPECT_EQ(ComIsConnected(), KVR_FALSE) << "XcpInit disconnects";
}

}  // namespace
