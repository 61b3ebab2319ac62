/* The USB byte FIFO manager: ring buffers with a wrap from the last storage byte back to the
 * first, taken from a pool that is never given back. */
#include "boot.h"
#include "usb_fifo.h"

namespace {
typedef struct t_fifo_ctrl
{
  kvr_int8u *startptr;
  kvr_int8u *endptr;
  kvr_int8u *readptr;
  kvr_int8u *writeptr;
  kvr_int8u length;
  kvr_int8u entries;
  kvr_int8u handle;
  struct t_fifo_ctrl *fifoctrlptr;
} tFifoCtrl;

tFifoCtrl fifoCtrl[FIFO_MAX_BUFFERS];
tFifoCtrl *fifoCtrlFree;
} /* namespace */

void UsbFifoMgrInit(void)
{
  for (kvr_int8u i = 0U; i < FIFO_MAX_BUFFERS; i++) {
    fifoCtrl[i].handle = i;
    fifoCtrl[i].fifoctrlptr = (i + 1U < FIFO_MAX_BUFFERS) ? &fifoCtrl[i + 1U] : KVR_NULL;
  }
  fifoCtrlFree = &fifoCtrl[0];
}

kvr_int8u UsbFifoMgrCreate(kvr_int8u *buffer, kvr_int8u length)
{
  if (fifoCtrlFree == KVR_NULL) {
    return FIFO_ERR_INVALID_HANDLE;
  }
  tFifoCtrl *p = fifoCtrlFree;
  fifoCtrlFree = p->fifoctrlptr;
  p->length = length;
  p->startptr = buffer;
  p->readptr = buffer;
  p->writeptr = buffer;
  p->entries = 0U;
  p->endptr = buffer + length - 1;
  return p->handle;
}

kvr_bool UsbFifoMgrWrite(kvr_int8u handle, kvr_int8u data)
{
  ASSERT_RT(handle < FIFO_MAX_BUFFERS);
  tFifoCtrl *p = &fifoCtrl[handle];
  if (p->entries == p->length) {
    return KVR_FALSE;
  }
  *p->writeptr = data;
  p->entries++;
  p->writeptr = (p->writeptr == p->endptr) ? p->startptr : p->writeptr + 1;
  return KVR_TRUE;
}

kvr_bool UsbFifoMgrRead(kvr_int8u handle, kvr_int8u *data)
{
  ASSERT_RT(handle < FIFO_MAX_BUFFERS);
  tFifoCtrl *p = &fifoCtrl[handle];
  if (p->entries == 0U) {
    return KVR_FALSE;
  }
  *data = *p->readptr;
  p->entries--;
  p->readptr = (p->readptr == p->endptr) ? p->startptr : p->readptr + 1;
  return KVR_TRUE;
}

kvr_int8u UsbFifoMgrScan(kvr_int8u handle)
{
  ASSERT_RT(handle < FIFO_MAX_BUFFERS);
  return fifoCtrl[handle].entries;
}
