// Linked into the shipped programs in place of parts of the C++ library that
// cost much and do nothing for a windowed program that catches no logic errors.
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
// random-device code behind it (80 KB). Nothing catches a logic error, so
// those end the program as an uncaught one would; allocation failures stay
// exceptions, which the archive reader catches.
namespace std {
void __throw_bad_alloc()
{
    throw bad_alloc();
}

void __throw_bad_array_new_length()
{
    throw bad_array_new_length();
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
