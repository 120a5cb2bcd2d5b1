// A path as the file system keeps it, for comparing spellings of one path.
#pragma once
#include <string>

// The path with long names in their stored case (8.3 names and another case
// resolved); empty when it does not exist or cannot be read.
std::wstring GetLongPath(const std::wstring& path);
