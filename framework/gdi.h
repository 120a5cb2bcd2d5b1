// CFont, CBrush, CBitmap: GDI objects owned by their holder and deleted with it; CIcon likewise.
#pragma once
#include <utility>

#include <windows.h>

// Holds one GDI object of type H; deletes it on destruction. Movable, not copyable.
template <typename H>
class CGdiObjectT
{
public:
    CGdiObjectT() = default;
    ~CGdiObjectT() { DeleteObject(); }
    CGdiObjectT(const CGdiObjectT&) = delete;
    CGdiObjectT& operator=(const CGdiObjectT&) = delete;
    CGdiObjectT(CGdiObjectT&& other) noexcept : m_hObject(std::exchange(other.m_hObject, nullptr)) {}
    CGdiObjectT& operator=(CGdiObjectT&& other) noexcept
    {
        if (this != &other)
        {
            DeleteObject();
            m_hObject = std::exchange(other.m_hObject, nullptr);
        }
        return *this;
    }

    H GetSafeHandle() const { return m_hObject; }
    operator H() const { return m_hObject; }

    // Takes ownership of the handle, deleting the one held before. FALSE for a null handle.
    BOOL Attach(H hObject)
    {
        DeleteObject();
        m_hObject = hObject;
        return hObject != nullptr;
    }
    H Detach() { return std::exchange(m_hObject, nullptr); }
    BOOL DeleteObject()
    {
        if (!m_hObject)
            return FALSE;
        return ::DeleteObject(std::exchange(m_hObject, nullptr));
    }

protected:
    H m_hObject = nullptr;
};

class CFont : public CGdiObjectT<HFONT>
{
public:
    BOOL CreateFontIndirect(const LOGFONTA* pLogFont) { return Attach(::CreateFontIndirectA(pLogFont)); }
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, const char* pszFacename)
    {
        return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                    cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily,
                                    pszFacename));
    }
    // A font of nPointSize tenths of a point, measured on hDC, or on the screen when null.
    // Face names longer than a LOGFONT holds are cut.
    BOOL CreatePointFont(int nPointSize, const char* pszFaceName, HDC hDC = nullptr);
    // The same from a description whose lfHeight is in tenths of a point.
    BOOL CreatePointFontIndirect(const LOGFONTA* pLogFont, HDC hDC = nullptr);
    BOOL GetLogFont(LOGFONTA* pLogFont) const
    {
        return m_hObject && ::GetObjectA(m_hObject, sizeof(LOGFONTA), pLogFont) == sizeof(LOGFONTA);
    }
};

class CBrush : public CGdiObjectT<HBRUSH>
{
public:
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
};

class CBitmap : public CGdiObjectT<HBITMAP>
{
public:
    BOOL CreateCompatibleBitmap(HDC hDC, int nWidth, int nHeight)
    {
        return Attach(::CreateCompatibleBitmap(hDC, nWidth, nHeight));
    }
};

// An icon loaded at a given size (not shared), destroyed with its holder.
class CIcon
{
public:
    CIcon() = default;
    ~CIcon() { Destroy(); }
    CIcon(const CIcon&) = delete;
    CIcon& operator=(const CIcon&) = delete;
    CIcon(CIcon&& other) noexcept : m_hIcon(std::exchange(other.m_hIcon, nullptr)) {}
    CIcon& operator=(CIcon&& other) noexcept
    {
        if (this != &other)
        {
            Destroy();
            m_hIcon = std::exchange(other.m_hIcon, nullptr);
        }
        return *this;
    }

    HICON GetSafeHandle() const { return m_hIcon; }
    operator HICON() const { return m_hIcon; }
    // The icon resource's image that fits cx x cy best, at that size; FALSE when there is none.
    BOOL Load(HINSTANCE hInstance, UINT nID, int cx, int cy)
    {
        Destroy();
        m_hIcon = static_cast<HICON>(::LoadImageW(hInstance, MAKEINTRESOURCEW(nID), IMAGE_ICON, cx, cy, 0));
        return m_hIcon != nullptr;
    }
    void Destroy()
    {
        if (m_hIcon)
            ::DestroyIcon(m_hIcon);
        m_hIcon = nullptr;
    }

private:
    HICON m_hIcon = nullptr;
};

// Copies a face name into a LOGFONT's lfFaceName, cutting it to fit (and never in
// the middle of a double-byte character); the result is always terminated.
void CopyFaceName(LOGFONTA& lf, const char* pszFaceName);
