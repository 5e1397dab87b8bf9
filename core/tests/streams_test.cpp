#include "core/streams.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/temp_folder.h"

using namespace OSCommon;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes BytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// A memory stream that refuses to move back, as a pipe would.
class ForwardOnlyStream : public tMemoryStream {
public:
    std::int64_t Seek(std::int64_t offset, tSeekOrigin origin) override
    {
        if (origin == tSeekOrigin::soBeginning && offset < Position())
            return -1;
        return tMemoryStream::Seek(offset, origin);
    }
};

// Writes a chunk with the given identifier whose body is produced by body().
template <typename Body>
std::uint32_t WriteChunk(tStream& s, std::uint32_t id, Body body)
{
    WriteLongwordValue(s, id);
    std::int64_t position = 0;
    BeginChunk(s, position);
    const std::uint32_t size = body();
    EXPECT_TRUE(PatchChunkSize(s, position, size));
    return size + 8;
}

}   // namespace

TEST(StreamIntegers, AreLittleEndianWithoutPadding)
{
    tMemoryStream s;
    EXPECT_EQ(WriteByteValue(s, 0xAB), 1);
    EXPECT_EQ(WriteWordValue(s, 0x1234), 2);
    EXPECT_EQ(WriteLongwordValue(s, 0xDEADBEEF), 4);
    EXPECT_EQ(WriteLongwordValue(s, static_cast<std::uint32_t>(-2)), 4);
    EXPECT_EQ(s.Bytes(), (Bytes{0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0xFE, 0xFF, 0xFF, 0xFF}));

    s.Seek(0, tSeekOrigin::soBeginning);
    std::uint8_t b = 0;
    std::uint16_t w = 0;
    std::uint32_t l = 0, m = 0;
    ASSERT_TRUE(ReadByteChecked(s, b) && ReadWordChecked(s, w) && ReadLongwordChecked(s, l)
                && ReadLongwordChecked(s, m));
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(l, 0xDEADBEEFu);
    EXPECT_EQ(static_cast<std::int32_t>(m), -2);
}

TEST(StreamIntegers, ShortReadsFail)
{
    struct Case { std::size_t available; bool word; bool longword; };
    const Case cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, true, false}};
    for (const auto& c : cases) {
        tMemoryStream a(Bytes(c.available, 0x11));
        tMemoryStream b(Bytes(c.available, 0x11));
        std::uint16_t w;
        std::uint32_t l;
        EXPECT_EQ(ReadWordChecked(a, w), c.word) << c.available;
        EXPECT_EQ(ReadLongwordChecked(b, l), c.longword) << c.available;
    }
}

TEST(String16, EmptyTextIsTwoZeroBytes)
{
    tMemoryStream s;
    EXPECT_EQ(WriteString16(s, ""), 2);
    EXPECT_EQ(s.Bytes(), (Bytes{0, 0}));
    s.Seek(0, tSeekOrigin::soBeginning);
    std::string text = "old";
    EXPECT_EQ(ReadString16(s, text), 2);
    EXPECT_EQ(text, "");
}

TEST(String16, RoundTripsUtf8AndStopsAtZeroByte)
{
    tMemoryStream s;
    const std::string withZero("ab\0cd", 5);
    EXPECT_EQ(WriteString16(s, "Grüße"), 2 + 7);
    EXPECT_EQ(WriteString16(s, withZero), 2 + 5);
    WriteByteValue(s, 0x5A);
    s.Seek(0, tSeekOrigin::soBeginning);

    std::string text;
    EXPECT_EQ(ReadString16(s, text), 9);
    EXPECT_EQ(text, "Grüße");
    EXPECT_EQ(ReadString16(s, text), 7);
    EXPECT_EQ(text, "ab");
    std::uint8_t after = 0;
    ASSERT_TRUE(ReadByteChecked(s, after));   // all five bytes were consumed
    EXPECT_EQ(after, 0x5A);
}

TEST(String16, TruncatedInput)
{
    std::string text = "keep";
    tMemoryStream lengthOnly(Bytes{5});
    EXPECT_EQ(ReadString16(lengthOnly, text), 0);
    EXPECT_EQ(text, "keep");

    tMemoryStream shortBody(Bytes{5, 0, 'a', 'b'});
    EXPECT_EQ(ReadString16(shortBody, text), 4);
    EXPECT_EQ(text, "ab");
}

TEST(String16, OverlongTextNeverWrapsTheLength)
{
    // 65,534 ASCII bytes and then a 3-byte character: the cut must drop the
    // whole character, not store 65,537 mod 65,536 = 1.
    const std::string text = std::string(65534, 'a') + "€" + "tail";
    tMemoryStream s;
    const int written = WriteString16(s, text);
    WriteWordValue(s, 0xBEEF);
    EXPECT_EQ(written, 2 + 65534);

    s.Seek(0, tSeekOrigin::soBeginning);
    std::string back;
    EXPECT_EQ(ReadString16(s, back), written);
    EXPECT_EQ(back, std::string(65534, 'a'));
    std::uint16_t marker = 0;
    ASSERT_TRUE(ReadWordChecked(s, marker));
    EXPECT_EQ(marker, 0xBEEF);

    tMemoryStream exact;
    EXPECT_EQ(WriteString16(exact, std::string(65535, 'z')), 2 + 65535);
}

namespace {

// The four characters of an identifier, low byte first.
std::string ChunkIdToString(std::uint32_t id)
{
    std::string text(4, '\0');
    for (int i = 0; i < 4; ++i)
        text[static_cast<std::size_t>(i)] = static_cast<char>((id >> (8 * i)) & 0xFF);
    return text;
}

}   // namespace

TEST(Chunks, IdentifierSpellsCharactersInFileOrder)
{
    tMemoryStream s;
    WriteLongwordValue(s, ChunkId("CXTD"));
    EXPECT_EQ(s.Bytes(), BytesOf("CXTD"));
    EXPECT_EQ(ChunkIdToString(ChunkId("CXTD")), "CXTD");
}

TEST(Chunks, EmptyBodyIsIdentifierAndZeroSize)
{
    tMemoryStream s;
    EXPECT_EQ(WriteChunk(s, ChunkId("EMPT"), [] { return 0u; }), 8u);
    EXPECT_EQ(s.Bytes(), (Bytes{'E', 'M', 'P', 'T', 0, 0, 0, 0}));
}

TEST(Chunks, NestedSizesIncludeInnerHeadersAndReadBack)
{
    tMemoryStream s;
    WriteByteValue(s, 0x77);   // the chunk need not start at 0
    const std::uint32_t total = WriteChunk(s, ChunkId("OUTR"), [&] {
        std::uint32_t size = WriteString16(s, "abc");
        size += WriteChunk(s, ChunkId("INNR"), [&] { return std::uint32_t(WriteLongwordValue(s, 42)); });
        return size;
    });
    EXPECT_EQ(total, 8u + 5u + 12u);
    EXPECT_EQ(s.Size(), 1 + 25);
    EXPECT_EQ(s.Position(), s.Size());   // patched and moved back to the end

    s.Seek(1, tSeekOrigin::soBeginning);
    std::uint32_t id = 0, size = 0;
    ASSERT_TRUE(ReadChunkHeader(s, id, size));
    EXPECT_EQ(id, ChunkId("OUTR"));
    EXPECT_EQ(size, 17u);
    s.Seek(5, tSeekOrigin::soCurrent);   // pass over the text to the inner chunk
    ASSERT_TRUE(ReadChunkHeader(s, id, size));
    EXPECT_EQ(id, ChunkId("INNR"));
    EXPECT_EQ(size, 4u);
}

TEST(Chunks, HeaderOfTruncatedStream)
{
    struct Case { Bytes data; bool ok; bool sizeZero; };
    const Case cases[] = {
        {{'A', 'B'}, false, true},                   // identifier incomplete: size 0
        {{'A', 'B', 'C', 'D', 1, 0}, false, false},  // size incomplete
        {{'A', 'B', 'C', 'D', 1, 0, 0, 0}, true, false},
    };
    for (const auto& c : cases) {
        tMemoryStream s(c.data);
        std::uint32_t id = 0, size = 99;
        EXPECT_EQ(ReadChunkHeader(s, id, size), c.ok) << c.data.size();
        if (c.sizeZero) {
            EXPECT_EQ(size, 0u);
        }
    }
}

TEST(Chunks, PatchFailsWhenStreamCannotMoveBack)
{
    ForwardOnlyStream s;
    WriteLongwordValue(s, ChunkId("PIPE"));
    std::int64_t position = 0;
    EXPECT_EQ(BeginChunk(s, position), 4);
    EXPECT_EQ(position, 4);
    WriteLongwordValue(s, 7);
    EXPECT_FALSE(PatchChunkSize(s, position, 4));
    EXPECT_EQ(s.Bytes(), (Bytes{'P', 'I', 'P', 'E', 0, 0, 0, 0, 7, 0, 0, 0}));
}

TEST(CharFields, FitAtCharacterBoundaries)
{
    struct Case { std::string text; int highIndex; std::string stored; };
    const Case cases[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abcd"},              // exactly full: no terminator
        {"abcdé", 4, "abcd"},             // the two-byte é does not fit whole
        {"ab€", 3, "ab"},                 // three-byte character
        {"a\xF0\x9F\x8E\xB5", 3, "a"},    // four-byte character is never split
        {"a\xF0\x9F\x8E\xB5", 4, "a\xF0\x9F\x8E\xB5"},
        {"", 2, ""},
    };
    for (const auto& c : cases) {
        std::vector<char> field(static_cast<std::size_t>(c.highIndex) + 1, '\x7F');
        EXPECT_EQ(StringToCharArray(c.text, field.data(), c.highIndex), static_cast<int>(c.stored.size()))
            << c.text;
        std::vector<char> expected(field.size(), '\0');
        std::copy(c.stored.begin(), c.stored.end(), expected.begin());
        EXPECT_EQ(field, expected) << c.text;   // freed bytes are zero
        EXPECT_EQ(CharArrayToString(field.data(), c.highIndex), c.stored);
    }
}

TEST(CharFields, FitLeavesBytesAfterTerminatorAlone)
{
    char buffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(FitUTF8ToBuffer("ab", buffer, 5), 2);
    EXPECT_EQ(std::string(buffer, 6), std::string("ab\0xxx", 6));
}

TEST(CharFields, ReadingAFullFieldStopsAtItsEnd)
{
    const char record[] = {'a', 'b', 'c', 'd', 'e', 'f'};
    EXPECT_EQ(CharArrayToString(record, 3), "abcd");
    EXPECT_EQ(BytesToString(Bytes{'h', 'i', 0, 'x'}), "hi");
    EXPECT_EQ(BytesToString(StringToBytes("whole")), "whole");
}

TEST(TruncateUTF8, CutsAtCharacterBoundary)
{
    struct Case { std::string text; int n; std::string out; };
    const Case cases[] = {
        {"hello", 0, ""}, {"hello", 3, "hel"}, {"hello", 10, "hello"},
        {"héllo", 2, "h"}, {"héllo", 3, "hé"}, {"\xF0\x9F\x8E\xB5!", 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TruncateUTF8(c.text, c.n), c.out) << c.text << " " << c.n;
}

TEST(MemoryStream, SeekPastEndThenWriteZeroFills)
{
    tMemoryStream s;
    EXPECT_EQ(s.Seek(3, tSeekOrigin::soBeginning), 3);
    WriteByteValue(s, 9);
    EXPECT_EQ(s.Bytes(), (Bytes{0, 0, 0, 9}));
    EXPECT_EQ(s.Seek(-1, tSeekOrigin::soBeginning), -1);
    EXPECT_EQ(s.Seek(-2, tSeekOrigin::soEnd), 2);
    ASSERT_TRUE(s.SetSize(1));
    EXPECT_EQ(s.Position(), 1);
    std::uint8_t b;
    EXPECT_FALSE(ReadByteChecked(s, b));
}

TEST(FileStream, WritesTheSameBytesAsMemoryAndReadsBack)
{
    const TempFolder dir("streams");
    const auto write = [](tStream& s) {
        WriteChunk(s, ChunkId("CXTD"), [&] { return std::uint32_t(WriteString16(s, "Dur") + WriteWordValue(s, 3)); });
    };
    tMemoryStream memory;
    write(memory);
    {
        auto file = tFileStream::Create(dir.Path("chunk.bin"));
        ASSERT_NE(file, nullptr);
        write(*file);
        EXPECT_EQ(file->Size(), memory.Size());
    }
    tMemoryStream loaded;
    ASSERT_TRUE(loaded.LoadFromFile(dir.Path("chunk.bin")));
    EXPECT_EQ(loaded.Bytes(), memory.Bytes());

    auto file = tFileStream::OpenReadWrite(dir.Path("chunk.bin"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Seek(8, tSeekOrigin::soBeginning), 8);
    std::string text;
    EXPECT_EQ(ReadString16(*file, text), 5);
    EXPECT_EQ(text, "Dur");
    ASSERT_TRUE(file->SetSize(4));
    EXPECT_EQ(file->Position(), 4);
    EXPECT_EQ(file->Size(), 4);
}

TEST(FileStream, MissingFileGivesNoStream)
{
    const TempFolder dir("streams");
    EXPECT_EQ(tFileStream::OpenRead(dir.Path("none")), nullptr);
    tMemoryStream s;
    EXPECT_FALSE(s.LoadFromFile(dir.Path("none")));
}

TEST(StreamCopy, CountZeroCopiesWholeSourceFromStart)
{
    tMemoryStream source(BytesOf("abcdef"));
    source.Seek(4, tSeekOrigin::soBeginning);
    tMemoryStream target;
    EXPECT_EQ(target.CopyFrom(source, 0), 6);
    EXPECT_EQ(target.Bytes(), BytesOf("abcdef"));

    source.Seek(1, tSeekOrigin::soBeginning);
    tMemoryStream part;
    EXPECT_EQ(part.CopyFrom(source, 2), 2);
    EXPECT_EQ(part.Bytes(), BytesOf("bc"));
    EXPECT_EQ(source.ReadRemaining(), BytesOf("def"));
}
