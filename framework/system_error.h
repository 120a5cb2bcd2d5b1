// The system's own words for an error code, for the messages of both programs.
#pragma once
#include <string>

#include <windows.h>

// The system's sentence for the error, in the system's language, without its
// line break; "Error <n>" when the system has none.
std::wstring SystemReason(DWORD dwError);
