// Language selection: which table the text slots and the licence text come from.
#pragma once
#include <string>

// Makes the table for the code page active: 936 Simplified Chinese (licence 142),
// 950 Traditional Chinese (144), anything else English (143). Always true.
bool SelectLanguage(int nCodePage);

// The code page the active table's texts are written in: 936 (GBK), 950 (Big5),
// or 1252 for the English table, which is plain ASCII. Licence texts share it.
unsigned int TableCodePage();

// The slots of the language tables, by what each holds. The numbers are the
// tables' own (app/lang_*.cpp); a slot without a name is empty in every table.
enum TextSlot
{
    kSlotInstall = 1,            // the wizard's caption, before the product's name
    kSlotCancelQuestion = 2,
    kSlotCreatingLinks = 3,      // the install run's status after the last file
    kSlotCopyFile = 4,           // the install run's status, before the file's path
    kSlotBack = 5,
    kSlotNext = 6,
    kSlotCancel = 7,
    kSlotFinish = 8,
    kSlotLinkProgram = 11,       // link names the tables carry; the shortcuts use the product's own
    kSlotLinkHelp = 12,
    kSlotLinkUninstall = 13,
    kSlotBlank = 14,             // a single space
    kSlotSetupFailed = 21,
    kSlotInvalidPath = 22,
    kSlotCreateFolderQuestion = 23,
    kSlotMustAccept = 24,
    kSlotLicencePrompt = 25,
    kSlotAccept = 26,
    kSlotRefuse = 27,
    kSlotWelcome = 28,           // the licence page's title
    kSlotDestinationTitle = 31,
    kSlotDestinationSubtitle = 32,
    kSlotAutoLoadCaption = 33,
    kSlotFolderCaption = 34,
    kSlotProgressTitle = 41,
    kSlotProgressCaption = 42,
    kSlotFileNameCaption = 43,
    kSlotFinishTitle = 51,
    kSlotFinishSubtitle = 52,
    kSlotRegistryFailed = 53,
    kSlotLinkedFile = 55,        // a link under a file's name, which the installer does not write through
};

// Text slot n of the active table, in UTF-16 for the wide Win32 calls.
std::wstring TableText(int nSlot);
