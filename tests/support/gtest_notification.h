// GoogleTest's Notification for a compiler without std::mutex: the Win32-threads
// MinGW flavour that builds the shipped programs (and so the tests) has none.
// Included before every test source; GoogleTest then uses this one. It does
// not include <windows.h>, so that a test's own macros still decide that.
#pragma once
#ifdef __cplusplus
#include <atomic>

extern "C" __declspec(dllimport) void __stdcall Sleep(unsigned long dwMilliseconds);

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

// Lets a controller thread hold back threads it started until it notifies them.
class Notification
{
public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { m_bNotified.store(true); }
    void WaitForNotification()
    {
        while (!m_bNotified.load())
            Sleep(1);
    }

private:
    std::atomic<bool> m_bNotified{false};
};

}  // namespace internal
}  // namespace testing
#endif
