/* Registers of the USB OTG full-speed core (STM32F4, STM32F7) in device mode, named as in the
 * reference manual. The register blocks are laid out as structures with their offsets; the
 * driver reaches them by address through the memory helpers, so that the same code runs on
 * the host against the register model. Per-chip differences are in kOtgFsChip. */
#ifndef KVR_STM32_OTG_REGS_H
#define KVR_STM32_OTG_REGS_H

#include <stddef.h>
#include <stdint.h>

namespace stm32::otg {

constexpr uint32_t USB_OTG_FS_BASE = 0x50000000U;
constexpr uint32_t REGION_SIZE = 0x20000U; /* registers and the FIFO windows */

struct GlobalRegs {
  uint32_t GOTGCTL;      /* 0x000 */
  uint32_t GOTGINT;      /* 0x004 */
  uint32_t GAHBCFG;      /* 0x008 */
  uint32_t GUSBCFG;      /* 0x00C */
  uint32_t GRSTCTL;      /* 0x010 */
  uint32_t GINTSTS;      /* 0x014 */
  uint32_t GINTMSK;      /* 0x018 */
  uint32_t GRXSTSR;      /* 0x01C */
  uint32_t GRXSTSP;      /* 0x020 */
  uint32_t GRXFSIZ;      /* 0x024 */
  uint32_t DIEPTXF0;     /* 0x028 */
  uint32_t HNPTXSTS;     /* 0x02C */
  uint32_t reserved0[2]; /* 0x030 */
  uint32_t GCCFG;        /* 0x038 */
  uint32_t CID;          /* 0x03C */
  uint32_t reserved1[48];/* 0x040 */
  uint32_t HPTXFSIZ;     /* 0x100 */
  uint32_t DIEPTXF[15];  /* 0x104: transmit FIFO of IN endpoint 1 .. 15 */
};

struct DeviceRegs {
  uint32_t DCFG;         /* 0x800 */
  uint32_t DCTL;         /* 0x804 */
  uint32_t DSTS;         /* 0x808 */
  uint32_t reserved0;    /* 0x80C */
  uint32_t DIEPMSK;      /* 0x810 */
  uint32_t DOEPMSK;      /* 0x814 */
  uint32_t DAINT;        /* 0x818 */
  uint32_t DAINTMSK;     /* 0x81C */
  uint32_t reserved1[2]; /* 0x820 */
  uint32_t DVBUSDIS;     /* 0x828 */
  uint32_t DVBUSPULSE;   /* 0x82C */
  uint32_t DTHRCTL;      /* 0x830 */
  uint32_t DIEPEMPMSK;   /* 0x834 */
};

struct InEndpointRegs { /* 0x900 + 0x20 * n */
  uint32_t DIEPCTL;      /* +0x00 */
  uint32_t reserved0;    /* +0x04 */
  uint32_t DIEPINT;      /* +0x08 */
  uint32_t reserved1;    /* +0x0C */
  uint32_t DIEPTSIZ;     /* +0x10 */
  uint32_t DIEPDMA;      /* +0x14 */
  uint32_t DTXFSTS;      /* +0x18 */
  uint32_t reserved2;    /* +0x1C */
};

struct OutEndpointRegs { /* 0xB00 + 0x20 * n */
  uint32_t DOEPCTL;      /* +0x00 */
  uint32_t reserved0;    /* +0x04 */
  uint32_t DOEPINT;      /* +0x08 */
  uint32_t reserved1;    /* +0x0C */
  uint32_t DOEPTSIZ;     /* +0x10 */
  uint32_t DOEPDMA;      /* +0x14 */
  uint32_t reserved2[2]; /* +0x18 */
};

constexpr uint32_t DEVICE_BASE = 0x800U;
constexpr uint32_t IN_EP_BASE = 0x900U;
constexpr uint32_t OUT_EP_BASE = 0xB00U;
constexpr uint32_t EP_STRIDE = 0x20U;
constexpr uint32_t PCGCCTL = 0xE00U;
constexpr uint32_t FIFO_BASE = 0x1000U; /* push window of IN FIFO n at FIFO_BASE + FIFO_STRIDE * n; */
constexpr uint32_t FIFO_STRIDE = 0x1000U; /* the receive FIFO is popped through window 0 */

/* Offsets from the core's base. */
#define KVR_OTG_G(field) (static_cast<uint32_t>(offsetof(::stm32::otg::GlobalRegs, field)))
#define KVR_OTG_D(field) (DEVICE_BASE + static_cast<uint32_t>(offsetof(::stm32::otg::DeviceRegs, field)))
constexpr uint32_t GOTGCTL = KVR_OTG_G(GOTGCTL);
constexpr uint32_t GOTGINT = KVR_OTG_G(GOTGINT);
constexpr uint32_t GAHBCFG = KVR_OTG_G(GAHBCFG);
constexpr uint32_t GUSBCFG = KVR_OTG_G(GUSBCFG);
constexpr uint32_t GRSTCTL = KVR_OTG_G(GRSTCTL);
constexpr uint32_t GINTSTS = KVR_OTG_G(GINTSTS);
constexpr uint32_t GINTMSK = KVR_OTG_G(GINTMSK);
constexpr uint32_t GRXSTSR = KVR_OTG_G(GRXSTSR);
constexpr uint32_t GRXSTSP = KVR_OTG_G(GRXSTSP);
constexpr uint32_t GRXFSIZ = KVR_OTG_G(GRXFSIZ);
constexpr uint32_t DIEPTXF0 = KVR_OTG_G(DIEPTXF0);
constexpr uint32_t GCCFG = KVR_OTG_G(GCCFG);
constexpr uint32_t DIEPTXF(uint32_t n) { return KVR_OTG_G(DIEPTXF) + 4U * (n - 1U); } /* n = 1 .. 15 */
constexpr uint32_t DCFG = KVR_OTG_D(DCFG);
constexpr uint32_t DCTL = KVR_OTG_D(DCTL);
constexpr uint32_t DSTS = KVR_OTG_D(DSTS);
constexpr uint32_t DIEPMSK = KVR_OTG_D(DIEPMSK);
constexpr uint32_t DOEPMSK = KVR_OTG_D(DOEPMSK);
constexpr uint32_t DAINT = KVR_OTG_D(DAINT);
constexpr uint32_t DAINTMSK = KVR_OTG_D(DAINTMSK);
constexpr uint32_t DIEPEMPMSK = KVR_OTG_D(DIEPEMPMSK);
#undef KVR_OTG_G
#undef KVR_OTG_D
constexpr uint32_t DIEPCTL(uint32_t n) { return IN_EP_BASE + EP_STRIDE * n + offsetof(InEndpointRegs, DIEPCTL); }
constexpr uint32_t DIEPINT(uint32_t n) { return IN_EP_BASE + EP_STRIDE * n + offsetof(InEndpointRegs, DIEPINT); }
constexpr uint32_t DIEPTSIZ(uint32_t n) { return IN_EP_BASE + EP_STRIDE * n + offsetof(InEndpointRegs, DIEPTSIZ); }
constexpr uint32_t DTXFSTS(uint32_t n) { return IN_EP_BASE + EP_STRIDE * n + offsetof(InEndpointRegs, DTXFSTS); }
constexpr uint32_t DOEPCTL(uint32_t n) { return OUT_EP_BASE + EP_STRIDE * n + offsetof(OutEndpointRegs, DOEPCTL); }
constexpr uint32_t DOEPINT(uint32_t n) { return OUT_EP_BASE + EP_STRIDE * n + offsetof(OutEndpointRegs, DOEPINT); }
constexpr uint32_t DOEPTSIZ(uint32_t n) { return OUT_EP_BASE + EP_STRIDE * n + offsetof(OutEndpointRegs, DOEPTSIZ); }
constexpr uint32_t FIFO(uint32_t n) { return FIFO_BASE + FIFO_STRIDE * n; }

static_assert(GCCFG == 0x038U && DIEPTXF(1) == 0x104U && DIEPEMPMSK == 0x834U, "global register layout");
static_assert(sizeof(InEndpointRegs) == EP_STRIDE && sizeof(OutEndpointRegs) == EP_STRIDE, "endpoint layout");

/* GOTGCTL (F7: B-session valid override). */
constexpr uint32_t GOTGCTL_BVALOEN = 1U << 6;
constexpr uint32_t GOTGCTL_BVALOVAL = 1U << 7;
/* GOTGINT (cleared by writing 1). */
constexpr uint32_t GOTGINT_SEDET = 1U << 2;
/* GAHBCFG. */
constexpr uint32_t GAHBCFG_GINT = 1U << 0;
constexpr uint32_t GAHBCFG_TXFELVL = 1U << 7;
/* GUSBCFG. */
constexpr uint32_t GUSBCFG_PHYSEL = 1U << 6;
constexpr uint32_t GUSBCFG_TRDT_SHIFT = 10U;
constexpr uint32_t GUSBCFG_TRDT = 0xFU << GUSBCFG_TRDT_SHIFT;
constexpr uint32_t GUSBCFG_FHMOD = 1U << 29;
constexpr uint32_t GUSBCFG_FDMOD = 1U << 30;
/* GRSTCTL. */
constexpr uint32_t GRSTCTL_CSRST = 1U << 0;
constexpr uint32_t GRSTCTL_RXFFLSH = 1U << 4;
constexpr uint32_t GRSTCTL_TXFFLSH = 1U << 5;
constexpr uint32_t GRSTCTL_TXFNUM_SHIFT = 6U;
constexpr uint32_t GRSTCTL_TXFNUM = 0x1FU << GRSTCTL_TXFNUM_SHIFT;
constexpr uint32_t GRSTCTL_TXFNUM_ALL = 0x10U;
constexpr uint32_t GRSTCTL_AHBIDL = 1U << 31;
/* GINTSTS and GINTMSK. */
constexpr uint32_t GINT_CMOD = 1U << 0;
constexpr uint32_t GINT_MMIS = 1U << 1;
constexpr uint32_t GINT_OTGINT = 1U << 2;
constexpr uint32_t GINT_SOF = 1U << 3;
constexpr uint32_t GINT_RXFLVL = 1U << 4;
constexpr uint32_t GINT_USBSUSP = 1U << 11;
constexpr uint32_t GINT_USBRST = 1U << 12;
constexpr uint32_t GINT_ENUMDNE = 1U << 13;
constexpr uint32_t GINT_IEPINT = 1U << 18;
constexpr uint32_t GINT_OEPINT = 1U << 19;
constexpr uint32_t GINT_IISOIXFR = 1U << 20;
constexpr uint32_t GINT_IISOOXFR = 1U << 21;
constexpr uint32_t GINT_SRQINT = 1U << 30;
constexpr uint32_t GINT_WKUINT = 1U << 31;
/* Flags cleared by writing 1; the others follow the core's state. */
constexpr uint32_t GINT_W1C = GINT_MMIS | GINT_SOF | GINT_USBSUSP | GINT_USBRST | GINT_ENUMDNE | GINT_IISOIXFR |
                              GINT_IISOOXFR | GINT_SRQINT | GINT_WKUINT;
/* GRXSTSR and GRXSTSP. */
constexpr uint32_t GRXSTS_EPNUM = 0xFU;
constexpr uint32_t GRXSTS_BCNT_SHIFT = 4U;
constexpr uint32_t GRXSTS_BCNT = 0x7FFU << GRXSTS_BCNT_SHIFT;
constexpr uint32_t GRXSTS_DPID_SHIFT = 15U;
constexpr uint32_t GRXSTS_PKTSTS_SHIFT = 17U;
constexpr uint32_t GRXSTS_PKTSTS = 0xFU << GRXSTS_PKTSTS_SHIFT;
constexpr uint32_t PKTSTS_GLOBAL_OUT_NAK = 1U;
constexpr uint32_t PKTSTS_OUT_DATA = 2U;
constexpr uint32_t PKTSTS_OUT_DONE = 3U;
constexpr uint32_t PKTSTS_SETUP_DONE = 4U;
constexpr uint32_t PKTSTS_SETUP_DATA = 6U;
/* FIFO size registers: start address in bits 15:0, depth in bits 31:16, both in words. */
constexpr uint32_t TXF_DEPTH_SHIFT = 16U;
/* GCCFG. */
constexpr uint32_t GCCFG_PWRDWN = 1U << 16;
constexpr uint32_t GCCFG_VBUSASEN = 1U << 18; /* F4 */
constexpr uint32_t GCCFG_VBUSBSEN = 1U << 19; /* F4 */
constexpr uint32_t GCCFG_NOVBUSSENS = 1U << 21; /* F4: 1 = no VBUS sensing */
constexpr uint32_t GCCFG_VBDEN = 1U << 21;      /* F7: 1 = VBUS detection on */
/* DCFG. */
constexpr uint32_t DCFG_DSPD = 0x3U;
constexpr uint32_t DCFG_DSPD_FULL = 0x3U; /* full speed on the embedded PHY */
constexpr uint32_t DCFG_DAD_SHIFT = 4U;
constexpr uint32_t DCFG_DAD = 0x7FU << DCFG_DAD_SHIFT;
/* DCTL. */
constexpr uint32_t DCTL_RWUSIG = 1U << 0;
constexpr uint32_t DCTL_SDIS = 1U << 1;
constexpr uint32_t DCTL_SGINAK = 1U << 7;
constexpr uint32_t DCTL_CGINAK = 1U << 8;
constexpr uint32_t DCTL_SGONAK = 1U << 9;
constexpr uint32_t DCTL_CGONAK = 1U << 10;
/* DSTS. */
constexpr uint32_t DSTS_SUSPSTS = 1U << 0;
constexpr uint32_t DSTS_ENUMSPD = 0x3U << 1;
constexpr uint32_t DSTS_ENUMSPD_FULL = 0x3U << 1;
/* DIEPCTLn and DOEPCTLn. */
constexpr uint32_t EPCTL_MPSIZ = 0x7FFU;
constexpr uint32_t EPCTL_MPSIZ_EP0 = 0x3U; /* endpoint 0: 0 = 64 bytes */
constexpr uint32_t EPCTL_USBAEP = 1U << 15;
constexpr uint32_t EPCTL_NAKSTS = 1U << 17;
constexpr uint32_t EPCTL_EPTYP_SHIFT = 18U;
constexpr uint32_t EPCTL_EPTYP = 0x3U << EPCTL_EPTYP_SHIFT;
constexpr uint32_t EPCTL_STALL = 1U << 21;
constexpr uint32_t EPCTL_TXFNUM_SHIFT = 22U;
constexpr uint32_t EPCTL_TXFNUM = 0xFU << EPCTL_TXFNUM_SHIFT;
constexpr uint32_t EPCTL_CNAK = 1U << 26;
constexpr uint32_t EPCTL_SNAK = 1U << 27;
constexpr uint32_t EPCTL_SD0PID = 1U << 28;
constexpr uint32_t EPCTL_EPDIS = 1U << 30;
constexpr uint32_t EPCTL_EPENA = 1U << 31;
/* DIEPINTn and DOEPINTn (cleared by writing 1). */
constexpr uint32_t EPINT_XFRC = 1U << 0;
constexpr uint32_t EPINT_EPDISD = 1U << 1;
constexpr uint32_t DIEPINT_TOC = 1U << 3;
constexpr uint32_t DIEPINT_TXFE = 1U << 7; /* read-only: the FIFO is empty */
constexpr uint32_t DOEPINT_STUP = 1U << 3;
constexpr uint32_t DOEPINT_OTEPDIS = 1U << 4;
constexpr uint32_t DOEPINT_STSPHSRX = 1U << 5;
constexpr uint32_t EPINT_ALL = 0xFB7FU;
/* DIEPTSIZn and DOEPTSIZn. */
constexpr uint32_t TSIZ_XFRSIZ = 0x7FFFFU;
constexpr uint32_t TSIZ_PKTCNT_SHIFT = 19U;
constexpr uint32_t TSIZ_PKTCNT = 0x3FFU << TSIZ_PKTCNT_SHIFT;
constexpr uint32_t DOEPTSIZ_STUPCNT_SHIFT = 29U;
constexpr uint32_t DOEPTSIZ_STUPCNT = 0x3U << DOEPTSIZ_STUPCNT_SHIFT;
/* DTXFSTSn. */
constexpr uint32_t DTXFSTS_INEPTFSAV = 0xFFFFU;
/* DAINT and DAINTMSK: IN endpoints in bits 15:0, OUT endpoints in bits 31:16. */
constexpr uint32_t DAINT_OUT_SHIFT = 16U;
/* PCGCCTL. */
constexpr uint32_t PCGCCTL_STOPCLK = 1U << 0;
constexpr uint32_t PCGCCTL_GATECLK = 1U << 1;

/* What one chip's core offers and how it is told that VBUS is not sensed. */
struct tOtgFsChip {
  uint8_t endpoints;     /* IN and OUT endpoints each, endpoint 0 included */
  uint16_t fifo_words;   /* FIFO RAM shared by the receive and transmit FIFOs */
  bool vbus_by_override; /* F7: B-session valid forced in GOTGCTL; F4: NOVBUSSENS in GCCFG */
};

constexpr tOtgFsChip kOtgFsF4 = {4U, 320U, false};
constexpr tOtgFsChip kOtgFsF7 = {6U, 320U, true};

} /* namespace stm32::otg */

#endif /* KVR_STM32_OTG_REGS_H */
