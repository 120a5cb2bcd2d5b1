// Paths as the uninstaller takes them: a drive letter and plain names, the one
// spelling that cannot name anything else. No I/O.
#pragma once
#include <string>
#include <vector>

// A drive letter (upper case) and the names below its root.
struct PathParts
{
    wchar_t drive = 0;
    std::vector<std::wstring> names;
};

// Names compared as the file system compares them: without regard to case.
bool SameName(const std::wstring& a, const std::wstring& b);
// The form in which SameName compares a name, for comparing many at once.
std::wstring NameKey(const std::wstring& name);

// One name of a path. The system drops trailing dots and blanks, reads "." and
// ".." as steps, a colon as a stream, wildcards as patterns and some names as
// devices: a name with any of them is another spelling of some other path, and
// is not plain.
bool IsPlainName(const std::wstring& name);

// "X:\name\name": a drive letter, a colon, a backslash, plain names separated by
// single backslashes, no trailing backslash; with bRootAlone, "X:\" too.
bool Split(const std::wstring& path, PathParts& parts, bool bRootAlone);

// The drive's root and the first nCount names; all of them.
std::wstring Join(const PathParts& parts, size_t nCount);
std::wstring Join(const PathParts& parts);

bool SamePath(const PathParts& a, const PathParts& b);
// path lies below folder, nDepth names deeper at most (0: any depth).
bool IsBelow(const PathParts& path, const PathParts& folder, size_t nDepth = 0);
// The folder holding the path (a root stays itself).
PathParts Parent(PathParts path);
