/*
 * Byte streams over memory and over file descriptors, with helpers that store numbers, texts and
 * chunks in them. Memory and file streams answer the same Read, Write, Seek and SetSize calls, so
 * tStream::CopyFrom and the OSCommon helpers work on either. Trouble is reported through short
 * counts, -1, false or a null pointer, so callers have to look at the results. Multi-byte numbers
 * are put together byte by byte, lowest first, whatever the machine's own order. Texts that must
 * fit a limit are cut by FittingLength, and those read from fields or buffers end at their first
 * zero byte.
 */
#include "core/streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

// ---------------------------------------------------------------------------
// tStream

std::int64_t tStream::CopyFrom(tStream& source, std::int64_t count)
{
    // A count of 0 means the whole source from its beginning; any other count copies from where
    // the source stands. A negative count, or a Size of -1, never enters the loop and gives 0.
    if (count == 0) {
        if (source.Seek(0, tSeekOrigin::soBeginning) != 0)
            return 0;
        count = source.Size();
    }
    std::vector<std::uint8_t> buffer(64 * 1024);
    std::int64_t copied = 0;
    while (copied < count) {
        // The last block is cut to what is left: 150000 bytes go as 65536, 65536 and 18928.
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::int64_t>(count - copied, static_cast<std::int64_t>(buffer.size())));
        const std::size_t got = source.Read(buffer.data(), want);
        if (got == 0)
            break;
        const std::size_t put = Write(buffer.data(), got);
        copied += static_cast<std::int64_t>(put);
        // After a short write the source has already moved past all the bytes read, so its
        // position may be ahead of the returned count.
        if (put != got)
            break;
    }
    return copied;
}

std::vector<std::uint8_t> tStream::ReadRemaining()
{
    std::vector<std::uint8_t> bytes;
    // Zero or negative at or past the end, and also when Size fails with -1; the result is then
    // empty.
    const std::int64_t left = Size() - Position();
    if (left > 0)
        bytes.resize(static_cast<std::size_t>(left));
    // Shrinks the result to the bytes that really arrived, so a short read leaves no zero padding
    // at the end.
    bytes.resize(Read(bytes.data(), bytes.size()));
    return bytes;
}

// ---------------------------------------------------------------------------
// tMemoryStream

std::size_t tMemoryStream::Read(void* buffer, std::size_t size)
{
    const auto end = static_cast<std::int64_t>(m_data.size());
    // The position may lie past the end after a Seek. This test comes before the subtraction
    // below, which would otherwise go negative and turn into a huge size.
    if (size == 0 || m_position >= end)
        return 0;
    const std::size_t count = std::min(size, static_cast<std::size_t>(end - m_position));
    std::memcpy(buffer, m_data.data() + m_position, count);
    m_position += static_cast<std::int64_t>(count);
    return count;
}

std::size_t tMemoryStream::Write(const void* buffer, std::size_t size)
{
    if (size == 0)
        return 0;
    // Writing overwrites in place and grows the data only past its end. With 3 bytes stored and
    // the position at 5, writing 2 bytes gives 7, and bytes 3 and 4 become zero.
    const std::size_t end = static_cast<std::size_t>(m_position) + size;
    if (end > m_data.size())
        m_data.resize(end);   // also zero-fills a gap left by a seek past the end
    std::memcpy(m_data.data() + m_position, buffer, size);
    m_position = static_cast<std::int64_t>(end);
    return size;
}

// A target past the end is accepted and does not grow the data; only a later Write does. A target
// before the start gives -1 and leaves the position as it was.
std::int64_t tMemoryStream::Seek(std::int64_t offset, tSeekOrigin origin)
{
    std::int64_t base = 0;
    if (origin == tSeekOrigin::soCurrent)
        base = m_position;
    else if (origin == tSeekOrigin::soEnd)
        base = Size();
    const std::int64_t target = base + offset;
    if (target < 0)
        return -1;
    m_position = target;
    return m_position;
}

bool tMemoryStream::SetSize(std::int64_t size)
{
    if (size < 0)
        return false;
    m_data.resize(static_cast<std::size_t>(size));
    // Shrinking pulls the position back to the new end; growing adds zero bytes and leaves the
    // position alone.
    m_position = std::min(m_position, size);
    return true;
}

void tMemoryStream::Clear()
{
    m_data.clear();
    m_position = 0;
}

bool tMemoryStream::LoadFromFile(const std::string& path)
{
    // The old contents go first, so a failed load leaves an empty stream rather than the previous
    // data. After success the position is 0, ready for reading.
    Clear();
    const auto file = tFileStream::OpenRead(path);
    if (!file)
        return false;
    const std::int64_t size = file->Size();
    if (size < 0)
        return false;
    m_data.resize(static_cast<std::size_t>(size));
    if (!file->ReadExact(m_data.data(), m_data.size())) {
        Clear();
        return false;
    }
    return true;
}

bool tMemoryStream::SaveToFile(const std::string& path) const
{
    const auto file = tFileStream::Create(path);
    if (!file)
        return false;
    // Saves all the data whatever the current position, and a short write counts as failure.
    return file->Write(m_data.data(), m_data.size()) == m_data.size();
}

// ---------------------------------------------------------------------------
// tFileStream

namespace {

// Shared by the three ways to open. A call interrupted by a signal (EINTR) is simply repeated; any
// other error gives a null pointer. The descriptor passes to the stream, whose destructor closes
// it.
std::unique_ptr<tFileStream> OpenWithFlags(const std::string& path, int flags)
{
    int fd;
    do {
        fd = Files::OpenFile(path, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return nullptr;
    return std::make_unique<tFileStream>(fd);
}

}   // namespace

tFileStream::~tFileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<tFileStream> tFileStream::OpenRead(const std::string& path)
{
    return OpenWithFlags(path, O_RDONLY);
}

std::unique_ptr<tFileStream> tFileStream::OpenReadWrite(const std::string& path)
{
    return OpenWithFlags(path, O_RDWR);
}

std::unique_ptr<tFileStream> tFileStream::Create(const std::string& path)
{
    return OpenWithFlags(path, O_RDWR | O_CREAT | O_TRUNC);
}

std::size_t tFileStream::Read(void* buffer, std::size_t size)
{
    return static_cast<std::size_t>(Files::ReadFully(m_fd, buffer, static_cast<std::int64_t>(size)));
}

std::size_t tFileStream::Write(const void* buffer, std::size_t size)
{
    return static_cast<std::size_t>(Files::WriteFully(m_fd, buffer, static_cast<std::int64_t>(size)));
}

std::int64_t tFileStream::Seek(std::int64_t offset, tSeekOrigin origin)
{
    int whence = SEEK_SET;
    if (origin == tSeekOrigin::soCurrent)
        whence = SEEK_CUR;
    else if (origin == tSeekOrigin::soEnd)
        whence = SEEK_END;
    const off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

std::int64_t tFileStream::Position() const
{
    // Moving by 0 from the current place changes nothing and returns the offset.
    const off_t result = ::lseek(m_fd, 0, SEEK_CUR);
    return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

std::int64_t tFileStream::Size() const
{
    // Asks the descriptor rather than seeking to the end, so the position stays untouched.
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

bool tFileStream::SetSize(std::int64_t size)
{
    if (size < 0 || ::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
        return false;
    // ftruncate does not move the file offset. One beyond the new end is pulled back, as
    // tMemoryStream does: position 100 and size 40 end at 40.
    if (Position() > size)
        return Seek(size, tSeekOrigin::soBeginning) == size;
    return true;
}

bool tFileStream::Sync()
{
    return ::fsync(m_fd) == 0;
}

// ---------------------------------------------------------------------------
// OSCommon

namespace OSCommon {

namespace {

// UTF-8 continuation bytes have the bit pattern 10xxxxxx, which no first byte of a character has.
bool IsContinuationByte(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length of the longest prefix of at most capacity bytes that ends on a
// character boundary.
std::size_t FittingLength(std::string_view text, std::size_t capacity)
{
    if (text.size() <= capacity)
        return text.size();
    // text[n] is the first byte left out, and it exists because the text is longer than capacity.
    // While it continues a character, the cut moves back. For the bytes 61 C3 A9 and capacity 2,
    // A9 moves n to 1, where C3 starts a character, so only 61 is kept.
    std::size_t n = capacity;
    while (n > 0 && IsContinuationByte(static_cast<unsigned char>(text[n])))
        --n;
    return n;
}

// Without a zero byte all count bytes are taken, so a completely filled field needs no terminator.
std::string TextBeforeZero(const std::uint8_t* bytes, std::size_t count)
{
    const auto* end = std::find(bytes, bytes + count, std::uint8_t{0});
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(end - bytes));
}

}   // namespace

bool ReadByteChecked(tStream& stream, std::uint8_t& value)
{
    return stream.Read(&value, 1) == 1;
}

// Lowest byte first: 34 12 gives 0x1234. After a short read the missing bytes count as zero and
// the result is false, so value is set but must not be relied on.
bool ReadWordChecked(tStream& stream, std::uint16_t& value)
{
    std::uint8_t b[2] = {};
    const bool ok = stream.Read(b, 2) == 2;
    value = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return ok;
}

bool ReadLongwordChecked(tStream& stream, std::uint32_t& value)
{
    std::uint8_t b[4] = {};
    const bool ok = stream.Read(b, 4) == 4;
    // Each byte is widened before its shift; a plain byte would become a signed int, and 0x80 or
    // more shifted by 24 would not fit it.
    value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8
          | static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    return ok;
}

int WriteByteValue(tStream& stream, std::uint8_t value)
{
    return static_cast<int>(stream.Write(&value, 1));
}

int WriteWordValue(tStream& stream, std::uint16_t value)
{
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    return static_cast<int>(stream.Write(b, 2));
}

int WriteLongwordValue(tStream& stream, std::uint32_t value)
{
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                               static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return static_cast<int>(stream.Write(b, 4));
}

// Returns the bytes taken, length word included, or 0 with text untouched when that word is
// incomplete. A length of 5 with only "ab" following gives "ab" and 4.
int ReadString16(tStream& stream, std::string& text)
{
    std::uint16_t length = 0;
    if (!ReadWordChecked(stream, length))
        return 0;
    if (length == 0) {
        text.clear();
        return 2;
    }
    std::vector<std::uint8_t> buffer(length, 0);
    // A short read is not an error: the text is what arrived.
    const std::size_t got = stream.Read(buffer.data(), buffer.size());
    // The buffer starts zeroed, so the text also ends where a short read stopped. Bytes behind an
    // embedded zero are consumed and counted but dropped from the text.
    text = TextBeforeZero(buffer.data(), buffer.size());
    return 2 + static_cast<int>(got);
}

int WriteString16(tStream& stream, std::string_view text)
{
    // A longer text would store a wrapped length and misalign every later read.
    const std::size_t count = FittingLength(text, kMaxString16Bytes);
    // The stored length is that of the cut text, so it matches the bytes that follow. "abc" is
    // written as 03 00 61 62 63 and returns 5.
    int written = WriteWordValue(stream, static_cast<std::uint16_t>(count));
    if (count > 0)
        written += static_cast<int>(stream.Write(text.data(), count));
    return written;
}

// Both outputs are set even on failure, but they are meaningful only when the result is true.
bool ReadChunkHeader(tStream& stream, std::uint32_t& id, std::uint32_t& size)
{
    if (!ReadLongwordChecked(stream, id)) {
        size = 0;
        return false;
    }
    return ReadLongwordChecked(stream, size);
}

// Writes a zero as placeholder for the size and hands back its position, which PatchChunkSize
// needs once the contents are written.
int BeginChunk(tStream& stream, std::int64_t& position)
{
    position = stream.Position();
    return WriteLongwordValue(stream, 0);
}

bool PatchChunkSize(tStream& stream, std::int64_t position, std::uint32_t size)
{
    // The current position is remembered and restored, so writing goes on behind the chunk. With
    // the placeholder at 4 and the stream at 20, the size lands in bytes 4 to 7 and the stream
    // returns to 20. The size is stored as given, not worked out from the positions.
    const std::int64_t end = stream.Position();
    if (position < 0 || stream.Seek(position, tSeekOrigin::soBeginning) != position)
        return false;
    (void)WriteLongwordValue(stream, size);   // a failed write shows in the caller's counts
    return stream.Seek(end, tSeekOrigin::soBeginning) == end;
}

// Keeps zero bytes and adds no terminator; BytesToString stops at the first zero, so a text
// containing one does not survive the round trip.
std::vector<std::uint8_t> StringToBytes(std::string_view text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string BytesToString(const std::vector<std::uint8_t>& bytes)
{
    return TextBeforeZero(bytes.data(), bytes.size());
}

std::string CharArrayToString(const std::uint8_t* field, int highIndex)
{
    // highIndex is the last valid index, not the size: 15 means a field of 16 bytes. A negative
    // one means there is no field.
    if (field == nullptr || highIndex < 0)
        return {};
    return TextBeforeZero(field, static_cast<std::size_t>(highIndex) + 1);
}

std::string CharArrayToString(const char* field, int highIndex)
{
    return CharArrayToString(reinterpret_cast<const std::uint8_t*>(field), highIndex);
}

int FitUTF8ToBuffer(std::string_view text, std::uint8_t* buffer, int highIndex)
{
    if (buffer == nullptr || highIndex < 0)
        return 0;
    const std::size_t capacity = static_cast<std::size_t>(highIndex) + 1;
    // Cut on UTF-8 lead bytes rather than UTF-16 units, so a character outside
    // the BMP is never split into half a surrogate pair.
    const std::size_t count = FittingLength(text, capacity);
    std::memcpy(buffer, text.data(), count);
    // The terminator is written only if there is room, so a full buffer has none and the returned
    // count must be used. Bytes behind the terminator keep their old values.
    if (count < capacity)
        buffer[count] = 0;
    return static_cast<int>(count);
}

int FitUTF8ToBuffer(std::string_view text, char* buffer, int highIndex)
{
    return FitUTF8ToBuffer(text, reinterpret_cast<std::uint8_t*>(buffer), highIndex);
}

int StringToCharArray(std::string_view text, std::uint8_t* field, int highIndex)
{
    if (field == nullptr || highIndex < 0)
        return 0;
    const std::size_t capacity = static_cast<std::size_t>(highIndex) + 1;
    // The zeroed scratch makes the whole field defined: "abc" with highIndex 7 stores 3 letters
    // and 5 zeros and returns 3. Since text is read completely before field is written, the two
    // may overlap.
    std::vector<std::uint8_t> scratch(capacity, 0);
    const int count = FitUTF8ToBuffer(text, scratch.data(), highIndex);
    std::memcpy(field, scratch.data(), capacity);
    return count;
}

int StringToCharArray(std::string_view text, char* field, int highIndex)
{
    return StringToCharArray(text, reinterpret_cast<std::uint8_t*>(field), highIndex);
}

std::string TruncateUTF8(std::string_view text, int n)
{
    // n counts bytes, not characters, and a character that would cross the limit is left out
    // whole.
    if (n <= 0)
        return {};
    const std::size_t count = FittingLength(text, static_cast<std::size_t>(n));
    // As with a field, the text ends at its first zero byte.
    return std::string(text.substr(0, std::min(count, text.substr(0, count).find('\0'))));
}

}   // namespace OSCommon
