// The rights an install folder made by the installer gets.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "framework/code_page.h"
#include "install/folder_security.h"
#include "tests/support/folder_rights.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(FolderSecurity, TheDescriptorIsAProgramFolders)
{
    for (bool bAdministratorsOwn : {true, false})
    {
        PSECURITY_DESCRIPTOR sd = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
            ProgramFolderSecurity(bAdministratorsOwn).c_str(), SDDL_REVISION_1, &sd, nullptr));
        // Protected, the owner as asked, and exactly the three entries, each
        // inherited by files and folders below.
        EXPECT_EQ(ProgramDescriptorDiffers(sd, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, bAdministratorsOwn), "")
            << bAdministratorsOwn;
        LocalFree(sd);
    }
}

TEST(FolderSecurity, ACreatedFolderGetsThemAndNothingElseIsTouched)
{
    TempDir temp;
    const std::string fresh = temp.path() + "\\fresh", used = temp.path() + "\\used";
    const std::string plain = temp.path() + "\\plain", file = temp.path() + "\\file";
    for (const std::string& folder : {fresh, used, plain})
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    // A folder someone already put a file in cannot be made anew: its rights are set in place.
    HANDLE h = CreateFileA((used + "\\x.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    CloseHandle(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    const std::string plainRights = SecurityOf(plain);
    ASSERT_NE(ProgramFolderRightsDiffer(plain), "") << "a plain folder has them already: nothing to test";

    EXPECT_TRUE(SecureCreatedFolder(fresh));
    EXPECT_EQ(ProgramFolderRightsDiffer(fresh), "");
    EXPECT_TRUE(SecureCreatedFolder(WidenLossy(used, CP_ACP)));
    // Wine keeps Unix permission bits only; rights set in place map the users'
    // read and execute to everyone's, which reads back as before.
    if (!RunsUnderWine())
    {
        EXPECT_EQ(ProgramFolderRightsDiffer(used), "");
    }
    EXPECT_EQ(GetFileAttributesA((used + "\\x.txt").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // Nothing to secure: a missing folder (not made), a file, a drive root.
    for (const std::string& path : {temp.path() + "\\missing", file, std::string("C:\\"), std::string("C:")})
        EXPECT_FALSE(SecureCreatedFolder(path)) << path;
    EXPECT_EQ(GetFileAttributesA((temp.path() + "\\missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(SecurityOf(plain), plainRights);
}

// The destination page may make several folders at once (D:\Program Files and
// the install folder in it): each gets the rights, so that nobody can rename a
// folder above the product away and put another in its place. A folder that
// was there before keeps its own.
TEST(FolderSecurity, EveryFolderMadeForTheInstallFolderGetsThem)
{
    TempDir temp;
    const std::string before = temp.path() + "\\before";
    ASSERT_TRUE(CreateDirectoryA(before.c_str(), nullptr));
    const std::string beforeRights = SecurityOf(before);
    const std::string top = before + "\\Program Files", mid = top + "\\Vendor", leaf = mid + "\\Product";
    for (const std::string& folder : {top, mid, leaf})
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_NE(ProgramFolderRightsDiffer(top), "") << "a plain folder has them already: nothing to test";

    auto wide = [](const std::string& s) { return WidenLossy(s, CP_ACP); };
    EXPECT_TRUE(SecureCreatedFolders({wide(top), wide(mid), wide(leaf)}));
    for (const std::string& folder : {top, mid, leaf})
        EXPECT_EQ(ProgramFolderRightsDiffer(folder), "") << folder;
    EXPECT_EQ(SecurityOf(before), beforeRights);

    // One of them not empty any more (someone was quick): it and those above it
    // are set in place, those below made anew; all are still there.
    RemoveTree(top);
    for (const std::string& folder : {top, mid, leaf})
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    CloseHandle(CreateFileA((mid + "\\x.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    EXPECT_TRUE(SecureCreatedFolders({wide(top), wide(mid), wide(leaf)}));
    EXPECT_EQ(ProgramFolderRightsDiffer(leaf), "");
    for (const std::string& folder : {top, mid, leaf})
        EXPECT_NE(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES) << folder;
    if (!RunsUnderWine())
    {
        EXPECT_EQ(ProgramFolderRightsDiffer(top), "");
        EXPECT_EQ(ProgramFolderRightsDiffer(mid), "");
    }
}

}  // namespace
