/* The write functions of setup.exe's zlib, which is built without
 * compression (cmake/zlib_read.cmake). The gzip stream class names them in
 * its table of virtual functions, so they must exist; but that zlib's gzopen
 * refuses to write, so every gzFile there is open for reading, and each
 * answers as zlib's own does for such a file. */
#include "zlib.h"

int ZEXPORT gzwrite(gzFile file, voidpc buf, unsigned len)
{
    (void)file;
    (void)buf;
    (void)len;
    return 0;
}

int ZEXPORT gzsetparams(gzFile file, int level, int strategy)
{
    (void)file;
    (void)level;
    (void)strategy;
    return Z_STREAM_ERROR;
}
