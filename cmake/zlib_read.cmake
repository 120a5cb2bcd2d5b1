# setup.exe's zlib: Debian's zlib source (scripts/setup fetches it into
# third_party/), built as zlib's own options allow for a program that only
# reads: no compression (NO_GZCOMPRESS: gzopen refuses to write, and the
# deflate code is not there) and no printf (NO_snprintf, NO_vsnprintf: an
# error text is put together with strcpy and strcat, as zlib does where there
# is no snprintf). setup.exe links these objects whole, so nothing of the
# prebuilt library is taken; the tests, which write gzip files, keep using
# that one (ZLIB::ZLIB).
set(ZLIB_SRC ${CMAKE_SOURCE_DIR}/third_party/zlib-src)
if(NOT EXISTS ${ZLIB_SRC}/inflate.c)
  message(FATAL_ERROR "zlib source missing in ${ZLIB_SRC}: run scripts/setup")
endif()
add_library(zlib_read OBJECT
            ${ZLIB_SRC}/adler32.c ${ZLIB_SRC}/crc32.c ${ZLIB_SRC}/zutil.c
            ${ZLIB_SRC}/inflate.c ${ZLIB_SRC}/inffast.c ${ZLIB_SRC}/inftrees.c
            ${ZLIB_SRC}/gzlib.c ${ZLIB_SRC}/gzread.c ${ZLIB_SRC}/gzclose.c
            ${CMAKE_SOURCE_DIR}/cmake/zlib_read_only.c)
target_include_directories(zlib_read BEFORE PRIVATE ${ZLIB_SRC})
target_compile_definitions(zlib_read PRIVATE NO_GZCOMPRESS NO_snprintf NO_vsnprintf __USE_MINGW_ANSI_STDIO=0)
# Third-party code: no warnings. Every byte of a gzip payload passes through
# inflate and the CRC: optimised for speed, like the rest of the archive code.
target_compile_options(zlib_read PRIVATE -w $<$<CONFIG:Release>:-O2>)
