// Included before every C++ source: the library's strings and containers are
// instantiated in our own objects, one function per section, instead of being
// taken whole from the library's prebuilt instantiations (std::string and
// std::wstring each pull in 30 KB that way, most of it never called). The
// linker then keeps only the members the programs use.
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE 0
