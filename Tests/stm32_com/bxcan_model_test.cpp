// The bxCAN register model as the chip's HAL CAN code sets it up: filter banks in every
// scale and mode with the manual's priority and filter numbers, the banks split between
// CAN1 and CAN2, and a receive FIFO of three frames that overruns locked or not.
#include <gtest/gtest.h>

#include <vector>

#include "can_frames.h"
#include "fake_cop.h"
#include "test_clock.h"
#include "kvr_mem.h"
#include "reg_bxcan.h"
#include "stm32_hal_can.h"

namespace {
using namespace host::stm32;
using namespace stm32;

constexpr kvr_int32u Std(kvr_int32u id) { return id << 21; }  // RIR / 32-bit filter layout
constexpr kvr_int32u Std16(kvr_int32u id) { return id << 5; }  // 16-bit filter layout

class BxCanModel : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ResetBxCanRegs();
    fake_cop::Reset();
    test_clock::Start();
    can1 = &InstallBxCanRegs(CAN1_BASE, CAN_FILTER_BANKS_DUAL);
    can2 = &InstallBxCanRegs(CAN2_BASE, CAN_FILTER_BANKS_DUAL);
  }
  void TearDown() override { ResetBxCanRegs(); }

  static void Start(CAN_HandleTypeDef *h, kvr_addr base, FunctionalState fifo_locked = DISABLE)
  {
    *h = {};
    h->Instance = Stm32Instance<CAN_TypeDef>(base);
    h->Init.Prescaler = 6U;
    h->Init.TimeSeg1 = 5U << 16;
    h->Init.TimeSeg2 = 2U << 20;
    h->Init.ReceiveFifoLocked = fifo_locked;
    ASSERT_EQ(HAL_CAN_Init(h), HAL_OK);
    ASSERT_EQ(HAL_CAN_Start(h), HAL_OK);
  }

  // A bank set up through CAN1's handle: words as FR1 and FR2 take them.
  void Filter(kvr_int32u bank, kvr_int32u mode, kvr_int32u scale, kvr_int32u fifo, kvr_int32u fr1, kvr_int32u fr2)
  {
    CAN_FilterTypeDef f = {};
    const bool scale32 = scale == CAN_FILTERSCALE_32BIT;
    // The HAL's field order: 32-bit takes (IdHigh, IdLow) and (MaskHigh, MaskLow); 16-bit
    // takes FR1 = (MaskLow, IdLow) and FR2 = (MaskHigh, IdHigh).
    f.FilterIdHigh = scale32 ? fr1 >> 16 : fr2 & 0xFFFFU;
    f.FilterIdLow = fr1 & 0xFFFFU;
    f.FilterMaskIdHigh = fr2 >> 16;
    f.FilterMaskIdLow = scale32 ? fr2 & 0xFFFFU : fr1 >> 16;
    f.FilterFIFOAssignment = fifo;
    f.FilterBank = bank;
    f.FilterMode = mode;
    f.FilterScale = scale;
    f.FilterActivation = CAN_FILTER_ENABLE;
    f.SlaveStartFilterBank = 14U;
    ASSERT_EQ(HAL_CAN_ConfigFilter(&h1, &f), HAL_OK);
    EXPECT_EQ(can1->bank[bank][0], fr1);
    EXPECT_EQ(can1->bank[bank][1], fr2);
  }

  CAN_HandleTypeDef h1{};
  BxCanRegs *can1 = nullptr;
  BxCanRegs *can2 = nullptr;
};

struct Arrival {
  const char *what;
  bool on_can2;
  kvr_int32u id;
  bool ext;
  int fifo;  // -1: refused by every filter
  kvr_int32u fmi;
};

TEST_F(BxCanModel, FramesPassTheControllersBanksByPriorityWithTheirFilterNumber)
{
  Start(&h1, CAN1_BASE);
  CAN_HandleTypeDef h2{};
  Start(&h2, CAN2_BASE);
  // Banks 0-13 serve CAN1, 14-27 CAN2. Filter numbers count per FIFO over the banks before:
  // a bank takes 1 (32-bit mask), 2 (32-bit list, 16-bit mask) or 4 (16-bit list).
  Filter(2U, CAN_FILTERMODE_IDLIST, CAN_FILTERSCALE_32BIT, 0U, Std(0x123U), Std(0x456U));
  // 16-bit mask: identifier 0x300 with its low four bits free, IDE and RTR compared; the
  // bank's second filter takes only an extended remote frame none of the cases sends.
  Filter(3U, CAN_FILTERMODE_IDMASK, CAN_FILTERSCALE_16BIT, 0U, ((Std16(0x7F0U) | 0x18U) << 16) | Std16(0x300U),
         0xFFFFFFFFU);
  Filter(4U, CAN_FILTERMODE_IDLIST, CAN_FILTERSCALE_16BIT, 0U, (Std16(0x7FFU) << 16) | Std16(0x001U),
         (Std16(0x003U) << 16) | Std16(0x301U));
  Filter(5U, CAN_FILTERMODE_IDMASK, CAN_FILTERSCALE_16BIT, 1U, 0U, 0U);  // everything, FIFO 1
  Filter(14U, CAN_FILTERMODE_IDLIST, CAN_FILTERSCALE_32BIT, 0U, Std(0x555U), Std(0x556U));
  const std::vector<Arrival> cases = {
    // FIFO 0 numbers: banks 0 and 1 (unused, 16-bit mask) 0-3, bank 2 4-5, bank 3 6-7,
    // bank 4 8-11; FIFO 1: bank 5 0-1.
    {"32-bit list over the 16-bit catch-all", false, 0x456U, false, 0, 5U},
    {"16-bit mask of the lower bank", false, 0x30FU, false, 0, 6U},
    {"16-bit list, second identifier", false, 0x7FFU, false, 0, 9U},
    {"16-bit list over the 16-bit mask", false, 0x301U, false, 0, 10U},
    {"only the catch-all", false, 0x310U, false, 1, 0U},
    {"extended, only the catch-all", false, 0x123U << 18, true, 1, 0U},
    {"CAN2's bank is not CAN1's", false, 0x555U, false, 1, 0U},
    {"CAN2 through its own bank", true, 0x556U, false, 0, 1U},
    {"CAN2 refuses what only CAN1's banks take", true, 0x456U, false, -1, 0U},
  };
  for (const Arrival &c : cases) {
    BxCanRegs &can = c.on_can2 ? *can2 : *can1;
    can.fifo[0].clear();
    can.fifo[1].clear();
    can.BusFrame(Frame(c.id, c.ext, 1, {0xAB}));
    for (int n = 0; n < 2; n++) {
      ASSERT_EQ(can.fifo[n].size(), (n == c.fifo) ? 1U : 0U) << c.what << ", FIFO " << n;
    }
    if (c.fifo >= 0) {
      const CanWords &w = can.fifo[c.fifo].front();
      EXPECT_EQ((w[1] & CAN_RDTR_FMI) >> CAN_RDTR_FMI_SHIFT, c.fmi) << c.what;
      EXPECT_EQ(FrameOf(w).id, c.id) << c.what;
    }
  }
}

TEST_F(BxCanModel, NothingArrivesWhileFiltersInitialiseOrTheControllerDoesNotRun)
{
  Start(&h1, CAN1_BASE);
  Filter(0U, CAN_FILTERMODE_IDMASK, CAN_FILTERSCALE_32BIT, 0U, 0U, 0U);
  can1->fmr |= CAN_FMR_FINIT;
  can1->BusFrame(Frame(0x1U, false, 0));
  can1->fmr &= ~CAN_FMR_FINIT;
  can2->BusFrame(Frame(0x1U, false, 0));  // CAN2 still asleep
  EXPECT_TRUE(can1->Fifo0().empty());
  EXPECT_TRUE(can2->Fifo0().empty());
}

TEST_F(BxCanModel, FullFifoOverrunsKeepingTheOldestAndLockedOrNotTheNewest)
{
  for (FunctionalState locked : {DISABLE, ENABLE}) {
    SetUp();
    Start(&h1, CAN1_BASE, locked);
    Filter(0U, CAN_FILTERMODE_IDMASK, CAN_FILTERSCALE_32BIT, 0U, 0U, 0U);
    for (kvr_int32u id = 1U; id <= 4U; id++) can1->BusFrame(Frame(id, false, 0));
    EXPECT_EQ(can1->fifo_overruns, 1);
    std::vector<kvr_int32u> got;
    CAN_RxHeaderTypeDef header{};
    kvr_int8u data[8];
    while (HAL_CAN_GetRxMessage(&h1, CAN_RX_FIFO0, &header, data) == HAL_OK) got.push_back(header.StdId);
    const std::vector<kvr_int32u> expected = (locked == ENABLE) ? std::vector<kvr_int32u>{1U, 2U, 3U}
                                                                : std::vector<kvr_int32u>{1U, 2U, 4U};
    EXPECT_EQ(got, expected) << (locked == ENABLE ? "locked" : "not locked");
    EXPECT_NE(MemRead32(CAN1_BASE + CAN_RF0R) & CAN_RFR_FOVR, 0U);
    MemWrite32(CAN1_BASE + CAN_RF0R, CAN_RFR_FOVR);  // cleared by writing 1
    EXPECT_EQ(MemRead32(CAN1_BASE + CAN_RF0R) & CAN_RFR_FOVR, 0U);
  }
}

}  // namespace
