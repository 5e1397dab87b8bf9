/*
 * Turns the fourteen setups into one stream and back, and wraps that stream for files and for
 * base64 text. Saving and loading both walk the setups by exercise number, so that order is part
 * of the format. A load checks the header first, then fills a scratch object and copies it over
 * only on success. Song references are resolved on the way, and references that cannot be resolved
 * set a flag instead of failing the load.
 */
#include "setups/setupfile.h"

#include <cstring>
#include <string_view>

#include "core/base64.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/osfiles.h"
#include "core/sharedfiles.h"
#include "setups/exsetups.h"
#include "setups/v5convert.h"
#include "core/streams.h"
#include "platform/files.h"
#include "platform/langtexts.h"

namespace {

// The text may have at most 15 characters, or the copy would run past the array. For "Cantorix
// 6.1" byte 0 is 12, bytes 1-12 hold the text and 13-15 stay zero.
tSetupFileHeader MakeHeader(std::string_view text)
{
    tSetupFileHeader header{};
    header[0] = static_cast<std::uint8_t>(text.size());
    std::memcpy(header.data() + 1, text.data(), text.size());
    return header;
}

bool LoadSetups(tExerciseSetupV6& scratch, tStream& stream, bool& missing)
{
    for (int i = 1; i <= kSetupExerciseCount; ++i) {
        tExSetupBase* setup = scratch.GetSetup(i);
        if (!setup || !setup->LoadFromStream(stream))
            return false;
        tDatabaseExSetup* d = DataAxs::AsDatabaseExSetup(setup);
        if (!d)
            continue;
        // Without a database the references are kept unresolved and nothing counts as missing.
        if (scratch.SongDatabase && !d->SongRefs.ResolveSongs(*scratch.SongDatabase))
            missing = true;
        // Tested after resolving, so a setup that has just lost its last song also falls back to
        // generated questions.
        if (d->SongRefs.Count() == 0)
            d->QuestionSource = 1;
    }
    return true;
}

}  // namespace

const tSetupFileHeader& SetupFileHeaderV61()
{
    static const tSetupFileHeader header = MakeHeader("Cantorix 6.1");
    return header;
}

const tSetupFileHeader& SetupFileHeaderV60()
{
    static const tSetupFileHeader header = MakeHeader("Cantorix 6.0");
    return header;
}

const tSetupFileHeader& SetupFileHeaderV50()
{
    static const tSetupFileHeader header = MakeHeader("Cantorix 5.0");
    return header;
}

int tExerciseSetupV6::SaveToStream(tStream& stream)
{
    int written = static_cast<int>(stream.Write(SetupFileHeaderV61().data(), kSetupFileHeaderSize));
    for (int i = 1; i <= kSetupExerciseCount; ++i)
        if (tExSetupBase* setup = GetSetup(i))
            written += setup->SaveToStream(stream);
    return written;
}

bool tExerciseSetupV6::LoadFromStream(tStream& stream)
{
    // The version-5 reader gets the stream back at this point, with the header still to be read.
    const std::int64_t start = stream.Position();
    tSetupFileHeader header{};
    if (!stream.ReadExact(header.data(), header.size()))
        return false;
    if (header == SetupFileHeaderV61() || header == SetupFileHeaderV60()) {
        // Read into a copy: a damaged stream leaves these setups as they were.
        tExerciseSetupV6 scratch(SongDatabase);
        scratch.CopyFrom(*this);
        if (SongDatabase)
            (void)SongDatabase->Open(true);   // references resolve against whatever list it holds
        bool missing = false;
        const bool ok = LoadSetups(scratch, stream, missing);
        // Closed before the result is looked at, so a failed load also balances the Open above.
        if (SongDatabase)
            SongDatabase->Close(true);
        if (!ok)
            return false;
        // Read before CopyFrom, so the outcome does not depend on what the copy does to the flag.
        // A flag already set survives this load.
        const bool wasMissing = SongsMissing;
        CopyFrom(scratch);
        SongsMissing = wasMissing || missing;
        return true;
    }
    if (header == SetupFileHeaderV50()) {
        stream.Seek(start, tSeekOrigin::soBeginning);
        return LegacyImport::ReadV5SetupRecord(stream, *this);
    }
    return false;
}

bool tExerciseSetupV6::SaveToFile(const std::string& path)
{
    const std::string target = DataAxs::ExpandPathMacros(path);
    if (target.empty())
        return false;
    // The whole stream is built in memory first, so the file is replaced in one step with complete
    // contents.
    tMemoryStream memory;
    SaveToStream(memory);
    // Rewritten under the file's lock: another copy saving the same file
    // waits its turn, and a failure keeps the old file.
    return tSharedFiles::ReplaceContents(target, memory.Bytes(), "");
}

bool tExerciseSetupV6::LoadFromFile(const std::string& path, bool silent)
{
    const std::string source = DataAxs::ExpandPathMacros(path);
    std::unique_ptr<tFileStream> file;
    if (Files::IsRegularFile(source)) {
        const Files::OpenResult opened = Files::Open(source, Files::Access::Read, Files::Deny::Write, Files::Create::No);
        if (opened.fd >= 0)
            file = std::make_unique<tFileStream>(opened.fd);
    }
    if (!file) {
        if (!silent)
            DialogHelpers::ShowAppMessageBox(LangText(kTxtSetupErrorTitle), LangText(kTxtSetupFileMissing), source, 16);
        return false;
    }
    const bool ok = LoadFromStream(*file);
    if (!ok && !silent)
        DialogHelpers::ShowAppMessageBox(LangText(kTxtSetupLoadTitle), LangText(kTxtSetupLoadFailed), "", 0);
    return ok;
}

void tExerciseSetupV6::SaveToBase64(std::string& text)
{
    tMemoryStream memory;
    SaveToStream(memory);
    // Writing left the position at the end; encoding has to start at the header.
    memory.Seek(0, tSeekOrigin::soBeginning);
    text = OSCommon::EncodeStreamBase64(memory);
}

bool tExerciseSetupV6::LoadFromBase64(const std::string& text)
{
    if (text.empty())
        return false;
    // Cleared only once there is text to load, so an empty text leaves the flag alone.
    // LoadFromStream only adds to the flag, hence the reset here.
    SongsMissing = false;
    tMemoryStream memory;
    if (!OSCommon::DecodeBase64ToStream(memory, text))
        return false;
    memory.Seek(0, tSeekOrigin::soBeginning);
    return LoadFromStream(memory);
}
