/* errno under glibc's headers is __errno_location(); the phone's C library
   calls it __errno. */
#include <errno.h>

int plantedLastError(void)
{
    return errno;
}
