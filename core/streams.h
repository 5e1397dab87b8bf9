#pragma once

// Seekable byte streams and the little-endian primitives every stored format
// of the program is built from: integers of 1, 2 and 4 bytes, String16, fixed
// character fields and chunks (identifier, 32-bit size, body). A stream is
// used by one thread at a time; the OSCommon functions keep no state.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class tSeekOrigin { soBeginning, soCurrent, soEnd };

// Abstract seekable byte stream. Reads and writes report how many bytes they
// moved; they never throw.
class tStream {
public:
    virtual ~tStream() = default;

    // Reads up to size bytes into buffer; returns the count read (0 at the end
    // or on an error).
    virtual std::size_t Read(void* buffer, std::size_t size) = 0;
    // Writes size bytes; returns the count the stream accepted.
    virtual std::size_t Write(const void* buffer, std::size_t size) = 0;
    // Moves the position; returns the new position, or -1 when it cannot move
    // there (a negative target, a failing file). Positions past the end are
    // allowed; a later write fills the gap with zero bytes.
    virtual std::int64_t Seek(std::int64_t offset, tSeekOrigin origin) = 0;
    virtual std::int64_t Position() const = 0;
    virtual std::int64_t Size() const = 0;
    // Cuts or extends (zero-filled) the stream; the position is kept, except
    // that it moves back to the new end when it lay beyond it.
    virtual bool SetSize(std::int64_t size) = 0;

    // True only when all size bytes were read.
    bool ReadExact(void* buffer, std::size_t size) { return Read(buffer, size) == size; }
    // Copies count bytes from source's current position; count 0 copies the
    // whole source from its start. Returns the bytes copied.
    std::int64_t CopyFrom(tStream& source, std::int64_t count);
    // Reads from the current position to the end.
    std::vector<std::uint8_t> ReadRemaining();
};

// Growable in-memory byte buffer.
class tMemoryStream : public tStream {
public:
    tMemoryStream() = default;
    explicit tMemoryStream(std::vector<std::uint8_t> bytes) : m_data(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t size) override;
    std::size_t Write(const void* buffer, std::size_t size) override;
    std::int64_t Seek(std::int64_t offset, tSeekOrigin origin) override;
    std::int64_t Position() const override { return m_position; }
    std::int64_t Size() const override { return static_cast<std::int64_t>(m_data.size()); }
    bool SetSize(std::int64_t size) override;

    const std::uint8_t* Memory() const { return m_data.data(); }
    std::uint8_t* Memory() { return m_data.data(); }
    const std::vector<std::uint8_t>& Bytes() const { return m_data; }
    // Empties the stream and moves to position 0.
    void Clear();
    // Replaces the contents by the whole file; position 0. False when the file
    // cannot be read (the stream is then empty).
    bool LoadFromFile(const std::string& path);
    // Writes all bytes to a new or truncated file.
    bool SaveToFile(const std::string& path) const;

private:
    std::vector<std::uint8_t> m_data;
    std::int64_t m_position = 0;   // may lie beyond m_data.size()
};

// Stream over a POSIX file descriptor it owns. The descriptor may carry an
// open-file-description lock; closing it in the destructor releases the lock.
class tFileStream : public tStream {
public:
    explicit tFileStream(int fd) : m_fd(fd) {}
    ~tFileStream() override;
    tFileStream(const tFileStream&) = delete;
    tFileStream& operator=(const tFileStream&) = delete;

    // Plain opens without locks, for tools and tests; nullptr on failure
    // (errno tells why).
    static std::unique_ptr<tFileStream> OpenRead(const std::string& path);
    static std::unique_ptr<tFileStream> OpenReadWrite(const std::string& path);
    // Creates or truncates the file (mode 0666 before the umask).
    static std::unique_ptr<tFileStream> Create(const std::string& path);

    std::size_t Read(void* buffer, std::size_t size) override;
    std::size_t Write(const void* buffer, std::size_t size) override;
    std::int64_t Seek(std::int64_t offset, tSeekOrigin origin) override;
    std::int64_t Position() const override;
    std::int64_t Size() const override;
    bool SetSize(std::int64_t size) override;

    int Handle() const { return m_fd; }
    // Flushes the file's data to the disk (before a rename that replaces a file).
    bool Sync();

private:
    int m_fd;   // owned; -1 when none
};

namespace OSCommon {

// Chunk identifier from its four characters in file order: ChunkId("CXTD").
constexpr std::uint32_t ChunkId(const char (&id)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(id[0]))
         | static_cast<std::uint32_t>(static_cast<unsigned char>(id[1])) << 8
         | static_cast<std::uint32_t>(static_cast<unsigned char>(id[2])) << 16
         | static_cast<std::uint32_t>(static_cast<unsigned char>(id[3])) << 24;
}

// Little-endian integers. Reads are true only when the full width was read
// (the value is undefined otherwise); writes return the bytes accepted.
bool ReadByteChecked(tStream& stream, std::uint8_t& value);
bool ReadWordChecked(tStream& stream, std::uint16_t& value);
bool ReadLongwordChecked(tStream& stream, std::uint32_t& value);
int WriteByteValue(tStream& stream, std::uint8_t value);
int WriteWordValue(tStream& stream, std::uint16_t value);
int WriteLongwordValue(tStream& stream, std::uint32_t value);

// Largest text a String16 can hold.
constexpr int kMaxString16Bytes = 65535;
// 16-bit byte count and the UTF-8 bytes. Returns the bytes consumed: 0 when
// the length could not be read (text unchanged), 2 for an empty text, else 2
// plus the text bytes read; the text keeps the bytes before the first zero.
int ReadString16(tStream& stream, std::string& text);
// Returns 2 plus the text bytes written. A text longer than kMaxString16Bytes
// is cut at a character boundary to fit, so the length field never wraps.
int WriteString16(tStream& stream, std::string_view text);

// Chunk header: identifier and body size. Cannot read the identifier: size 0
// and false; identifier but no size: false, size undefined.
bool ReadChunkHeader(tStream& stream, std::uint32_t& id, std::uint32_t& size);
// Writes the zero placeholder of a chunk or block size and returns its
// offset through position; returns the bytes written (4).
int BeginChunk(tStream& stream, std::int64_t& position);
// Writes size at the offset BeginChunk returned and moves back to the end of
// the body. False when the stream could not be repositioned.
bool PatchChunkSize(tStream& stream, std::int64_t position, std::uint32_t size);

std::vector<std::uint8_t> StringToBytes(std::string_view text);
// Text of the bytes before the first zero byte (all of them when none is zero).
std::string BytesToString(const std::vector<std::uint8_t>& bytes);

// Fixed character fields of highIndex + 1 bytes inside records: UTF-8, cut at
// a character boundary, zero-filled, no terminator when full.
std::string CharArrayToString(const char* field, int highIndex);
std::string CharArrayToString(const std::uint8_t* field, int highIndex);
// Stores the text and zero-fills the rest of the field; returns the text bytes stored.
int StringToCharArray(std::string_view text, char* field, int highIndex);
int StringToCharArray(std::string_view text, std::uint8_t* field, int highIndex);
// Copies the longest whole-character prefix of the text that fits into
// highIndex + 1 bytes, plus one zero byte when there is room; the bytes after
// that are left as they were. Returns the text bytes stored.
int FitUTF8ToBuffer(std::string_view text, char* buffer, int highIndex);
int FitUTF8ToBuffer(std::string_view text, std::uint8_t* buffer, int highIndex);
// The text shortened to at most n bytes at a character boundary.
std::string TruncateUTF8(std::string_view text, int n);

}   // namespace OSCommon
