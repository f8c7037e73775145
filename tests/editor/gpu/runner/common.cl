// Shared code that includes the program that includes it.
#include "withcommon.cl"
inline uint fillValue(uint v)
{
    return v * 6u;
}
