/*
 * Keeps settings as named values in the sections of an INI text file and, on top of that, a store
 * object that remembers the export folder. A tIniFile parses its file once, on construction, and
 * answers reads from memory; each write changes memory and then replaces the file with the full
 * text. The store object tries to create its folder, opens reg.ini in it and shows failures as
 * messages. If the folder cannot be had, there is no INI file, and the methods check for that. A
 * global pointer, null until set, gives access to the store in use.
 */
#include "core/regaccess.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/atomicfile.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "core/dialoghelpers.h"
#include "core/osfiles.h"
#include "core/sysinfo.h"

namespace {

// Not owned: nothing here deletes it, so whoever sets it must keep the object alive while it is in
// use.
tOSregAccess* g_store = nullptr;

// Folds A to Z only and ignores the locale, so non-ASCII letters in names must match exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A line break inside a value would end the value and start a new line that
// reads back as a value of its own.
std::string OneLine(std::string_view value)
{
    // Each break character becomes one blank, so a CR LF pair turns into two.
    std::string out(value);
    for (char& c : out)
        if (c == '\n' || c == '\r')
            c = ' ';
    return out;
}

std::string ErrorText(const char* what, const std::string& path, int error)
{
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

}  // namespace

tIniFile::tIniFile(std::string fileName) : m_fileName(std::move(fileName))
{
    // A file that cannot be opened leaves the object with no sections, and reads then give the
    // caller's defaults. Binary mode keeps CR characters, which ParseText strips itself.
    std::ifstream in(m_fileName, std::ios::binary);
    if (!in)
        return;
    std::ostringstream text;
    text << in.rdbuf();
    ParseText(text.str());
}

void tIniFile::ParseText(std::string_view text)
{
    m_sections.clear();
    tSection* current = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line feed: end is then npos, the line is the whole rest, and
        // the empty view ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string_view trimmed = TrimBlanks(line);
        if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
            continue;
        if (trimmed.front() == '[') {
            // The last bracket closes the name, so "[a]b]" is section "a]b". A header without one
            // is skipped, and values after it still go to the section before.
            const std::size_t close = trimmed.rfind(']');
            if (close == std::string_view::npos || close == 0)
                continue;
            m_sections.push_back({std::string(trimmed.substr(1, close - 1)), {}});
            // Adding a section may move the vector's elements, so the pointer is taken anew after
            // each push_back.
            current = &m_sections.back();
            continue;
        }
        // The first equals sign splits the line, so "a=b=c" is name "a" with value "b=c". The
        // value is cut from the untrimmed line and keeps its blanks; only the name is trimmed.
        // Values before the first section are ignored.
        const std::size_t equals = line.find('=');
        if (!current || equals == std::string_view::npos)
            continue;
        const std::string_view name = TrimBlanks(line.substr(0, equals));
        if (name.empty())
            continue;
        current->values.push_back({std::string(name), std::string(line.substr(equals + 1))});
    }
}

// Writes sections and values in their stored order with plain line feeds. Comment lines are not
// kept by ParseText, so they are absent here too.
std::string tIniFile::ToText() const
{
    std::string out;
    for (const tSection& section : m_sections) {
        if (!out.empty())
            out += '\n';
        out += '[' + section.name + "]\n";
        for (const tValue& v : section.values)
            out += v.name + '=' + v.value + '\n';
    }
    return out;
}

const tIniFile::tValue* tIniFile::Find(std::string_view section, std::string_view name) const
{
    // A section name may occur more than once: the search goes on to later sections of that name
    // until the value turns up.
    for (const tSection& s : m_sections) {
        if (!SameNameNoCase(s.name, section))
            continue;
        for (const tValue& v : s.values)
            if (SameNameNoCase(v.name, name))
                return &v;
    }
    return nullptr;
}

bool tIniFile::ValueExists(std::string_view section, std::string_view name) const
{
    return Find(section, name) != nullptr;
}

std::string tIniFile::ReadString(std::string_view section, std::string_view name, std::string_view defaultValue) const
{
    const tValue* v = Find(section, name);
    return v ? v->value : std::string(defaultValue);
}

std::int32_t tIniFile::ReadInteger(std::string_view section, std::string_view name, std::int32_t defaultValue) const
{
    const tValue* v = Find(section, name);
    if (!v)
        return defaultValue;
    const std::string_view text = TrimBlanks(v->value);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole trimmed text must be a number in range: " 42 " gives 42, while "12x", "+5",
    // 99999999999 and an empty value give the default.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return defaultValue;
    return value;
}

bool tIniFile::WriteString(std::string_view section, std::string_view name, std::string_view value)
{
    tSection* target = nullptr;
    for (tSection& s : m_sections)
        if (SameNameNoCase(s.name, section)) {
            target = &s;
            break;
        }
    // The pointer is taken after push_back for the same reason as in ParseText.
    if (!target) {
        m_sections.push_back({std::string(section), {}});
        target = &m_sections.back();
    }
    tValue* existing = nullptr;
    for (tValue& v : target->values)
        if (SameNameNoCase(v.name, name))
            existing = &v;
    if (existing)
        existing->value = OneLine(value);
    else
        target->values.push_back({std::string(name), OneLine(value)});
    // Memory already holds the new value here. False means that the file was not written; the
    // value still reads back from this object, and a later successful Flush writes it.
    return Flush();
}

bool tIniFile::WriteInteger(std::string_view section, std::string_view name, std::int32_t value)
{
    return WriteString(section, name, std::to_string(value));
}

bool tIniFile::Flush()
{
    // Cleared first, so that an old error does not outlast a successful write.
    m_lastError.clear();
    const std::string text = ToText();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const int error = Files::ReplaceContentsLocked(m_fileName, {bytes, text.size()});
    if (error == 0)
        return true;
    m_lastError = ErrorText(error == Files::kBusy ? "Cannot lock" : "Cannot write", m_fileName, error);
    return false;
}

std::string SettingsStoreDir()
{
    const std::string file = Paths::SettingsStoreFile();
    // The + 1 keeps the slash: "/a/b/x.ini" gives "/a/b/". Without a slash, npos + 1 wraps to 0
    // and the result is empty.
    return file.substr(0, file.rfind('/') + 1);
}

// The program's own store lies in the shared root, which every account may
// write into: from here on its files are opened without following links.
tOSregAccess::tOSregAccess() : tOSregAccess((Files::SetSharedRoot(Paths::SharedRoot()), SettingsStoreDir())) {}

tOSregAccess::tOSregAccess(const std::string& folder)
{
    if (!Files::IsFolder(folder))
        (void)OSCommon::ForceFolders(folder);
    // The folder itself is tested again, not the result of ForceFolders. On failure m_iniFile
    // stays null, which the other methods test for.
    if (!Files::IsFolder(folder)) {
        DialogHelpers::ShowInfoMessage("Error creating registry data", "");
        return;
    }
    std::string dir = folder;
    OSCommon::IncludeTrailingSlash(dir);
    m_iniFile = std::make_unique<tIniFile>(dir + "reg.ini");
}

// Tries the stored folder, then the desktop, then the home folder, and ends the result with a
// slash. The fallback is not written to the store.
void tOSregAccess::GetExportPath(std::string& path)
{
    path.clear();
    // Even without a store the method goes on after the message, so the caller still gets a
    // folder.
    if (!m_iniFile)
        DialogHelpers::ShowInfoMessage("Error reading from registry", "The settings store is not available.");
    else if (m_iniFile->ValueExists(kMainKeyPath, "ExportPath"))
        path = m_iniFile->ReadString(kMainKeyPath, "ExportPath", "");
    // A stored folder may have been removed since it was saved, so it is tested on every read.
    if (path.empty() || !Files::IsFolder(path))
        OSCommon::GetDesktopFolder(path);
    // A fresh account may have no desktop folder: the home folder exists.
    if (!Files::IsFolder(path))
        path = Paths::HomeDir();
    OSCommon::IncludeTrailingSlash(path);
}

// The path is stored as given; whether it is a folder is tested only when GetExportPath reads it.
void tOSregAccess::SetExportPath(const std::string& path)
{
    if (!m_iniFile) {
        DialogHelpers::ShowInfoMessage("Error reading from registry", "The settings store is not available.");
        return;
    }
    if (!m_iniFile->WriteString(kMainKeyPath, "ExportPath", path))
        DialogHelpers::ShowInfoMessage("Error reading from registry", m_iniFile->LastError());
}

bool tOSregAccess::SetFilePermissions()
{
    // Without an INI file the result is false and no file is touched.
    return m_iniFile && OSCommon::SetFilePermissionsRW(m_iniFile->FileName());
}

tOSregAccess* OSregAccess() { return g_store; }

// The previous store is neither returned nor deleted. Passing null clears the pointer, which is
// needed before a store still in use here is destroyed.
void SetOSregAccess(tOSregAccess* store) { g_store = store; }
