#include "uninstall/uninstall_script.h"

#include <cctype>

namespace {

const size_t kMaxLine = 1024;

const size_t kMessageCount = sizeof kUninstallMessages / sizeof kUninstallMessages[0];

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool EndsWith(const std::string& s, const char* suffix)
{
    size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string At(int nLine)
{
    return "line " + std::to_string(nLine);
}

}  // namespace

std::string UninstallScript::Message(int nNumber, const std::string& fill) const
{
    // Twenty at most, each number once: a map would only make setup.exe, which
    // reads scripts too, larger.
    std::string text;
    for (const auto& message : messages)
    {
        if (message.first == nNumber)
            text = message.second;
    }
    size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, fill);
    return text;
}

bool ParseUninstallScript(const std::string& bytes, UninstallScript& script, std::string& error)
{
    script = UninstallScript();
    if (bytes.empty())
    {
        error = "it is empty";
        return false;
    }
    size_t start = 0;
    int nLine = 0;
    size_t nMessages = 0;  // A lines so far; once one is seen, only the rest of the block may follow
    while (start < bytes.size())
    {
        ++nLine;
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos)
        {
            error = At(nLine) + " does not end with CR LF";
            return false;
        }
        std::string line = bytes.substr(start, end - start);
        start = end + 2;
        if (line.size() > kMaxLine)
        {
            error = At(nLine) + " is too long";
            return false;
        }
        if (line.find('\0') != std::string::npos)
        {
            error = At(nLine) + " holds a NUL byte";
            return false;
        }
        if (nLine == 1 && line != std::string("J0,2,") + kProductKeyParent + "\\" + kProductName + ",")
        {
            error = At(nLine) + " is not the first line of an installation of " + kProductName;
            return false;
        }

        if (line.size() > 2 && line[0] == 'A' && std::isdigit(static_cast<unsigned char>(line[1])))
        {
            size_t comma = line.find(',');
            if (comma == std::string::npos || line.find_first_not_of("0123456789", 1) != comma || comma > 4)
            {
                error = At(nLine) + " is not a message";
                return false;
            }
            int nNumber = 0;  // one to three digits, checked above
            for (size_t i = 1; i < comma; ++i)
                nNumber = nNumber * 10 + (line[i] - '0');
            if (nMessages == kMessageCount || nNumber != kUninstallMessages[nMessages].nNumber)
            {
                error = At(nLine) + ": the message block is damaged";
                return false;
            }
            std::string text = line.substr(comma + 1);
            if (nNumber == kMsgProductName && text != kProductName)
            {
                error = At(nLine) + " names another product";
                return false;
            }
            script.messages.emplace_back(nNumber, text);
            ++nMessages;
            continue;
        }
        if (nMessages > 0)
        {
            error = At(nLine) + " follows the message block";
            return false;
        }

        ScriptLine record;
        record.nLine = nLine;
        record.kind = line[0];
        if (StartsWith(line, "J0,2,") && EndsWith(line, ",") && line.size() > 6)
            record.path = line.substr(5, line.size() - 6);
        else if ((StartsWith(line, "P0,") || StartsWith(line, "U0,")) && EndsWith(line, ",0") && line.size() > 5)
            record.path = line.substr(3, line.size() - 5);
        else
        {
            error = At(nLine) + " is of no known kind";
            return false;
        }
        script.lines.push_back(record);
    }

    if (nMessages != 0 && nMessages != kMessageCount)
    {
        error = "the message block is incomplete";
        return false;
    }
    script.bComplete = nMessages == kMessageCount;
    if (!script.bComplete)
    {
        for (const UninstallMessageText& m : kUninstallMessages)
            script.messages.emplace_back(m.nNumber, m.pszText);
    }
    return true;
}
