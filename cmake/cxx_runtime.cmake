# Three members of the C++ library, built from GCC's own sources (Debian's
# gcc-12-source, the source of this very compiler; scripts/setup extracts them
# into third_party/) without exceptions, as the library's sources allow:
#   functexcept.cc     the library's throwers (std::__throw_length_error ...):
#                      they end the program instead of throwing;
#   string-inst.cc,    std::string and std::wstring, instantiated once;
#   wstring-inst.cc    their members end the program where they would throw.
# The shipped programs link these before the prebuilt library. Each defines
# every function of the library's member of the same name, so that member is
# never taken (shipped_runtime_test checks it): with it would come the
# exception machinery its code was compiled for (the unwinder, the personality
# routine, std::terminate's verbose handler and the demangler behind it), and
# its functions a second time.
set(LIBSTDCXX_SRC ${CMAKE_SOURCE_DIR}/third_party/libstdc++-src)
if(NOT EXISTS ${LIBSTDCXX_SRC}/functexcept.cc)
  message(FATAL_ERROR "the C++ library's sources are missing in ${LIBSTDCXX_SRC}: run scripts/setup")
endif()
add_library(cxx_runtime STATIC ${LIBSTDCXX_SRC}/functexcept.cc ${LIBSTDCXX_SRC}/string-inst.cc
            ${LIBSTDCXX_SRC}/wstring-inst.cc)
# As the library builds them (the language level of its c++11 folder, only
# the explicit instantiations emitted), less exceptions. Third-party code:
# no warnings.
set_target_properties(cxx_runtime PROPERTIES CXX_STANDARD 11 CXX_EXTENSIONS ON)
target_compile_options(cxx_runtime PRIVATE -fno-implicit-templates -fno-exceptions -w)
