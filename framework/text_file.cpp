/*
 * Buffers text in memory and writes it to a Win32 file handle in pieces of about kBufferSize
 * bytes. m_nWritten counts the bytes already in the file and m_buffer holds the bytes not yet
 * written, so their sum is the logical position. Bytes a failed write leaves behind stay in
 * m_buffer, and m_dwError records why. Open or Attach sets this state up, and Close, also run by
 * the destructor, flushes before releasing the handle.
 */
#include "framework/text_file.h"

#include <cstring>

namespace {
// Lines stay in memory until this much is collected, as with the C runtime's streams.
constexpr size_t kBufferSize = 4096;
}

CStdioFile::~CStdioFile()
{
    Close();
}

// Any file already held is closed (and flushed) first. Access is either read or write, never both,
// and share mode 0 locks the file against every other opener.
BOOL CStdioFile::Open(const char* pszFileName, UINT nOpenFlags)
{
    Close();
    DWORD access = (nOpenFlags & modeWrite) ? GENERIC_WRITE : GENERIC_READ;
    DWORD disposition = (nOpenFlags & modeCreate) ? CREATE_ALWAYS : OPEN_EXISTING;
    HANDLE hFile = CreateFileA(pszFileName, access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    Attach(hFile, nOpenFlags);
    return TRUE;
}

void CStdioFile::Attach(HANDLE hFile, UINT nOpenFlags)
{
    Close();
    m_hFile = hFile;
    m_bText = (nOpenFlags & typeText) != 0;
    m_dwError = 0;
    LARGE_INTEGER at = {};
    // Asking to move by zero from FILE_CURRENT reads the handle's current offset, so text written
    // from here on lands after what the caller already wrote; 0 is assumed when the handle cannot
    // report its offset.
    m_nWritten = SetFilePointerEx(hFile, at, &at, FILE_CURRENT) ? ULONGLONG(at.QuadPart) : 0;
    m_buffer.clear();
    m_buffer.reserve(kBufferSize);
}

BOOL CStdioFile::WriteString(const char* pszText)
{
    if (!IsOpen() || !pszText)
        return FALSE;
    const char* p = pszText;
    while (*p)
    {
        // In text mode the text is split at each LF and CR LF is put in its place: "a\nb" becomes
        // "a", "\r\n", "b". A trailing LF leaves p on the terminator, which ends the loop.
        const char* lf = m_bText ? std::strchr(p, '\n') : nullptr;
        size_t n = lf ? size_t(lf - p) : std::strlen(p);
        Put(p, n);
        if (!lf)
            break;
        Put("\r\n", 2);
        p = lf + 1;
    }
    // The result reflects the last Flush, which Put runs only when the buffer would overflow.
    return m_dwError == 0;
}

void CStdioFile::Put(const char* data, size_t size)
{
    // A failed write keeps its bytes buffered: a line is never dropped.
    if (m_buffer.size() + size > kBufferSize)
        Flush();
    // The bytes are appended even when the flush failed or when the piece alone exceeds
    // kBufferSize, so the buffer can grow past that size.
    m_buffer.insert(m_buffer.end(), data, data + size);
}

BOOL CStdioFile::Flush()
{
    if (!IsOpen())
        return FALSE;
    size_t done = 0;
    m_dwError = 0;
    while (done < m_buffer.size())
    {
        DWORD written = 0;
        if (!WriteFile(m_hFile, m_buffer.data() + done, DWORD(m_buffer.size() - done), &written, nullptr))
        {
            m_dwError = ::GetLastError();
            break;
        }
        // A call that succeeds yet writes nothing would otherwise loop forever, so it is treated
        // as a full disk.
        if (written == 0)
        {
            m_dwError = ERROR_DISK_FULL;
            break;
        }
        done += written;
    }
    m_nWritten += done;
    // Only the bytes the disk took are removed from the front; if 3000 of 4096 were written, 1096
    // bytes stay for the next try.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(done));
    return m_dwError == 0;
}

BOOL CStdioFile::SetLength(ULONGLONG nLength)
{
    if (!IsOpen() || nLength > GetPosition())
        return FALSE;
    // A cut that falls inside the buffered bytes needs no file call. With 100 bytes written and 50
    // buffered, nLength 120 keeps 20 bytes of the buffer.
    if (nLength >= m_nWritten)
    {
        m_buffer.resize(size_t(nLength - m_nWritten));
        return TRUE;
    }
    // A cut into bytes already in the file discards the whole buffer and moves the file's end with
    // SetEndOfFile.
    m_buffer.clear();
    LARGE_INTEGER at = {};
    at.QuadPart = LONGLONG(nLength);
    if (!SetFilePointerEx(m_hFile, at, nullptr, FILE_BEGIN) || !SetEndOfFile(m_hFile))
    {
        // Where the file ends now, whatever happened.
        at.QuadPart = 0;
        m_nWritten = SetFilePointerEx(m_hFile, at, &at, FILE_END) ? ULONGLONG(at.QuadPart) : m_nWritten;
        return FALSE;
    }
    m_nWritten = nLength;
    return TRUE;
}

void CStdioFile::Close()
{
    if (!IsOpen())
        return;
    Flush();
    CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}
