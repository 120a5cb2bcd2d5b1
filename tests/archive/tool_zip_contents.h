// What tests/archive/make_tool_zips.py puts into its zips, and the reader's
// texts for them: shared by the reader tests and the installations of them.
#pragma once
#include <cstdio>
#include <string>

namespace tool_zips {

inline const char kEntryText[] = "Could not get file at the specified position from the archive !";
inline const char kUnzipText[] = "Could not unzip file at the specified position from the archive !";
inline const char kNameText[] = "Could not convert file name at the specified position to code page 936 !";
inline const char kShuoMing[] = "\xCB\xB5\xC3\xF7.txt";  // 说明.txt in code page 936, flagged UTF-8 in the zips

inline std::string Readme()
{
    std::string s;
    char line[64];
    for (int i = 0; i < 120; ++i)
    {
        snprintf(line, sizeof line, "Ostrevan readme line %d.\r\n", i);
        s += line;
    }
    return s;
}

inline std::string App()
{
    std::string s;
    for (int k = 0; k < 12; ++k)
        for (int b = 0; b < 256; ++b)
            s += char(b);
    return s;
}

}  // namespace tool_zips
