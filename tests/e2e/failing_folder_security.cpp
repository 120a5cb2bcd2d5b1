// Linked into a test build of setup.exe (setup_insecure.exe): the folders the
// destination page makes cannot be given a program folder's rights the first
// two times it tries, as when the system refuses; the third time they can.
#include "pages/destination_page.h"

namespace {

int s_nTries = 0;

BOOL FailTwice(const std::vector<std::wstring>& created, SecureFailure* pFailure)
{
    if (++s_nTries > 2)
        return SecureCreatedFolders(created, pFailure);
    if (pFailure)
        *pFailure = SecureFailure{created.empty() ? std::wstring() : created.back(), ERROR_ACCESS_DENIED};
    return FALSE;
}

[[maybe_unused]] const bool s_bInstalled = (g_pfnSecureCreatedFolders = FailTwice, true);

}  // namespace
