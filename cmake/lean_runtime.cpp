// Linked into the shipped programs: the allocation functions, which the
// standard lets a program replace.
#include <cstdlib>
#include <new>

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
