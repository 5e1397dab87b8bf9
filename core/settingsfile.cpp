// Loading and saving the program settings records of "Setting.da6".

#include <cmath>
#include <vector>

#include "platform/langtexts.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/languages.h"
#include "core/osfiles.h"
#include "core/programsettings.h"
#include "core/settingsaccess.h"
#include "core/textconv.h"

namespace DataAxs {

bool LanguageKnown = true;
double TodaysTrainingTime = 0.0;

namespace {

constexpr std::int32_t kRecordSize = static_cast<std::int32_t>(kProgramSettingsSize);
constexpr std::uint32_t kTemplateKey = 1;
constexpr int kTxtSaveHeading = 5038;
constexpr int kTxtDeleteHeading = 5039;
constexpr const char* kSaveError = "Error saving program settings. Do you have sufficient file rights?";
constexpr const char* kLoadError = "Error loading program settings";

int g_screenWidth = 1024;
int g_screenHeight = 768;

std::string TextOr(int number, std::string_view fallback)
{
    const std::string& text = LangText(number);
    return text.empty() ? std::string(fallback) : text;
}

struct tScan {
    std::int32_t foundAt = -1;      // offset of the record, -1 when none
    std::int32_t completeEnd = 0;   // end of the last complete record read
    std::int16_t readError = 0;     // Mac OS code of a failed read; 0 for the end of the file
};

// Reads records from the start until one carries key; a short tail does not
// count, a failed read ends the scan with its error.
tScan FindRecord(std::int32_t handle, std::uint32_t key, tProgramSettingsRec& rec)
{
    tScan scan;
    if (OSCommon::FileSeekFork(handle, 0, 0) != 0) {
        scan.readError = -36;   // an I/O error: the file cannot be read from its start
        return scan;
    }
    std::int32_t offset = 0;
    while (OSCommon::FileReadFork(handle, rec.Bytes().data(), kRecordSize, scan.readError) == kRecordSize) {
        scan.completeEnd = offset + kRecordSize;
        if (rec.Key() == key) {
            scan.foundAt = offset;
            return scan;
        }
        offset += kRecordSize;
    }
    return scan;
}

bool WriteRecordAt(std::int32_t handle, std::int32_t offset, const tProgramSettingsRec& rec)
{
    return OSCommon::FileSeekFork(handle, offset, 0) == 0
        && OSCommon::FileWriteFork(handle, rec.Bytes().data(), kRecordSize) == kRecordSize;
}

// The file keeps the font size minus 2.
tProgramSettingsRec ToDiskForm(const tProgramSettingsRec& rec)
{
    tProgramSettingsRec disk = rec;
    disk.SetInteger(kPsScreenFontSize, rec.Integer(kPsScreenFontSize) - 2);
    if (!LanguageKnown)
        disk.SetText(kPsLanguageName, kPsLanguageNameHigh, "");
    return disk;
}

void TakeTrainingTime(const tProgramSettingsRec& rec)
{
    const double stored = rec.Double(kPsTodayTrainingTime);
    TodaysTrainingTime = stored > 0 && std::floor(stored) == Today() ? stored - std::floor(stored) : 0.0;
}

void UseDefaults()
{
    ComputeDefaultWindowRects(DefaultProgramSettings, g_screenWidth, g_screenHeight);
    ProgramSettingsRec = DefaultProgramSettings;
    ProgramSettingsRec.SetDouble(kPsStatFilterStartDate, Today() - 1);
    ProgramSettingsRec.SetDouble(kPsStatFilterEndDate, -1.0);
    TodaysTrainingTime = 0.0;
}

void ApplyLanguage()
{
    std::string name = ProgramSettingsRec.Text(kPsLanguageName, kPsLanguageNameHigh);
    // A name from the file is used only as a bare file name.
    LanguageKnown = OSCommon::IsSafeLanguageName(name);
    if (!LanguageKnown) {
        std::string help;
        OSCommon::ChooseLanguageFile(name, help, Folders().LanguageDir);
        ProgramSettingsRec.SetText(kPsLanguageName, kPsLanguageNameHigh, name);
    }
    OSCommon::SetLanguageCharset(GetLanguageCharset(name));
}

}  // namespace

std::string ProgramSettingsPath() { return Folders().SharedDataDir + "Data/Setting.da6"; }

void SetScreenSize(int width, int height)
{
    g_screenWidth = width;
    g_screenHeight = height;
}

bool LoadProgramSettings(std::uint32_t userId)
{
    const std::string path = ProgramSettingsPath();
    bool created = false;
    const std::int32_t handle = OpenFileReadOnly(path, &created);
    bool found = false;
    std::int16_t readError = 0;
    tProgramSettingsRec rec;
    if (handle > 0) {
        // Key 0 marks freed records; nobody owns them.
        if (userId != 0) {
            const tScan scan = FindRecord(handle, userId, rec);
            found = scan.foundAt >= 0;
            readError = scan.readError;
        }
        if (!found && readError == 0) {
            const tScan scan = FindRecord(handle, kTemplateKey, rec);
            found = scan.foundAt >= 0;
            readError = scan.readError;
        }
    }
    bool ok = true;
    if (found) {
        rec.SetInteger(kPsScreenFontSize, rec.Integer(kPsScreenFontSize) + 2);
        ProgramSettingsRec = rec;
        TakeTrainingTime(rec);
    } else if (readError != 0) {
        // A file that cannot be read is not a file without the record: the
        // defaults are used and nothing is written over it.
        DialogHelpers::ShowInfoMessage(kLoadError, OSCommon::MacOSErrorText(readError) + "\n" + path);
        UseDefaults();
        ok = false;
    } else {
        UseDefaults();
        if (handle > 0 && !created) {
            ok = false;   // opened for reading only: the template is not added
        } else if (handle > 0) {
            // The new file's first record is the template (key 1), in the same
            // on-disk form as every saved record.
            ok = WriteRecordAt(handle, 0, ToDiskForm(ProgramSettingsRec));
            if (!ok)
                DialogHelpers::ShowAppMessageBox(std::string(kSaveError) + "\r\n" + path, "",
                                                 DialogHelpers::mbIconError);
        }
    }
    OSCommon::FileCloseFork(handle);
    ApplyLanguage();
    return ok;
}

bool SaveProgramSettings(std::uint32_t userId)
{
    if (userId == 0 || userId > 0xFFFFFF)
        return false;
    const std::string path = ProgramSettingsPath();
    const std::int32_t handle = OpenFileReadWrite(path, TextOr(kTxtSaveHeading, "Setting.da6"));
    if (handle <= 0)
        return false;
    tProgramSettingsRec scratch;
    const tScan scan = FindRecord(handle, userId, scratch);
    if (scan.readError != 0) {
        // Where the user's record lies is unknown: writing anywhere could
        // land on another user's record.
        OSCommon::FileCloseFork(handle);
        DialogHelpers::ShowAppMessageBox(kSaveError, OSCommon::MacOSErrorText(scan.readError) + "\n" + path,
                                         DialogHelpers::mbIconError);
        return false;
    }
    // A new record goes after the last complete one, so that a damaged tail
    // cannot shift it off the record grid.
    const std::int32_t offset = scan.foundAt >= 0 ? scan.foundAt : scan.completeEnd;
    ProgramSettingsRec.SetKey(userId);
    const bool ok = WriteRecordAt(handle, offset, ToDiskForm(ProgramSettingsRec));
    OSCommon::FileCloseFork(handle);
    if (!ok)
        DialogHelpers::ShowAppMessageBox(kSaveError, path, DialogHelpers::mbIconError);
    return ok;
}

bool DeleteUserSettings(std::uint32_t userId)
{
    if (userId == 0)
        return true;
    const std::int32_t handle = OpenFileReadWrite(ProgramSettingsPath(), TextOr(kTxtDeleteHeading, "Setting.da6"));
    if (handle <= 0)
        return false;
    tProgramSettingsRec rec;
    const tScan scan = FindRecord(handle, userId, rec);
    bool ok = scan.readError == 0;   // an unreadable file may still hold the record
    if (scan.foundAt >= 0) {
        rec.SetKey(0);
        ok = WriteRecordAt(handle, scan.foundAt, rec);
    }
    OSCommon::FileCloseFork(handle);
    return ok;
}

}  // namespace DataAxs
