/*
 * SelectLanguage copies pointers to the chosen table's 100 slots into g_textSlots and records that
 * table's licence resource and code page. TableText widens a slot by that code page. Before any
 * call, every slot is null, so TableText gives empty text.
 */
#include "app/language.h"

#include <windows.h>

#include "app/globals.h"
#include "app/text_table.h"
#include "framework/code_page.h"

namespace {
unsigned int s_nTableCodePage = 1252;
}

bool SelectLanguage(int nCodePage)
{
    const TextTable* table = &g_tableEn;
    int nLicenseResId = 143;
    // This is reset on every call, so a switch back to English does not keep an earlier Chinese
    // code page.
    s_nTableCodePage = 1252;
    if (nCodePage == 936)
    {
        table = &g_tableZhCn;
        nLicenseResId = 142;
        s_nTableCodePage = 936;
    }
    else if (nCodePage == 950)
    {
        table = &g_tableZhTw;
        nLicenseResId = 144;
        s_nTableCodePage = 950;
    }

    for (int n = 0; n < 100; ++n)
        g_textSlots[n] = table->slot[n];
    g_nLicenseResId = nLicenseResId;
    return true;
}

unsigned int TableCodePage()
{
    return s_nTableCodePage;
}

std::wstring TableText(int nSlot)
{
    if (nSlot < 0 || nSlot > 99 || !g_textSlots[nSlot])
        return std::wstring();
    return WidenLossy(g_textSlots[nSlot], s_nTableCodePage);
}
