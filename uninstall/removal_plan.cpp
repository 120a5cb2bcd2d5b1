/*
 * Checks each line of the uninstall script against what this product's installer makes and
 * collects the accepted lines into a RemovalPlan. J lines must match one of a fixed list of
 * registry keys and values. U lines must be the install folder or the Start-menu group. Every
 * other line is a file, which must lie below the install folder or be one of the product's
 * shortcuts in the group or on a desktop. Paths are put into their long form on the machine before
 * they are compared, so 8.3 names and case do not matter. The first line that fails stops the
 * check with its line number.
 */
#include "uninstall/removal_plan.h"

#include "app/product.h"
#include "framework/code_page.h"
#include "uninstall/paths.h"

namespace {

// The script's bytes as the system's ANSI code page reads them; empty when a
// byte sequence is not a character there, which no path of the installer's has.
std::wstring Wide(const std::string& text)
{
    std::wstring wide;
    WidenStrict(text, CP_ACP, wide);
    return wide;
}

// The path with the part that exists spelled as the system keeps it: long names
// instead of 8.3 ones, the names' own case. Two spellings of one folder then compare equal.
PathParts LongForm(const PathParts& parts, CMachine& machine)
{
    // k counts down from the whole path to the bare drive, and the first head the machine can
    // resolve is kept. Example: for C:\PROGRA~1\App\new.txt, where new.txt does not exist yet, k=3
    // fails and k=2 gives C:\Program Files\App, then new.txt is put back after it.
    for (size_t k = parts.names.size() + 1; k-- > 0;)
    {
        std::wstring head = machine.GetLongPath(Join(parts, k));
        if (head.empty())
            continue;
        // Only a root such as "C:\" (three characters) keeps its backslash, so the result splits
        // like installDir does.
        if (head.size() > 3 && head.back() == L'\\')
            head.pop_back();
        PathParts result;
        // If the system's spelling cannot be split, the path is kept as the script gave it.
        if (!Split(head, result, true))
            return parts;
        result.names.insert(result.names.end(), parts.names.begin() + k, parts.names.end());
        return result;
    }
    return parts;
}

// A folder between base and the file that is a junction or a link leads
// somewhere else: what lies behind it is not inside base.
bool LeadsElsewhere(const PathParts& path, const PathParts& base, CMachine& machine)
{
    // Only the folders strictly between base and the file are checked. Example: base C:\A (one
    // name) and path C:\A\B\C\f.txt (four names) check k=2 (C:\A\B) and k=3 (C:\A\B\C). A folder
    // whose attributes cannot be read counts as no link.
    for (size_t k = base.names.size() + 1; k < path.names.size(); ++k)
    {
        DWORD attributes = machine.GetAttributes(Join(path, k));
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return true;
    }
    return false;
}

bool IsFolder(const PathParts& path, CMachine& machine)
{
    // A path that does not exist is not a folder, so a file line for a file already gone still
    // passes.
    DWORD attributes = machine.GetAttributes(Join(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Registry names compare without regard to the case of ASCII letters.
bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Bytes match when they are equal, or when both are ASCII letters that differ only in bit
        // 0x20. 'K' (0x4B) matches 'k' (0x6B). '@' (0x40) and '`' (0x60) also differ only in that
        // bit, but they fail the a–z range test.
        if (x != y && !(x < 0x80 && y < 0x80 && (x | 0x20) == (y | 0x20) && (x | 0x20) >= 'a' && (x | 0x20) <= 'z'))
            return false;
    }
    return true;
}

std::string Refused(int nLine, const std::string& what, const std::string& path)
{
    return "line " + std::to_string(nLine) + " names " + what + ": " + path;
}

}  // namespace

std::string UninstallEntryKey()
{
    return std::string(kUninstallKeyPrefix) + "\\" + kProductName;
}

std::wstring GroupFolder(const Places& places)
{
    return places.programs + L"\\" + Wide(kProductName);
}

bool PlanRemoval(const UninstallScript& script, const Places& places, CMachine& machine, RemovalPlan& plan,
                 std::string& error)
{
    // Reset, so that no entries from an earlier call remain.
    plan = RemovalPlan();
    PathParts dir, group;
    if (!Split(places.installDir, dir, true) || !Split(GroupFolder(places), group, false))
    {
        error = "the uninstaller's own folder cannot be told";
        return false;
    }
    // Both bases are put into long form, as each script line is below, so SamePath compares like
    // with like.
    dir = LongForm(dir, machine);
    group = LongForm(group, machine);
    const bool bRoot = dir.names.empty();
    std::vector<PathParts> desktops;
    for (const std::wstring& desktop : places.desktops)
    {
        PathParts parts;
        // A desktop that cannot be split is dropped, so a link the script places there is refused.
        if (Split(desktop, parts, false))
            desktops.push_back(LongForm(parts, machine));
    }

    const std::string entry = UninstallEntryKey();
    for (const ScriptLine& line : script.lines)
    {
        if (line.kind == 'J')
        {
            // Exactly the keys and values the installer writes, nothing below or beside them.
            const RegistryName keys[] = {{std::string(kProductKeyParent) + "\\" + kProductName, ""}, {entry, ""}};
            const RegistryName values[] = {
                {entry, kDisplayNameValue}, {entry, kUninstallStringValue}, {kLanguageKey, kLanguageValue}};
            bool bKnown = false;
            // One line can match several entries, and each match is added. bEntryRecorded compares
            // the list's own string, so that check is exact.
            for (const RegistryName& key : keys)
            {
                if (SameText(line.path, key.key))
                {
                    plan.keys.push_back(key);
                    plan.bEntryRecorded = plan.bEntryRecorded || key.key == entry;
                    bKnown = true;
                }
            }
            for (const RegistryName& value : values)
            {
                if (SameText(line.path, value.key + "\\" + value.value))
                {
                    plan.values.push_back(value);
                    bKnown = true;
                }
            }
            if (!bKnown)
            {
                error = Refused(line.nLine, "a registry key or value that this installation did not make", line.path);
                return false;
            }
            continue;
        }

        std::wstring wide = Wide(line.path);
        Target target{line.path, wide};
        if (line.kind == 'U')
        {
            // The installer writes a drive root as "C:", without its backslash.
            if (wide.size() == 2 && wide[1] == L':' && bRoot && wchar_t(wide[0] & ~0x20) == dir.drive)
            {
                plan.bInstallFolderRecorded = true;
                continue;
            }
            PathParts folder;
            if (!Split(wide, folder, false))
            {
                error = Refused(line.nLine, "an unsafe path", line.path);
                return false;
            }
            folder = LongForm(folder, machine);
            // The folder must be exactly the install folder or the group; a folder below either of
            // them is refused.
            if (SamePath(folder, dir))
                plan.bInstallFolderRecorded = true;
            else if (SamePath(folder, group))
                plan.bGroupRecorded = true;
            else
            {
                error = Refused(line.nLine, "a folder that this installation did not make", line.path);
                return false;
            }
            plan.folders.push_back(target);
            continue;
        }

        PathParts file;
        if (!Split(wide, file, false))
        {
            error = Refused(line.nLine, "an unsafe path", line.path);
            return false;
        }
        file = LongForm(file, machine);
        const std::wstring name = file.names.back();
        bool bGroupLink = false, bDesktopLink = false;
        // A group link needs both conditions: its parent is exactly the group, and its name is one
        // of kShortcuts' links.
        if (SamePath(Parent(file), group))
        {
            for (const ProductShortcut& shortcut : kShortcuts)
                bGroupLink = bGroupLink || SameName(name, Wide(shortcut.pszLink));
        }
        // A desktop link needs the desktop shortcut's name, and its parent must be any one of the
        // machine's desktops.
        if (!bGroupLink && SameName(name, Wide(kDesktopShortcut.pszLink)))
        {
            for (const PathParts& desktop : desktops)
                bDesktopLink = bDesktopLink || SamePath(Parent(file), desktop);
        }
        // A drive root holds the whole drive: there, only the files right in it.
        bool bInstalled = !bGroupLink && !bDesktopLink && IsBelow(file, dir, bRoot ? 1 : 0);
        if (!bGroupLink && !bDesktopLink && !bInstalled)
        {
            error = Refused(line.nLine, "a file outside the install folder and the product's shortcuts", line.path);
            return false;
        }
        // Only installed files are checked for links; a shortcut's folder is matched by its exact
        // path instead.
        if (bInstalled && LeadsElsewhere(file, dir, machine))
        {
            error = Refused(line.nLine, "a path through a link to another folder", line.path);
            return false;
        }
        // A line naming an existing folder is refused, because the removal would treat it as a
        // file.
        if (IsFolder(file, machine))
        {
            error = Refused(line.nLine, "a folder where a file is expected", line.path);
            return false;
        }
        plan.bDesktopRecorded = plan.bDesktopRecorded || bDesktopLink;
        plan.files.push_back(target);
    }

    // The script's own path comes from the install folder, not from any line, so it is always in
    // the plan.
    plan.script = Target{NarrowLossy(ScriptPath(places.installDir), CP_ACP), ScriptPath(places.installDir)};
    // A root is never added, which keeps the rule that folders holds no drive root.
    if (!script.bComplete && !plan.bInstallFolderRecorded && !bRoot)
        plan.folders.push_back(Target{NarrowLossy(places.installDir, CP_ACP), places.installDir});
    return true;
}
