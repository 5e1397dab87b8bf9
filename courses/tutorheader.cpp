/*
 * Converts a course header between its fields and two stored forms, the CXTH chunk and the older
 * fixed record, and derives a display title and a 64-bit key from those fields. ReadCourseHeader
 * chooses the form from the start of the file and passes a fresh header to ReadBody or
 * ReadOldHeader. Both fill the object as they go, so after a false return it may be partly filled.
 * ReadBody appends to the group tables and does not empty them, so it needs a cleared header.
 */
#include "courses/tutorheader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/datafolder.h"
#include "core/streams.h"
#include "core/sysinfo.h"
#include "core/textconv.h"
#include "courses/song.h"
#include "platform/files.h"

namespace {

bool ReadDouble(tStream& stream, double& value)
{
    // The eight bytes are stored lowest first, and building the value by shifts gives the same
    // result on any host byte order.
    std::uint8_t bytes[8];
    if (!stream.ReadExact(bytes, sizeof bytes))
        return false;
    std::uint64_t bits = 0;
    // Runs from the last byte down, so that bytes[0] ends up in the lowest eight bits.
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | bytes[i];
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

int WriteDouble(tStream& stream, double value)
{
    // The bits are copied unchanged, so a value such as the unset time -1.0 comes back exactly
    // from ReadDouble.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    return static_cast<int>(stream.Write(bytes, sizeof bytes));
}

// One String16 read; false when even its length could not be read.
bool ReadText(tStream& stream, std::string& text) { return OSCommon::ReadString16(stream, text) > 0; }

}  // namespace

void tTutorHeaderV6::Clear()
{
    FormatMarker = 0;
    Grouping = 0;
    FileName.clear();
    Title.clear();
    Description.clear();
    Author.clear();
    CreationTime = -1.0;
    CourseID = 0;
    for (tGroupHeaderList& table : Groups)
        table.clear();
}

void tTutorHeaderV6::InitAreaGroups(bool oneGroupEach)
{
    Groups[0].clear();
    for (int area = 1; area < kTutorAreaCount; ++area) {
        tGroupHeaderList& table = Groups[static_cast<std::size_t>(area)];
        table.clear();
        // The values follow the field order of the record: name, lesson count, group number, area,
        // spare.
        if (oneGroupEach)
            table.push_back({"", 0, 0, static_cast<std::uint8_t>(area), ""});
    }
    Grouping = 1;
}

std::string tTutorHeaderV6::GetTitle() const
{
    if (!Title.empty() || FileName.empty())
        return Title;
    // For "/music/Jazz.v2.tut" the name after the slash is "Jazz.v2.tut", and the cut at the first
    // dot leaves "Jazz".
    const std::size_t slash = FileName.rfind('/');
    std::string name = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

std::uint64_t tTutorHeaderV6::GetCourseKey() const
{
    return static_cast<std::uint64_t>(SongIds::Compose(OSCommon::DaysToDeciseconds(CreationTime), CourseID));
}

std::uint64_t tTutorHeaderV6::GetOldCourseKey() const
{
    // A creation time of exactly 2.5 tenths counts as 2 here but as 3 in GetCourseKey, which is
    // why MatchesCourseKey tries both.
    return static_cast<std::uint64_t>(SongIds::Compose(SongIds::TenthsTiesEven(CreationTime), CourseID));
}

bool tTutorHeaderV6::MatchesCourseKey(std::uint64_t key) const
{
    return key == GetCourseKey() || key == GetOldCourseKey();
}

int tTutorHeaderV6::WriteChunk(tStream& stream) const
{
    // The size is not known until the body is written, so BeginChunk notes its position and
    // PatchChunkSize fills it in from the summed byte counts.
    OSCommon::WriteLongwordValue(stream, OSCommon::ChunkId("CXTH"));
    std::int64_t position = 0;
    OSCommon::BeginChunk(stream, position);
    int body = OSCommon::WriteWordValue(stream, Grouping);
    body += WriteDouble(stream, CreationTime);
    body += OSCommon::WriteLongwordValue(stream, CourseID);
    // The count goes before the records, so all tables are added up first. It is stored in 16
    // bits, so the total must not exceed 65,535.
    std::size_t records = 0;
    for (const tGroupHeaderList& table : Groups)
        records += table.size();
    body += OSCommon::WriteWordValue(stream, static_cast<std::uint16_t>(records));
    for (const tGroupHeaderList& table : Groups)
        for (const tTutorGroupHeaderV6& record : table) {
            body += OSCommon::WriteWordValue(stream, record.GroupNumber);
            body += OSCommon::WriteWordValue(stream, record.LessonCount);
            body += OSCommon::WriteByteValue(stream, record.Area);
            body += OSCommon::WriteString16(stream, record.Name);
            body += OSCommon::WriteString16(stream, record.Spare);
        }
    // Stores the derived title, so an untitled course with a file name has that name as its real
    // title once it is read back.
    body += OSCommon::WriteString16(stream, GetTitle());
    body += OSCommon::WriteString16(stream, Description);
    body += OSCommon::WriteString16(stream, Author);
    (void)OSCommon::PatchChunkSize(stream, position, static_cast<std::uint32_t>(body));
    // The chunk's ID and size take four bytes each and are not part of the stored size.
    return body + 8;
}

bool tTutorHeaderV6::ReadBody(tStream& stream)
{
    std::uint16_t grouping = 0;
    std::uint32_t courseId = 0;
    std::uint16_t count = 0;
    // The order must match WriteChunk. CreationTime is read straight into the member, while the
    // grouping and course ID are set only once all four fields have been read.
    if (!OSCommon::ReadWordChecked(stream, grouping) || !ReadDouble(stream, CreationTime)
        || !OSCommon::ReadLongwordChecked(stream, courseId) || !OSCommon::ReadWordChecked(stream, count))
        return false;
    Grouping = static_cast<std::uint8_t>(grouping & 0xFF);
    CourseID = courseId;
    for (std::uint16_t i = 0; i < count; ++i) {
        tTutorGroupHeaderV6 record;
        if (!OSCommon::ReadWordChecked(stream, record.GroupNumber) || !OSCommon::ReadWordChecked(stream, record.LessonCount)
            || !OSCommon::ReadByteChecked(stream, record.Area) || !ReadText(stream, record.Name)
            || !ReadText(stream, record.Spare))
            return false;
        // Checked only after the whole record is read, so that the next one starts at the right
        // byte even when this one is dropped.
        if (record.Area < kTutorAreaCount)
            Groups[record.Area].push_back(std::move(record));
    }
    (void)OSCommon::ReadString16(stream, Title);   // the texts are not checked
    (void)OSCommon::ReadString16(stream, Description);
    (void)OSCommon::ReadString16(stream, Author);
    // Set only here, so a body that fails earlier leaves the marker as it was.
    FormatMarker = kTutorFormatChunks;
    return true;
}

bool tTutorHeaderV6::ReadOldHeader(tStream& stream)
{
    std::uint8_t record[kOldTutorHeaderSize];
    if (!stream.ReadExact(record, sizeof record))
        return false;
    // Each text is a length byte followed by its maximum number of characters: 0 + 1 + 51 = 52 for
    // the description, 52 + 1 + 255 = 308 for the author, 308 + 1 + 39 = 348 for the start
    // indexes.
    FormatMarker = kTutorFormatOld;
    Title = OSCommon::ShortStringToText(record, 51, false);
    Description = OSCommon::ShortStringToText(record + 52, 255, false);
    Author = OSCommon::ShortStringToText(record + 308, 39, false);
    // Must come before the loop below, which writes to element 0 of each area's table.
    InitAreaGroups(true);
    const auto start = [&](int index) {   // s1 .. s13
        // Signed 16-bit value, low byte first; index 1 is at offset 348 and index 13 at 372.
        return static_cast<std::int16_t>(record[348 + 2 * (index - 1)] | record[349 + 2 * (index - 1)] << 8);
    };
    for (int area = 1; area <= 12; ++area) {
        // An area's lessons run up to the next area's start, so starts of 1 and 6 give 5 lessons.
        // Thirteen starts cover twelve areas; areas 13 and 14 keep a count of 0.
        const int count = start(area + 1) - start(area);
        if (count < 0)
            return false;   // damaged start indexes
        Groups[static_cast<std::size_t>(area)][0].LessonCount = static_cast<std::uint16_t>(count);
    }
    return true;
}

std::unique_ptr<tTutorHeaderV6> TutorAxs::ReadCourseHeader(const std::string& fileName)
{
    const std::string path = DataAxs::ExpandPathMacros(fileName);
    if (path.empty() || !Files::IsRegularFile(path))
        return nullptr;
    std::unique_ptr<tFileStream> file = tFileStream::OpenRead(path);
    if (!file)
        return nullptr;
    auto header = std::make_unique<tTutorHeaderV6>();
    std::uint32_t id = 0;
    std::uint32_t size = 0;
    if (OSCommon::ReadChunkHeader(*file, id, size)
        && (id == OSCommon::ChunkId("CXTF") || id == OSCommon::ChunkId("CC61"))) {
        // The header must be the first chunk inside the container.
        if (!OSCommon::ReadChunkHeader(*file, id, size) || id != OSCommon::ChunkId("CXTH"))
            return nullptr;
        // The body is read inside its own bounds (and never beyond the file).
        const std::int64_t bytes = std::min<std::int64_t>(size, file->Size() - file->Position());
        if (bytes <= 0)   // CopyFrom would take 0 as the whole file
            return nullptr;
        // Reading from a copy of just this body keeps a wrong text length from running into the
        // next chunk.
        tMemoryStream body;
        (void)body.CopyFrom(*file, bytes);
        body.Seek(0, tSeekOrigin::soBeginning);
        if (!header->ReadBody(body))
            return nullptr;
    } else {
        std::uint16_t magic = 0;
        // The older format has no chunk header, so the bytes tried above are read again, first as
        // the magic word; the record follows directly after it.
        file->Seek(0, tSeekOrigin::soBeginning);
        if (!OSCommon::ReadWordChecked(*file, magic) || magic != kTutorFormatOld || !header->ReadOldHeader(*file))
            return nullptr;
    }
    header->FileName = path;
    return header;
}
