// A fresh simulated LM3S chip per test: core, TI peripheral models, the millisecond timer
// on SysTick with a millisecond passing at every poll, a counted watchdog, and a
// 256 KB NOR flash of 1 KB erase units and word programming behind the flash routines.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "boot.h"
#include "fake_cop.h"
#include "host_sim.h"
#include "nor_flash.h"
#include "test_clock.h"
#include "ti_host.h"

class Lm3sChip : public ::testing::Test {
 protected:
  void SetUp() override
  {
    host::UnmapAll();
    host::ResetCore();
    host::ti::ResetPeripherals();
    fake_cop::Reset();
    test_clock::Start(1U);
    flash_ = std::make_unique<host::NorFlash>(
        host::NorFlash::Geometry{0x0U, host::NorFlash::Uniform(256U, 0x400U), 4U, 0xFFU});
    host::ti::SetFlash(flash_.get());
    NvmInit();
  }
  void TearDown() override
  {
    host::ti::SetFlash(nullptr);
    flash_.reset();
    host::UnmapAll();
  }
  // A vector table at `base` whose words 0 to 6 and signature at 0xF0 sum to 0.
  void SealedProgram(kvr_addr base, kvr_int32u entry)
  {
    const kvr_int32u words[7] = {0x20010000U, entry, 0, 0, 0, 0, 0};
    kvr_int32u sum = 0;
    for (int i = 0; i < 7; ++i) {
      ASSERT_TRUE(flash_->Program32(base + 4U * i, words[i]));
      sum += words[i];
    }
    ASSERT_TRUE(flash_->Program32(base + 0xF0U, 0U - sum));
  }
  std::unique_ptr<host::NorFlash> flash_;
};
