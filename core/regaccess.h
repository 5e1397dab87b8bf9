#pragma once

// The machine-wide settings store "reg.ini": values grouped under
// registry-like key paths ("\SOFTWARE\Cantorix Labs\Cantorix Studio\6.0"),
// one INI section per key path. Every write rewrites the whole file at once
// (temporary file, fsync, rename, under a lock of the file), so nothing is
// pending at exit and a failed write leaves the old file. Several programs
// may share the file; the last writer wins for the whole file.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The main key path of the program's values.
inline constexpr std::string_view kMainKeyPath = "\\SOFTWARE\\Cantorix Labs\\Cantorix Studio\\6.0";

// INI reader and writer that keeps key paths as they are: section names may
// hold '\', spaces and '=' and are found without regard to ASCII case, as
// are value names. Values are kept exactly, except that a line break, which
// the format cannot hold, is written as a blank.
class tIniFile {
public:
    // Reads the file when it exists; a missing file is an empty store.
    explicit tIniFile(std::string fileName);

    const std::string& FileName() const { return m_fileName; }

    bool ValueExists(std::string_view section, std::string_view name) const;
    std::string ReadString(std::string_view section, std::string_view name, std::string_view defaultValue) const;
    // Decimal text; a value that is not a whole 32-bit number gives the default.
    std::int32_t ReadInteger(std::string_view section, std::string_view name, std::int32_t defaultValue) const;
    // Store the value and rewrite the file; false (with LastError) when the
    // file could not be replaced (the value stays set in memory).
    [[nodiscard]] bool WriteString(std::string_view section, std::string_view name, std::string_view value);
    [[nodiscard]] bool WriteInteger(std::string_view section, std::string_view name, std::int32_t value);

    // The whole store as the file holds it.
    std::string ToText() const;
    // Replaces the store by a file's text (no write).
    void ParseText(std::string_view text);
    const std::string& LastError() const { return m_lastError; }

private:
    struct tValue {
        std::string name;
        std::string value;
    };
    struct tSection {
        std::string name;
        std::vector<tValue> values;
    };
    const tValue* Find(std::string_view section, std::string_view name) const;
    bool Flush();

    std::string m_fileName;
    std::vector<tSection> m_sections;   // in file order
    std::string m_lastError;
};

class tOSregAccess {
public:
    // Creates the store's folder (0777 on every level made) when missing; a
    // folder that cannot be made is reported and leaves the store without
    // INI object. folder ends in '/'.
    explicit tOSregAccess(const std::string& folder);
    // Over the standard place of the store.
    tOSregAccess();
    virtual ~tOSregAccess() = default;

    // None when the folder was not there and could not be made.
    tIniFile* IniFile() { return m_iniFile.get(); }

    // The export folder stored under the main key, else (or when it is gone)
    // the desktop folder; always ending in '/'.
    void GetExportPath(std::string& path);
    void SetExportPath(const std::string& path);

    // Opens the file to every user of the machine (first run of a build).
    bool SetFilePermissions();

private:
    std::unique_ptr<tIniFile> m_iniFile;
};

// The folder of the store, ending in '/'.
std::string SettingsStoreDir();

// The program-wide store; nullptr until start-up installed one.
tOSregAccess* OSregAccess();
void SetOSregAccess(tOSregAccess* store);   // the caller keeps ownership

class ScopedOSregAccess {
public:
    explicit ScopedOSregAccess(tOSregAccess& store) : m_previous(OSregAccess()) { SetOSregAccess(&store); }
    ~ScopedOSregAccess() { SetOSregAccess(m_previous); }
    ScopedOSregAccess(const ScopedOSregAccess&) = delete;
    ScopedOSregAccess& operator=(const ScopedOSregAccess&) = delete;

private:
    tOSregAccess* m_previous;
};
