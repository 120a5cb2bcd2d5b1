// The uninstaller's machine as the system is: folders held against renaming,
// files removed through the handle they were checked on, the rights of others
// read from a folder's access list, a link told from the folder it leads to.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "framework/code_page.h"
#include "tests/support/folder_link.h"
#include "tests/support/temp_dir.h"
#include "uninstall/machine.h"

namespace {

// Converts a narrow test path to the wide form the machine takes. It goes through the ANSI code
// page, the same one the A calls in these tests use, so both forms name the same file.
std::wstring Wide(const std::string& text)
{
    return WidenLossy(text, CP_ACP);
}

// Creates or truncates the file at path with the given attributes and writes one byte to it.
// ASSERT_NE inside a void helper returns only from the helper, so the calling test goes on after a
// failure, and a later Exists check reports it.
void WriteFile(const std::string& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    ::WriteFile(h, "x", 1, &written, nullptr);
    CloseHandle(h);
}

// True for any existing file or folder. A missing file and a missing parent folder both give
// INVALID_FILE_ATTRIBUTES, so this cannot tell them apart.
bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class SystemMachineTest : public ::testing::Test
{
protected:
    // Each test starts from a fresh temporary root that holds one empty Product folder, which is
    // the folder the machine is pointed at.
    void SetUp() override
    {
        root = m_temp.path();
        folder = root + "\\Product";
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    }

    TempDir m_temp;
    CSystemMachine machine;
    std::string root, folder;
};

TEST_F(SystemMachineTest, WhatTheRemovalNeedsIsThere)
{
    // The tests' Wine user is an administrator, and Wine has the Vista calls.
    EXPECT_TRUE(machine.IsAdministrator());
    EXPECT_TRUE(machine.CanRemoveThroughHandles());
}

TEST_F(SystemMachineTest, AHeldFolderCannotBeRenamedOrRemovedButItsFilesCanBeWritten)
{
    HANDLE hHeld = nullptr;
    // Holds with false as the second argument. The removal test passes true instead, and later
    // removes the folder through that handle.
    ASSERT_EQ(machine.HoldFolder(Wide(folder), false, hHeld), DWORD(ERROR_SUCCESS));
    // While the hold lasts, a rename fails with ERROR_SHARING_VIOLATION, so the folder cannot be
    // moved away under the uninstaller.
    EXPECT_FALSE(MoveFileA(folder.c_str(), (root + "\\Moved").c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(RemoveDirectoryA(folder.c_str()));
    // A file can still be created inside the held folder, so the hold blocks changes to the folder
    // itself but not to its contents.
    WriteFile(folder + "\\new.txt");
    EXPECT_TRUE(Exists(folder + "\\new.txt"));
    FileIdentity held, looked;
    ASSERT_EQ(machine.IdentifyHandle(hHeld, held), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(machine.Identify(Wide(folder), looked), DWORD(ERROR_SUCCESS));
    // The identity read from the handle matches the one looked up by path, and it shows a plain
    // folder: IsFolder true, IsLink false.
    EXPECT_TRUE(held.SameAs(looked));
    EXPECT_TRUE(held.IsFolder());
    EXPECT_FALSE(held.IsLink());
    machine.Close(hHeld);
    // The rename succeeds once the handle is closed, so Close is what ends the hold.
    EXPECT_TRUE(MoveFileA(folder.c_str(), (root + "\\Moved").c_str())) << "let go";
    // Another folder of the same name is another folder.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    FileIdentity other;
    ASSERT_EQ(machine.Identify(Wide(folder), other), DWORD(ERROR_SUCCESS));
    // The path is the same but the folder is new, so SameAs must compare the objects themselves
    // and not their names.
    EXPECT_FALSE(other.SameAs(looked));
}

TEST_F(SystemMachineTest, RemovedThroughTheHandleReadOnlyOrNotAndAFolderOnlyWhenEmpty)
{
    const std::string file = folder + "\\a.dll", readOnly = folder + "\\b.ini";
    WriteFile(file);
    WriteFile(readOnly, FILE_ATTRIBUTE_READONLY);
    HANDLE hFolder = nullptr;
    ASSERT_EQ(machine.HoldFolder(Wide(folder), true, hFolder), DWORD(ERROR_SUCCESS));
    // The folder still holds two files, so removing it through its handle fails with
    // ERROR_DIR_NOT_EMPTY. The handle stays usable for the removal at the end of the test.
    EXPECT_EQ(machine.RemoveThrough(hFolder), DWORD(ERROR_DIR_NOT_EMPTY));
    // The read-only file goes through the same steps as the plain one, so the caller never clears
    // the attribute itself.
    for (const std::string& path : {file, readOnly})
    {
        HANDLE h = nullptr;
        ASSERT_EQ(machine.OpenToRemove(Wide(path), h), DWORD(ERROR_SUCCESS)) << path;
        FileIdentity identity, looked;
        ASSERT_EQ(machine.IdentifyHandle(h, identity), DWORD(ERROR_SUCCESS));
        ASSERT_EQ(machine.Identify(Wide(path), looked), DWORD(ERROR_SUCCESS));
        EXPECT_TRUE(identity.SameAs(looked));
        EXPECT_FALSE(identity.IsFolder());
        EXPECT_EQ(machine.RemoveThrough(h), DWORD(ERROR_SUCCESS)) << path;
        machine.Close(h);
        // Whether the file is gone is checked only after Close.
        EXPECT_FALSE(Exists(path)) << path;
    }
    HANDLE h = nullptr;
    // A removed file reports ERROR_FILE_NOT_FOUND. A path whose parent folder is missing reports
    // ERROR_PATH_NOT_FOUND instead.
    EXPECT_EQ(machine.OpenToRemove(Wide(file), h), DWORD(ERROR_FILE_NOT_FOUND));
    FileIdentity none;
    EXPECT_EQ(machine.Identify(Wide(folder + "\\nothing\\x"), none), DWORD(ERROR_PATH_NOT_FOUND));
    // With both files gone, the same folder handle taken earlier now removes the folder.
    EXPECT_EQ(machine.RemoveThrough(hFolder), DWORD(ERROR_SUCCESS));
    machine.Close(hFolder);
    EXPECT_FALSE(Exists(folder));
}

TEST_F(SystemMachineTest, AFileHeldWithoutSharingItsRemovalIsInUse)
{
    const std::string file = folder + "\\a.dll";
    WriteFile(file);
    // This handle shares only reading. That is enough to make OpenToRemove fail with a sharing
    // violation, while Identify still succeeds.
    HANDLE hOther = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hOther, INVALID_HANDLE_VALUE);
    HANDLE h = nullptr;
    EXPECT_EQ(machine.OpenToRemove(Wide(file), h), DWORD(ERROR_SHARING_VIOLATION));
    // Looking is no use of it: the plan still tells which file it is.
    FileIdentity identity;
    EXPECT_EQ(machine.Identify(Wide(file), identity), DWORD(ERROR_SUCCESS));
    CloseHandle(hOther);
}

// What Windows keeps as an access list, Wine keeps as Unix permission bits: a
// folder everyone may change reads back so there too.
TEST_F(SystemMachineTest, TheRightsOfOthersComeFromTheAccessList)
{
    // For each case, the folder's access list is replaced with the one described in SDDL, and
    // RightsOfOthers is then read through a held handle.
    const struct
    {
        const wchar_t* sddl;
        bool bOthersWrite;
    } cases[] = {
        {L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", false},
        {L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FA;;;WD)", true},
    };
    for (const auto& c : cases)
    {
        PSECURITY_DESCRIPTOR sd = nullptr;
        // The parsed descriptor is freed with LocalFree. The DACL taken from it points into the
        // same memory, so it must be applied before that free.
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl, SDDL_REVISION_1, &sd, nullptr));
        BOOL bPresent = FALSE, bDefaulted = FALSE;
        PACL dacl = nullptr;
        GetSecurityDescriptorDacl(sd, &bPresent, &dacl, &bDefaulted);
        // PROTECTED_DACL_SECURITY_INFORMATION stops entries from being inherited from the root, so
        // only the listed entries apply.
        ASSERT_EQ(SetNamedSecurityInfoA(const_cast<char*>(folder.c_str()), SE_FILE_OBJECT,
                                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, dacl, nullptr),
                  DWORD(ERROR_SUCCESS));
        LocalFree(sd);
        HANDLE h = nullptr;
        ASSERT_EQ(machine.HoldFolder(Wide(folder), false, h), DWORD(ERROR_SUCCESS));
        DWORD dwRights = 0;
        EXPECT_EQ(machine.RightsOfOthers(h, dwRights), DWORD(ERROR_SUCCESS));
        machine.Close(h);
        // These are the four rights that let others add or delete entries in the folder. The two
        // checks below pass only when all four or none of them are granted, so a partial set
        // fails.
        const DWORD dwWrite = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE;
        EXPECT_EQ((dwRights & dwWrite) == dwWrite, c.bOthersWrite) << std::hex << dwRights;
        EXPECT_EQ((dwRights & dwWrite) == 0, !c.bOthersWrite) << std::hex << dwRights;
    }
}

TEST_F(SystemMachineTest, ALinkToAnotherFolderShowsAsALinkHeldOrLookedAt)
{
    const std::string target = root + "\\Elsewhere", link = root + "\\Link";
    ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
    // Where no folder link can be made, the test is skipped rather than failed.
    if (!MakeFolderLink(link, target))
        GTEST_SKIP() << "this system makes no links to folders";
    FileIdentity looked, held, elsewhere;
    ASSERT_EQ(machine.Identify(Wide(link), looked), DWORD(ERROR_SUCCESS));
    EXPECT_TRUE(looked.IsLink());
    HANDLE h = nullptr;
    // The identity taken from the held handle still reports a link, so HoldFolder opens the link
    // itself and not the folder it leads to.
    ASSERT_EQ(machine.HoldFolder(Wide(link), false, h), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(machine.IdentifyHandle(h, held), DWORD(ERROR_SUCCESS));
    machine.Close(h);
    EXPECT_TRUE(held.IsLink());
    ASSERT_EQ(machine.Identify(Wide(target), elsewhere), DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(elsewhere.IsLink());
    // Removing the link leaves the target folder where it was.
    EXPECT_TRUE(RemoveFolderLink(link));
    EXPECT_TRUE(Exists(target));
    EXPECT_FALSE(Exists(link));
}

}  // namespace
