// Linked into the shipped programs in place of parts of the C++ library that
// cost much and do nothing for a windowed program that catches no logic errors.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

// std::terminate ends the program as the library's own handler would, without
// first writing the exception's demangled type to the standard error that a
// windowed program does not have: the demangler alone is 46 KB.
namespace __gnu_cxx {
void __verbose_terminate_handler()
{
    std::abort();
}
}  // namespace __gnu_cxx

// The library's throwers for its containers and strings. Its own definitions
// all sit in one object that builds each exception's message in a string of
// the old ABI, which links a second string implementation and the
// random-device code behind it (80 KB). The programs are built without
// exceptions and catch none, so each ends the program as an uncaught
// exception would.
namespace std {
void __throw_bad_alloc()
{
    std::abort();
}

void __throw_bad_array_new_length()
{
    std::abort();
}

void __throw_length_error(const char*)
{
    std::abort();
}

void __throw_logic_error(const char*)
{
    std::abort();
}

void __throw_out_of_range_fmt(const char*, ...)
{
    std::abort();
}
}  // namespace std

// zlib formats its error texts ("%s%s%s", "<fd:%d>") through MinGW's own
// printf, 23 KB of code; the system's C runtime formats those the same.
// Nothing here calls gzprintf, zlib's only other user of it.
extern "C" int __mingw_vsnprintf(char* pBuffer, size_t nSize, const char* pszFormat, va_list args)
{
    return _vsnprintf(pBuffer, nSize, pszFormat, args);
}

// Allocation. The library's operator new throws bad_alloc, which brings the
// whole exception machinery (the unwinder, the personality routine and their
// tables) into programs that catch nothing: running out of memory ends them as
// an uncaught bad_alloc did. What can be large and may fail (an archive entry,
// the gzip data, the tar index) is asked for with nothrow and reported.
void* operator new(size_t nSize)
{
    if (void* p = std::malloc(nSize ? nSize : 1))
        return p;
    std::abort();
}

void* operator new[](size_t nSize)
{
    return operator new(nSize);
}

void* operator new(size_t nSize, const std::nothrow_t&) noexcept
{
    return std::malloc(nSize ? nSize : 1);
}

void* operator new[](size_t nSize, const std::nothrow_t&) noexcept
{
    return std::malloc(nSize ? nSize : 1);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
