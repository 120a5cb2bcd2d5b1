#include "pages/destination_page.h"

#include <io.h>
#include <shlobj.h>

#include <cctype>

#include "app/globals.h"
#include "app/language.h"
#include "app/product.h"
#include "framework/app.h"
#include "framework/code_page.h"
#include "framework/data_exchange.h"
#include "framework/msgbox.h"
#include "install/folder_security.h"
#include "install/install_run.h"
#include "install/registry.h"
#include "install/uninstall_script.h"

namespace {

// Byte offsets of the characters of the text: a double-byte character is one.
std::vector<size_t> CharStarts(const std::string& text)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
    {
        starts.push_back(i);
        if (IsDBCSLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size())
            ++i;
    }
    return starts;
}

bool IsBackslashAt(const std::string& text, size_t start)
{
    return text[start] == '\\';
}

std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// The folder above the path ("D:\\Program Files" for "D:\\Program Files\\x"),
// empty above a drive; a double-byte character's trail byte is no separator.
std::string ParentFolder(const std::string& path)
{
    size_t slash = std::string::npos;
    for (size_t start : CharStarts(path))
        if (IsBackslashAt(path, start))
            slash = start;
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool PathExists(const std::string& path)
{
    return _access(path.c_str(), 0) == 0;
}

// Creates every missing folder of the path (which ends in a backslash). The
// system's helper lives in dbghelp.dll, which is loaded from System32 only.
void MakeFolderPath(const std::string& path)
{
    char dll[MAX_PATH + 16] = {};
    UINT n = GetSystemDirectoryA(dll, MAX_PATH);
    if (n == 0 || n > MAX_PATH)
        return;
    lstrcatA(dll, "\\dbghelp.dll");
    HMODULE dbghelp = LoadLibraryA(dll);
    if (!dbghelp)
        return;
    using MakeSureFn = BOOL(WINAPI*)(PCSTR);
    auto makeSure =
        reinterpret_cast<MakeSureFn>(reinterpret_cast<void*>(GetProcAddress(dbghelp, "MakeSureDirectoryPathExists")));
    if (makeSure)
        makeSure(path.c_str());
    FreeLibrary(dbghelp);
}

// Takes away the folders made for the install folder again, from the bottom
// up, as far as they are still empty.
void RemoveCreatedFolders(const std::vector<std::wstring>& created)
{
    for (size_t i = created.size(); i > 0 && RemoveDirectoryW(created[i - 1].c_str()); --i)
    {
    }
}

}  // namespace

BOOL (*g_pfnSecureCreatedFolders)(const std::vector<std::wstring>&, SecureFailure*) = SecureCreatedFolders;

bool EndsWithBackslash(const std::string& path)
{
    std::vector<size_t> starts = CharStarts(path);
    return !starts.empty() && starts.back() == path.size() - 1 && IsBackslashAt(path, starts.back());
}

std::string BrowsedFolder(const std::string& path)
{
    if (path.find("Korvalend") != std::string::npos)
        return path;
    return path + (EndsWithBackslash(path) ? "" : "\\") + g_szProductName;
}

bool HasDoubleBackslash(const std::string& path)
{
    std::vector<size_t> starts = CharStarts(path);
    for (size_t k = 1; k < starts.size(); ++k)
    {
        if (starts[k] == starts[k - 1] + 1 && IsBackslashAt(path, starts[k - 1]) && IsBackslashAt(path, starts[k]))
            return true;
    }
    return false;
}

CDestinationPage::CDestinationPage(CWnd* pParentWnd) : CHeaderPage(IDD_DESTINATION_PAGE, pParentWnd)
{
}

void CDestinationPage::DoDataExchange(CDataExchange* pDX)
{
    CHeaderPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TITLE, m_wndTitle);
    DDX_Control(pDX, IDC_SUBTITLE, m_wndSubtitle);
    DDX_Control(pDX, IDC_AUTOLOAD_LIST, m_wndAutoLoadList);
}

BOOL CDestinationPage::OnInitDialog()
{
    CHeaderPage::OnInitDialog();
    m_wndTitle.SetTransparent(true).SetFontSize(12).SetTextColor(RGB(0, 0, 128)).SetFontBold(true);
    m_wndSubtitle.SetTransparent(true);

    SetDlgItemTextW(m_hWnd, IDC_TITLE, TableText(kSlotDestinationTitle).c_str());
    SetDlgItemTextW(m_hWnd, IDC_SUBTITLE, TableText(kSlotDestinationSubtitle).c_str());
    SetDlgItemTextW(m_hWnd, IDC_AUTOLOAD_CAPTION, TableText(kSlotAutoLoadCaption).c_str());
    SetDlgItemTextW(m_hWnd, IDC_FOLDER_CAPTION, TableText(kSlotFolderCaption).c_str());

    // Always drive D:, whatever the system's program folder is.
    std::string folder = std::string("D:\\Program Files\\") + g_szProductName;
    SetFolderText(folder);
    return TRUE;
}

BOOL CDestinationPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_BROWSE && HIWORD(wParam) == BN_CLICKED)
    {
        OnBrowse();
        return TRUE;
    }
    return CHeaderPage::OnCommand(wParam, lParam);
}

void CDestinationPage::OnBrowse()
{
    IMalloc* pMalloc = nullptr;
    if (FAILED(SHGetMalloc(&pMalloc)))
        return;

    char displayName[MAX_PATH + 1] = {};
    BROWSEINFOA bi = {};
    bi.hwndOwner = AfxGetMainHwnd();
    bi.pidlRoot = nullptr;
    bi.pszDisplayName = displayName;
    bi.lpszTitle = "Select foder";
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
    PIDLIST_ABSOLUTE pidl = SHBrowseForFolderA(&bi);
    if (!pidl)
    {
        pMalloc->Release();
        return;
    }

    char path[MAX_PATH + 1] = {};
    if (SHGetPathFromIDListA(pidl, path))
        SetFolderText(BrowsedFolder(path));
    pMalloc->Free(pidl);
    pMalloc->Release();
}

void CDestinationPage::SetFolderText(const std::string& folder)
{
    SetDlgItemTextW(m_hWnd, IDC_FOLDER, WidenLossy(folder, CP_ACP).c_str());
}

void CDestinationPage::FocusFolder()
{
    HWND hEdit = GetDlgItem(IDC_FOLDER);
    ::SetFocus(hEdit);
    ::SendMessageW(hEdit, EM_SETSEL, 0, -1);
    ::SendMessageW(hEdit, EM_SCROLLCARET, 0, 0);
}

LRESULT CDestinationPage::OnWizardNext()
{
    HWND hEdit = GetDlgItem(IDC_FOLDER);
    if (!hEdit)
        return -1;

    // The folder is a path like any other of the program: bytes in the system's
    // ANSI code page.
    int length = ::GetWindowTextLengthW(hEdit);
    std::wstring text(size_t(length) + 1, L'\0');
    text.resize(size_t(::GetWindowTextW(hEdit, &text[0], length + 1)));
    std::string path = Trim(NarrowLossy(text, CP_ACP));
    const std::wstring caption = WidenLossy(g_strCaption, CP_ACP);

    if (path.empty() || path.find(":\\") != 1 || HasDoubleBackslash(path))
    {
        MessageBoxW(m_hWnd, TableText(kSlotInvalidPath).c_str(), caption.c_str(), MB_OK | MB_ICONHAND);
        FocusFolder();
        return -1;
    }
    if (EndsWithBackslash(path))
        path.pop_back();

    if (!PathExists(path))
    {
        // The path and the table's question, each read in its own code page.
        std::wstring question = WidenLossy(path, CP_ACP) + L"\n\n" + TableText(kSlotCreateFolderQuestion);
        if (MessageBoxW(m_hWnd, question.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        {
            FocusFolder();
            return -1;
        }
        // The folders about to be made, highest first: each gets a program
        // folder's rights, not those of the drive's root.
        std::vector<std::wstring> created;
        for (std::string folder = path; !folder.empty() && !PathExists(folder); folder = ParentFolder(folder))
            created.insert(created.begin(), WidenLossy(folder, CP_ACP));
        MakeFolderPath(path + "\\");
        if (!PathExists(path))
        {
            AfxMessageBox(("Could not create folder:\n" + path).c_str(), MB_OK, 0);
            FocusFolder();
            return -1;
        }
        // Files must not go into a folder that others may change: a folder that
        // cannot be given the rights is reported, before anything is written,
        // like a file that cannot be written. Cancel takes the new folders away
        // again, so that choosing the same folder once more cannot skip this.
        SecureFailure failure;
        while (!g_pfnSecureCreatedFolders(created, &failure))
        {
            if (!AskRetry(m_hWnd, failure.path, failure.dwError))
            {
                RemoveCreatedFolders(created);
                FocusFolder();
                return -1;
            }
            // Made again where the last try took one away and could not make it anew.
            MakeFolderPath(path + "\\");
        }
    }

    if (!EndsWithBackslash(path))
        path += '\\';
    g_strInstallDir = path;
    // A script that cannot be opened is no reason to stop, but a link someone
    // put under its name is: the installation would go on without a record,
    // and the link stays until someone removes it. Cancel stays on the page.
    DWORD dwError = 0;
    while (!OpenUninstallScript(g_strInstallDir, &dwError) && dwError == kErrorLinkedFile)
    {
        if (!AskRetry(m_hWnd, WidenLossy(g_strInstallDir + kScriptFileName, CP_ACP), dwError))
        {
            g_strInstallDir.clear();
            FocusFolder();
            return -1;
        }
    }
    WriteLanguageValue(g_nCodePage);
    WriteScriptKeyLine(kProductKeyParent);
    return 0;
}
