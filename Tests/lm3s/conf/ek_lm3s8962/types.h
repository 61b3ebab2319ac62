#include "kvr_types.h"
