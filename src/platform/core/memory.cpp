#include "platform/core/memory.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vx {

void giveLargeBlocksBack()
{
#ifdef __GLIBC__
    // A fixed threshold: the library no longer raises it past blocks freed.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

}  // namespace vx
