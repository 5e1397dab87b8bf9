/*
 * Writes and reads course files: a container chunk with the header, the definitions, the songs if
 * there are any and one chunk per lesson. A stream without a known container is tried as the older
 * format of fixed records. Saving builds everything behind the header first, because its hash
 * becomes the course ID, then reads the result back and replaces the file while holding a lock.
 * Loading needs the header chunk ahead of the lessons, which are placed in the groups built from
 * it. Both formats end in FinishReading, which resolves song references and compares the lessons
 * with the header.
 */
#include "courses/tutorfile.h"

#include <unistd.h>

#include <algorithm>

#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/murmurhash.h"
#include "core/settingsaccess.h"
#include "setups/exsetups.h"
#include "setups/v5convert.h"
#include "core/textconv.h"
#include "core/streams.h"
#include "courses/tutorheader.h"
#include "music/tonedata.h"
#include "platform/atomicfile.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr std::uint32_t kContainer = OSCommon::ChunkId("CC61");
constexpr std::uint32_t kOldContainer = OSCommon::ChunkId("CXTF");
constexpr std::uint32_t kHeaderChunk = OSCommon::ChunkId("CXTH");
constexpr std::uint32_t kDefinitionsChunk = OSCommon::ChunkId("CXTD");
constexpr std::uint32_t kSongsChunk = OSCommon::ChunkId("CXMD");
constexpr std::uint32_t kLessonChunk = OSCommon::ChunkId("CXTL");
constexpr std::size_t kMaxGroupRecords = 65535;
constexpr int kTxtCourseNotSaved = 6158;
constexpr int kTxtCourseChangedElsewhere = 9240;

bool ReadSigned16(tStream& stream, std::int16_t& value)
{
    // Read unsigned and then cast, so that 0xFFFF comes back as -1; on a failed read value keeps
    // what it had.
    std::uint16_t word = 0;
    if (!OSCommon::ReadWordChecked(stream, word))
        return false;
    value = static_cast<std::int16_t>(word);
    return true;
}

bool ReadText(tStream& stream, std::string& text) { return OSCommon::ReadString16(stream, text) >= 2; }

// The chunk body as a stream of its own: reading never runs into the next chunk.
bool ReadBody(tStream& stream, std::uint32_t size, tMemoryStream& body)
{
    // The size comes from the file, so it is held against the bytes left before anything is
    // copied. A size of 0 is valid and gives an empty body.
    if (size > stream.Size() - stream.Position())
        return false;
    if (size > 0 && body.CopyFrom(stream, size) != size)
        return false;
    // Copying leaves the position at the end, where the chunk's reader would find nothing.
    body.Seek(0, tSeekOrigin::soBeginning);
    return true;
}

// Areas whose setups may select custom definitions: chords, inversions, scales, progressions.
bool SelectsCustomItems(const tTutorLesson& lesson)
{
    const int area = lesson.GetExerciseType();
    if (area != 1 && area != 7 && area != 8 && area != 10)
        return false;
    const tChordExSetupV6* chord = DataAxs::AsChordExSetup(lesson.Setup.get());
    if (!chord)
        return false;
    std::vector<std::uint16_t> items;
    chord->CollectSelectedItems(items);
    return !items.empty();
}

void ResolveReferences(const tTutorFileParts& course)
{
    // A course without its own database resolves against an empty one, so
    // that no lesson points at a song it does not carry.
    tCXSongDatabase none;
    tCXSongDatabase& database = course.Songs ? static_cast<tCXSongDatabase&>(*course.Songs) : none;
    for (tTutorGroupList& list : course.Groups.Lists)
        for (int g = 0; g < list.Count(); ++g)
            for (int l = 0; l < list.GetGroup(g)->Count(); ++l) {
                tDatabaseExSetup* setup = DataAxs::AsDatabaseExSetup(list.GetGroup(g)->GetLesson(l)->Setup.get());
                if (!setup)
                    continue;
                (void)setup->SongRefs.ResolveSongs(database);
                // Counted after resolving: with no reference left, or none to begin with, the
                // setup is switched to question source 1.
                if (setup->SongRefs.Count() == 0)
                    setup->QuestionSource = 1;
            }
}

bool HeaderMatchesLessons(const tTutorFileParts& course)
{
    // Notices lesson chunks that did not arrive: a group announced with 3 lessons that received 2
    // fails the whole read.
    for (int area = 0; area < kTutorAreaCount; ++area) {
        const tGroupHeaderList& table = course.Header.Groups[static_cast<std::size_t>(area)];
        const tTutorGroupList& list = course.Groups.GetGroupList(area);
        // Comparing the group counts first also keeps the index into table within range below.
        if (static_cast<int>(table.size()) != list.Count())
            return false;
        for (int g = 0; g < list.Count(); ++g)
            if (table[static_cast<std::size_t>(g)].LessonCount != list.GetGroup(g)->Count())
                return false;
    }
    return true;
}

// What every read ends with: own definitions only when a lesson selects a
// custom item; references resolved once the whole file is in; the header
// checked against the lessons.
bool FinishReading(const tTutorFileParts& course, bool ok, bool usesCustom)
{
    // Done before ok is looked at, so a failed read drops unneeded definitions as well.
    if (!usesCustom)
        course.Definitions.reset();
    if (!ok)
        return false;
    ResolveReferences(course);
    return HeaderMatchesLessons(course);
}

// Name, scores and the repeat count lie in front, the setup starts at byte 58, and bytes 234 and
// 235 hold the length of the text that follows the record.
constexpr int kOldLessonSize = 236;

// The lessons of an old file: per area 1..12 its count of 236-byte records,
// each followed by its text. More than the bytes left gives false.
bool ReadOldLessons(tStream& stream, const tTutorFileParts& course, const std::vector<std::uint8_t>& toneBlock,
                    bool& usesCustom)
{
    course.Groups.BuildGroupsFromHeader(course.Header);
    for (int area = 1; area <= 12; ++area) {
        // Relies on ReadOldHeader having given each of the twelve areas a first group, which holds
        // the area's whole count.
        const int count = course.Header.Groups[static_cast<std::size_t>(area)][0].LessonCount;
        // A count of 100 needs 23600 bytes; with fewer left the read ends before any lesson of the
        // area is made. The product is formed in 64 bits so that it cannot overflow.
        if (static_cast<std::int64_t>(count) * kOldLessonSize > stream.Size() - stream.Position())
            return false;
        for (int i = 0; i < count; ++i) {
            std::uint8_t record[kOldLessonSize];
            if (!stream.ReadExact(record, sizeof record))
                return false;
            auto lesson = std::make_unique<tTutorLesson>(area, 0);
            lesson->Name = OSCommon::ShortStringToText(record, 51, false);
            lesson->HighScorePoints = record[53];
            lesson->PassScore = record[54];
            lesson->GradingScale = record[55];
            // Low byte first; the cast turns 0xFFFF into -1.
            lesson->RequiredCount = static_cast<std::int16_t>(record[56] | record[57] << 8);
            lesson->Flags = 1;   // examples allowed
            bool custom = false;
            if (lesson->Setup)
                LegacyImport::ConvertV5ExerciseSetup(record + 58, *lesson->Setup, toneBlock.data(), custom);
            usesCustom = usesCustom || custom;
            const int length = record[234] | record[235] << 8;
            if (length > stream.Size() - stream.Position())
                return false;
            if (length > 0) {
                std::vector<std::uint8_t> text(static_cast<std::size_t>(length));
                if (!stream.ReadExact(text.data(), text.size()))
                    return false;
                // The last stored byte is not part of the text, so a length of 1 gives an empty
                // one. Length 0 does not reach this line, where it would pass -1.
                std::string converted = OSCommon::LegacyCharsToText(text.data(), length - 1);
                // Only the carriage return of a pair goes, so a line break becomes a single line
                // feed and a lone carriage return stays. The search resumes where the erased
                // character stood.
                for (std::size_t at = converted.find("\r\n"); at != std::string::npos; at = converted.find("\r\n", at))
                    converted.erase(at, 1);
                lesson->IntroText = std::move(converted);
            }
            (void)course.Groups.GetGroupList(area).AddLesson(lesson);
        }
    }
    return true;
}

bool ReadOldFormat(tStream& stream, const tTutorFileParts& course, bool& usesCustom)
{
    std::uint16_t magic = 0;
    if (!OSCommon::ReadWordChecked(stream, magic) || magic != kTutorFormatOld || !course.Header.ReadOldHeader(stream))
        return false;
    std::vector<std::uint8_t> toneBlock(kV5ToneRecordSize, 0);
    const bool complete = stream.ReadExact(toneBlock.data(), toneBlock.size());
    // Needs course.Definitions to exist, which LoadFromStream sees to. The conversion also runs
    // after a short read, but the result is then false anyway.
    LegacyImport::ConvertV5ToneTables(toneBlock.data(), *course.Definitions, false);
    return complete && ReadOldLessons(stream, course, toneBlock, usesCustom);
}

// The embedded song database. A damaged or hostile one (a wrong version, a
// bad page) makes the course unreadable; it never escapes as an exception,
// since the course reader is reached at start-up and from the service.
bool ReadSongsChunk(tMemoryStream& body, std::uint32_t size, const tTutorFileParts& course)
{
    // A database already there is reused. A new one is told whether this is the program's current
    // course, whose song file has no unique part in its name.
    if (!course.Songs)
        course.Songs = std::make_unique<tStreamSongDatabase>(!course.IsCurrentCourse);
    try {
        // Opening belongs to the check: a database that loads but does not open fails the chunk
        // too.
        if (!course.Songs->LoadFromStream(body, static_cast<std::int32_t>(size)) || !course.Songs->Open(false))
            return false;
        course.Songs->Close(true);
        return true;
    } catch (const std::exception&) {
        course.Songs->Close(false);
        return false;
    }
}

}  // namespace

int TutorFile::WriteLessonChunk(tStream& stream, const tTutorLesson& lesson)
{
    OSCommon::WriteLongwordValue(stream, kLessonChunk);
    std::int64_t position = 0;
    OSCommon::BeginChunk(stream, position);
    // From here the order and width of the fields are the format; ReadLessonBody must read them in
    // exactly this sequence.
    int body = OSCommon::WriteByteValue(stream, static_cast<std::uint8_t>(lesson.GetExerciseType()));
    body += OSCommon::WriteWordValue(stream, static_cast<std::uint16_t>(lesson.GroupNumber));
    body += OSCommon::WriteString16(stream, lesson.Name);
    body += OSCommon::WriteByteValue(stream, lesson.HighScorePoints);
    body += OSCommon::WriteByteValue(stream, lesson.PassScore);
    body += OSCommon::WriteByteValue(stream, lesson.GradingScale);
    body += OSCommon::WriteWordValue(stream, static_cast<std::uint16_t>(lesson.RequiredCount));
    body += OSCommon::WriteWordValue(stream, static_cast<std::uint16_t>(lesson.ExtraCount));
    body += OSCommon::WriteWordValue(stream, lesson.Flags);
    body += OSCommon::WriteWordValue(stream, static_cast<std::uint16_t>(lesson.GotoLesson));
    body += OSCommon::WriteString16(stream, lesson.IntroText);
    // A missing setup leaves no mark in the file, because the reader's new lesson shows from its
    // area whether a setup is to be read.
    if (lesson.Setup)
        body += lesson.Setup->SaveToStream(stream);
    (void)OSCommon::PatchChunkSize(stream, position, static_cast<std::uint32_t>(body));
    // The chunk's own size leaves out its id and size, but the container counts them: a body of 50
    // bytes is stored as 50 and returned as 58.
    return body + 8;
}

std::unique_ptr<tTutorLesson> TutorFile::ReadLessonBody(tStream& body, bool& areaAbove14)
{
    std::uint8_t area = 0;
    // Cleared before the first exit, so that a body too short for its area byte counts as damage
    // and not as an area to skip.
    areaAbove14 = false;
    if (!OSCommon::ReadByteChecked(body, area))
        return nullptr;
    if (area >= kTutorAreaCount) {
        areaAbove14 = true;
        return nullptr;
    }
    auto lesson = std::make_unique<tTutorLesson>(area, -1);
    // The chain reads in file order and stops at the first field that fails; the half-filled
    // lesson is then thrown away.
    const bool ok = ReadSigned16(body, lesson->GroupNumber) && ReadText(body, lesson->Name)
                    && OSCommon::ReadByteChecked(body, lesson->HighScorePoints)
                    && OSCommon::ReadByteChecked(body, lesson->PassScore)
                    && OSCommon::ReadByteChecked(body, lesson->GradingScale) && ReadSigned16(body, lesson->RequiredCount)
                    && ReadSigned16(body, lesson->ExtraCount) && OSCommon::ReadWordChecked(body, lesson->Flags)
                    && ReadSigned16(body, lesson->GotoLesson) && ReadText(body, lesson->IntroText)
                    && (!lesson->Setup || lesson->Setup->LoadFromStream(body));
    return ok ? std::move(lesson) : nullptr;
}

bool TutorFile::SaveToStream(tStream& stream, const tTutorFileParts& course, const tToneDataV6& definitions)
{
    // The header's tables are rebuilt from the lists, so the counts in the file agree with the
    // lessons written below, as a later load demands.
    course.Groups.UpdateHeaderGroups(course.Header);
    std::size_t records = 0;
    for (const tGroupHeaderList& table : course.Header.Groups)
        records += table.size();
    if (records > kMaxGroupRecords)
        return false;   // the header's count field would wrap
    tMemoryStream inner;
    // The definitions written are those passed in; course.Definitions is not consulted here.
    int innerSize = definitions.WriteChunk(inner);
    std::vector<std::int64_t> ids;
    course.Groups.CollectSongIDs(ids);
    // Saving trims the course in memory too: without any song reference its database is dropped,
    // otherwise it is reduced to the songs still referred to.
    if (ids.empty()) {
        course.Songs.reset();
    } else if (course.Songs) {
        std::vector<std::int64_t> missing;
        course.Songs->KeepOnlySongs(ids, missing);
    }
    if (course.Songs)
        innerSize += course.Songs->SaveToStream(inner);
    for (tTutorGroupList& list : course.Groups.Lists)
        for (int g = 0; g < list.Count(); ++g) {
            tLessonGroup& group = *list.GetGroup(g);
            for (int l = 0; l < group.Count(); ++l) {
                tTutorLesson& lesson = *group.GetLesson(l);
                // Targets count from 0 within the group, so in a group of 4 lessons a target of 4
                // or more becomes -1.
                if (lesson.GotoLesson >= group.Count())
                    lesson.GotoLesson = -1;
                innerSize += WriteLessonChunk(inner, lesson);
            }
        }
    // The hash covers everything behind the header but not the header itself, which could not
    // contain a hash of its own bytes. It must be set before the header is written.
    course.Header.CourseID = MurmurHash::MurmurHash3Stream(inner, MurmurHash::kStoredSeed,
                                                           static_cast<std::uint64_t>(inner.Size()));
    course.Header.CreationTime = DataAxs::NowDateTime();
    OSCommon::WriteLongwordValue(stream, kContainer);
    std::int64_t position = 0;
    OSCommon::BeginChunk(stream, position);
    const int headerSize = course.Header.WriteChunk(stream);
    inner.Seek(0, tSeekOrigin::soBeginning);
    if (inner.Size() > 0 && stream.CopyFrom(inner, inner.Size()) != inner.Size())
        return false;
    // Both sums include the heads of the inner chunks but not the container's own 8 bytes.
    return OSCommon::PatchChunkSize(stream, position, static_cast<std::uint32_t>(headerSize + innerSize));
}

bool TutorFile::LoadFromStream(tStream& stream, const tTutorFileParts& course)
{
    std::uint32_t id = 0;
    std::uint32_t containerSize = 0;
    if (!OSCommon::ReadChunkHeader(stream, id, containerSize) || (id != kContainer && id != kOldContainer)) {
        course.Definitions = std::make_unique<tToneDataV6>();
        // The old format has no chunk head, so the bytes just tried as one are read again from the
        // start.
        stream.Seek(0, tSeekOrigin::soBeginning);
        bool usesCustom = false;
        const bool ok = ReadOldFormat(stream, course, usesCustom);
        return FinishReading(course, ok, usesCustom);
    }
    // Ends at the container's end or the stream's, whichever comes first: a size of 100 ends at
    // 108 in a stream of 200 bytes and at 90 in one of 90. The container has to start at position
    // 0.
    const std::int64_t end = std::min<std::int64_t>(stream.Size(), 8 + static_cast<std::int64_t>(containerSize));
    bool usesCustom = false;
    bool ok = true;
    while (ok && stream.Position() < end) {
        std::uint32_t size = 0;
        tMemoryStream body;
        // The stream now stands at the next chunk however much of the body gets read, so a chunk
        // with an unknown id is simply passed over.
        if (!OSCommon::ReadChunkHeader(stream, id, size) || !ReadBody(stream, size, body)) {
            ok = false;
            break;
        }
        if (id == kHeaderChunk) {
            ok = course.Header.ReadBody(body);
            if (ok)
                course.Groups.BuildGroupsFromHeader(course.Header);
        } else if (id == kDefinitionsChunk) {
            if (!course.Definitions)
                course.Definitions = std::make_unique<tToneDataV6>();
            std::string error;
            ok = course.Definitions->ReadLists(body, error);
        } else if (id == kSongsChunk) {
            ok = ReadSongsChunk(body, size, course);
        } else if (id == kLessonChunk) {
            bool skipped = false;
            std::unique_ptr<tTutorLesson> lesson = ReadLessonBody(body, skipped);
            // No lesson has two meanings: an area above 14 is skipped and reading goes on, while
            // anything else is damage and ends it.
            if (!lesson && !skipped) {
                ok = false;
            } else if (lesson) {
                usesCustom = usesCustom || SelectsCustomItems(*lesson);
                tTutorGroupList& list = course.Groups.GetGroupList(course.Groups.Grouping == 2 ? 0 : lesson->GetExerciseType());
                (void)list.AddLesson(lesson);   // a lesson naming no group is dropped
            }
        }
    }
    return FinishReading(course, ok, usesCustom);
}

namespace {

// Whether bytes read back as a course: a save that would not load again
// must never replace the file that still does.
bool ReadsBack(const tMemoryStream& bytes)
{
    // Read into parts of its own, so the course being saved stays untouched; the final false keeps
    // the trial database from taking the current course's song file name.
    tTutorHeaderV6 header;
    tTutorGroupLists groups;
    std::unique_ptr<tToneDataV6> definitions;
    std::unique_ptr<tStreamSongDatabase> songs;
    tMemoryStream copy(bytes.Bytes());
    try {
        return TutorFile::LoadFromStream(copy, {header, groups, definitions, songs, false});
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool TutorFile::SaveToFile(const std::string& fileName, const tTutorFileParts& course, const tToneDataV6& definitions)
{
    const std::string path = DataAxs::ExpandPathMacros(fileName);
    // What the file held when this course was read from it or last written to
    // it: a file that holds something else now was saved by another program
    // meanwhile, and writing over it would silently drop that edit.
    const bool ownFile = !course.Header.FileName.empty() && DataAxs::ExpandPathMacros(course.Header.FileName) == path;
    // SaveToStream overwrites both values in the header, but they are needed later for the
    // comparison with the disk and for undoing a failed save.
    const std::uint32_t knownId = course.Header.CourseID;
    const double knownTime = course.Header.CreationTime;
    tMemoryStream bytes;
    bool ok = false;
    try {
        // Up to here everything happens in memory; the file is approached only when the bytes
        // exist and read back.
        ok = SaveToStream(bytes, course, definitions) && ReadsBack(bytes);
    } catch (const std::exception&) {
        ok = false;   // a failure on the way is a failed save like any other
    }
    bool changedElsewhere = false;
    if (ok) {
        const Files::OpenResult lock = Files::LockForReplace(path);
        ok = lock.fd >= 0;
        // A file that the lock has just created holds no earlier course, so there is nothing to
        // compare.
        if (ok && ownFile && !lock.created) {
            const std::unique_ptr<tTutorHeaderV6> onDisk = TutorAxs::ReadCourseHeader(path);
            // A file whose header cannot be read does not count as changed. Both values are
            // compared exactly, because they are the ones last read or written.
            changedElsewhere = onDisk && (onDisk->CourseID != knownId || onDisk->CreationTime != knownTime);
        }
        ok = ok && !changedElsewhere && Files::ReplaceContents(path, bytes.Bytes()) == 0;
        // An existing file has to survive a failed save, so only one made by the lock is removed,
        // while the descriptor is still open.
        if (!ok && lock.fd >= 0 && lock.created)
            (void)::unlink(path.c_str());   // made only for its lock
        if (lock.fd >= 0)
            ::close(lock.fd);
    }
    if (!ok) {
        // The course in memory still names what the file holds.
        course.Header.CourseID = knownId;
        // With the new values left in place, the next attempt would find a mismatch with the disk
        // and report a change by another program.
        course.Header.CreationTime = knownTime;
        if (changedElsewhere)
            DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtCourseChangedElsewhere), {path}), "");
        else
            DialogHelpers::ShowInfoMessage(LangText(kTxtCourseNotSaved), "");
        return false;
    }
    // Set only after success, and with folder macros, which is why the comparison at the top
    // expands the stored name first.
    course.Header.FileName = DataAxs::CollapsePathMacros(fileName);
    return true;
}

bool TutorFile::LoadFromFile(const std::string& fileName, const tTutorFileParts& course)
{
    tMemoryStream bytes;
    if (!bytes.LoadFromFile(DataAxs::ExpandPathMacros(fileName)))
        return false;
    if (!LoadFromStream(bytes, course))
        return false;
    // The name is stored only once the whole course has been read.
    course.Header.FileName = DataAxs::CollapsePathMacros(fileName);
    return true;
}
