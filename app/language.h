// Language selection: which table the text slots and the licence text come from.
#pragma once
#include <string>

// Makes the table for the code page active: 936 Simplified Chinese (licence 142),
// 950 Traditional Chinese (144), anything else English (143). Always true.
bool SelectLanguage(int nCodePage);

// The code page the active table's texts are written in: 936 (GBK), 950 (Big5),
// or 1252 for the English table, which is plain ASCII. Licence texts share it.
unsigned int TableCodePage();

// Text slot n of the active table, in UTF-16 for the wide Win32 calls.
std::wstring TableText(int nSlot);
