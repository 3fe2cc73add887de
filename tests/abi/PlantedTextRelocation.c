/* Built without -fPIC and with word relocations: the address of open sits
   in the code, which the loader would have to write. */
extern int open(const char* path, int flags, ...);

int (*plantedOpener(void))(const char*, int, ...)
{
    return open;
}
