/* The USB byte FIFO manager: a pool of two control blocks over byte storage that the caller
 * owns, handed out by handle. The USB transports keep their request and response bytes in
 * two such FIFOs between the core and the bulk endpoints. Not reentrant: main loop only. */
#ifndef KVR_USB_FIFO_H
#define KVR_USB_FIFO_H

#include "kvr_types.h"

#define FIFO_MAX_BUFFERS   (2U)
#define FIFO_ERR_INVALID_HANDLE (255U)
#define FIFO_PIPE_SIZE     (64U)

/* A FIFO and the storage it is made on. */
typedef struct
{
  kvr_int8u handle;
  kvr_int8u data[FIFO_PIPE_SIZE];
} tFifoPipe;

/* Both control blocks back on the free list (handles 0 and 1). */
void      UsbFifoMgrInit(void);
/* A FIFO over `length` bytes at `buffer`; its handle, or FIFO_ERR_INVALID_HANDLE when the
 * pool is empty. */
kvr_int8u UsbFifoMgrCreate(kvr_int8u *buffer, kvr_int8u length);
/* KVR_FALSE when the FIFO is full. */
kvr_bool  UsbFifoMgrWrite(kvr_int8u handle, kvr_int8u data);
/* KVR_FALSE when the FIFO is empty. */
kvr_bool  UsbFifoMgrRead(kvr_int8u handle, kvr_int8u *data);
/* The number of bytes held. */
kvr_int8u UsbFifoMgrScan(kvr_int8u handle);

#endif /* KVR_USB_FIFO_H */
