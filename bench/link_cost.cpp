// Times saving a shell link, as the installers do for their shortcuts:
//   link_cost <folder>   saves four links there and prints the mean per link
// Under Wine every save also starts Wine's menu builder and waits for it, a
// cost Windows does not have; the benchmark reports it beside the installers.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    if (FAILED(CoInitialize(nullptr)))
        return 1;
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    double total = 0;
    const int kLinks = 4;
    for (int i = 0; i < kLinks; ++i)
    {
        IShellLinkW* link = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(&link))))
            return 1;
        link->SetPath(L"C:\\windows\\notepad.exe");
        IPersistFile* file = nullptr;
        link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        std::string path = std::string(argv[1]) + "\\link" + std::to_string(i) + ".lnk";
        std::wstring wide(path.begin(), path.end());
        QueryPerformanceCounter(&t0);
        HRESULT hr = file->Save(wide.c_str(), TRUE);
        QueryPerformanceCounter(&t1);
        file->Release();
        link->Release();
        if (FAILED(hr))
            return 1;
        total += double(t1.QuadPart - t0.QuadPart) * 1000.0 / double(freq.QuadPart);
    }
    std::printf("ms=%.1f peak=0 exit=0\n", total / kLinks);
    CoUninitialize();
    return 0;
}
