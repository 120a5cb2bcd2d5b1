#include "install/earlier_files.h"

#include <windows.h>

#include <algorithm>

#include "app/product.h"
#include "framework/code_page.h"
#include "framework/long_path.h"
#include "install/uninstall_script.h"
#include "uninstall/paths.h"
#include "uninstall/uninstall_script.h"

namespace {

// The script's bytes as the system's ANSI code page reads them; empty when a
// byte sequence is not a character there, which no path of the installer's has.
std::wstring Wide(const std::string& text)
{
    std::wstring wide;
    WidenStrict(text, CP_ACP, wide);
    return wide;
}

// A folder that exists, spelled as the system keeps it: another spelling of it
// (8.3 names, another case) then compares equal. Unchanged when it does not exist.
PathParts LongForm(const PathParts& folder)
{
    std::wstring path = GetLongPath(Join(folder));
    if (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    PathParts parts;
    return !path.empty() && Split(path, parts, true) ? parts : folder;
}

bool NamesOneOf(const std::wstring& name, const std::vector<std::wstring>& names)
{
    for (const std::wstring& other : names)
    {
        if (SameName(name, other))
            return true;
    }
    return false;
}

// The folder's long form, looked up once for the many lines that name it.
class FolderForms
{
public:
    const PathParts& Of(const PathParts& folder)
    {
        std::wstring path = Join(folder);
        if (path != m_path)
        {
            m_path = path;
            m_long = LongForm(folder);
        }
        return m_long;
    }

private:
    std::wstring m_path;
    PathParts m_long;
};

}  // namespace

std::vector<EarlierFile> FilesToCarry(const std::string& earlier, const std::string& installDir,
                                      const std::vector<std::string>& named, std::string* pError)
{
    std::string error;
    auto refuse = [pError](const std::string& why) {
        if (pError)
            *pError = why;
        return std::vector<EarlierFile>();
    };
    UninstallScript script;
    if (!ParseUninstallScript(earlier, script, error))
        return refuse(error);

    PathParts dir;
    std::wstring dirPath = Wide(installDir);
    if (dirPath.size() > 3 && dirPath.back() == L'\\')
        dirPath.pop_back();
    if (!Split(dirPath, dir, true))
        return refuse("the install folder cannot be told");
    dir = LongForm(dir);
    std::vector<std::wstring> links;
    for (const ProductShortcut& shortcut : kShortcuts)
        links.push_back(Wide(shortcut.pszLink));
    const std::wstring product = Wide(kProductName);

    // The names recorded so far, as SameName compares them: a script may name
    // thousands of files.
    std::vector<std::wstring> seen;
    for (const std::string& name : named)
        seen.push_back(NameKey(Wide(name)));
    FolderForms forms;
    std::vector<EarlierFile> files;
    for (const ScriptLine& line : script.lines)
    {
        auto at = [&line] { return "line " + std::to_string(line.nLine); };
        if (line.kind == 'J')
        {
            if (!IsRecordedRegistryPath(line.path))
                return refuse(at() + " names a registry key or value that this installer does not write");
            continue;
        }
        std::wstring wide = Wide(line.path);
        if (line.kind == 'U')
        {
            // The installer writes a drive root as "C:", without its backslash.
            if (wide.size() == 2 && wide[1] == L':' && dir.names.empty() && wchar_t(wide[0] & ~0x20) == dir.drive)
                continue;
            PathParts folder;
            if (!Split(wide, folder, false))
                return refuse(at() + " names an unsafe path");
            folder = LongForm(folder);
            // The install folder, or the Start-menu group: a folder named for the product.
            if (!SamePath(folder, dir) && !SameName(folder.names.back(), product))
                return refuse(at() + " names a folder that this installer does not make");
            continue;
        }

        PathParts file;
        if (!Split(wide, file, false))
            return refuse(at() + " names an unsafe path");
        const PathParts& folder = forms.Of(Parent(file));
        const std::wstring& name = file.names.back();
        if (!SamePath(folder, dir))
        {
            // One of the product's links, in the group or (the first) on a desktop.
            // They are not carried: this installation makes them anew, and the
            // uninstaller checks where they lie when it removes them.
            bool bGroupLink = !folder.names.empty() && SameName(folder.names.back(), product) &&
                              NamesOneOf(name, links);
            if (!bGroupLink && !SameName(name, links[0]))
                return refuse(at() + " names a file outside the install folder and the product's shortcuts");
            continue;
        }

        WIN32_FILE_ATTRIBUTE_DATA data = {};
        if (!GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
            continue;  // gone: nothing to remove
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            return refuse(at() + " names a folder where a file is expected");
        // Compared by the name the system keeps: an 8.3 name is the same file.
        std::wstring longPath = GetLongPath(wide);
        std::wstring kept = longPath.empty() ? name : longPath.substr(longPath.find_last_of(L'\\') + 1);
        std::wstring key = NameKey(kept);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        files.push_back(EarlierFile{line.path, kept, (ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
    }
    return files;
}
