#pragma once
// Memory freed by a large result (a list of two million rows) goes back to the system, not only
// to the program's own heap, once the result is gone.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

inline void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
