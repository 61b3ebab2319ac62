// The FAT file system on damaged volumes and failing disks.
#include <gtest/gtest.h>

#include "ff.h"
#include "host_disk.h"
