// CStdioFile: a buffered text file writer (create or truncate, write only, LF stored as CR LF).
#pragma once
#include <string>
#include <vector>

#include <windows.h>

class CStdioFile
{
public:
    enum OpenFlags : UINT
    {
        modeWrite = 0x0001,
        modeCreate = 0x1000,
        typeText = 0x4000,
    };

    CStdioFile() = default;
    // Closes the file, writing out what is still buffered.
    ~CStdioFile();
    CStdioFile(const CStdioFile&) = delete;
    CStdioFile& operator=(const CStdioFile&) = delete;

    // Opens without sharing: while open, every other attempt to open the file fails.
    // modeCreate makes a new file or truncates an existing one.
    BOOL Open(const char* pszFileName, UINT nOpenFlags);
    // Takes over a file its caller has opened for writing (with rights of its
    // own, say), as Open with these flags would have: the object closes it.
    // Writing goes on from the handle's position.
    void Attach(HANDLE hFile, UINT nOpenFlags);
    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }

    // Appends the text; in text mode each line feed is stored as CR LF.
    // FALSE while the buffered lines cannot be written to the disk; they are
    // kept, so that a later Flush (once there is room) loses none of them.
    BOOL WriteString(const char* pszText);
    BOOL WriteString(const std::string& text) { return WriteString(text.c_str()); }

    // Writes out what is buffered. FALSE when the disk took only part of it:
    // the rest stays buffered for the next try, and GetError() says why.
    BOOL Flush();
    // The system's error code of the last failed write, 0 after a good Flush.
    DWORD GetError() const { return m_dwError; }

    // The length the file has with what is still buffered: where the next text goes.
    ULONGLONG GetPosition() const { return m_nWritten + m_buffer.size(); }
    // Cuts the file back to nLength bytes (no longer than GetPosition()),
    // buffered text included, to take back what was written last.
    BOOL SetLength(ULONGLONG nLength);
    void Close();

private:
    void Put(const char* data, size_t size);

    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    bool m_bText = false;
    DWORD m_dwError = 0;
    ULONGLONG m_nWritten = 0;  // bytes in the file, before the buffer
    std::vector<char> m_buffer;
};
