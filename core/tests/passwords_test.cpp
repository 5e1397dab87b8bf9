/*
 * Checks how passwords are kept in two forms: a reversible scramble in a fixed field, and a salted
 * PBKDF2 hash stored as text. The scramble tests go through DataAxs and depend on constants that
 * the settings store can replace, so one test installs a scratch store. The hash tests go through
 * Passwords and lower the iteration count with a scoped object to stay quick. Malformed or
 * oversized stored hashes must be refused rather than computed.
 */
#include "core/passwords.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <vector>

#include "core/regaccess.h"
#include "core/tests/user_fixtures.h"

namespace {

TEST(ScrambleShortString, RoundTripsAndCutsAt31Bytes)
{
    struct Case {
        std::string text, back;
    };
    const Case cases[] = {
        {"", ""},
        {"secret", "secret"},
        {std::string(40, 'a'), std::string(31, 'a')},
        // 15 two-byte characters are 30 bytes; the 16th would pass 31.
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9",
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
         "\xc3\xa9\xc3\xa9"},
    };
    for (const Case& c : cases) {
        tScrambledField field{};
        DataAxs::ScrambleShortString(c.text, field);
        // The length byte stays readable and holds the size after the cut: 40 letters give 31, and
        // 16 two-byte characters give 30 because a character is not split.
        EXPECT_EQ(field[0], c.back.size());
        EXPECT_EQ(DataAxs::UnscrambleShortString(field), c.back);
        // An empty text has no first character whose stored form could be compared.
        if (!c.text.empty()) {
            EXPECT_NE(field[1], static_cast<std::uint8_t>(c.text[0]));   // not stored plainly
        }
    }
}

TEST(ScrambleShortString, LengthByteAbove31StaysInsideField)
{
    // A damaged field claims 255 characters. The length has to be capped at 31 before any copying,
    // or the read would run past the array.
    tScrambledField field{};
    field.fill(0x55);
    field[0] = 255;
    EXPECT_LE(DataAxs::UnscrambleShortString(field).size(), 31u);
}

TEST(ScrambleShortString, ConstantsComeFromSettings)
{
    ScratchDataFolder folder;
    tOSregAccess store(folder.root + "reg/");
    ScopedOSregAccess scoped(store);
    // The first field is scrambled with the built-in constants, the second after the addend has
    // changed. Unscrambling the second shows that both directions read the setting at the time of
    // the call.
    tScrambledField before{}, after{};
    DataAxs::ScrambleShortString("abc", before);
    ASSERT_TRUE(store.IniFile()->WriteInteger(kMainKeyPath, "ScrambleAddend", 1));
    DataAxs::ScrambleShortString("abc", after);
    EXPECT_NE(before, after);
    EXPECT_EQ(DataAxs::UnscrambleShortString(after), "abc");
    EXPECT_EQ(DataAxs::UserFileKeyHex(), DataAxs::kDefaultUserFileKey);
    // The key is written in lower case and comes back in upper case, so callers see one spelling.
    ASSERT_TRUE(store.IniFile()->WriteString(kMainKeyPath, "UserFileKey", "00112233445566778899aabbccddeeff"));
    EXPECT_EQ(DataAxs::UserFileKeyHex(), "00112233445566778899AABBCCDDEEFF");
}

TEST(PasswordHash, SaltedAndVerifiedExactly)
{
    // The full count once; the checks below run with a small count.
    EXPECT_EQ(Passwords::HashPassword("Geheim1").rfind("pbkdf2-sha256$600000$", 0), 0u);
    Passwords::ScopedIterations fast(50);
    const std::string a = Passwords::HashPassword("Geheim1");
    const std::string b = Passwords::HashPassword("Geheim1");
    EXPECT_NE(a, b);   // a fresh salt each time
    EXPECT_TRUE(Passwords::VerifyPassword(a, "Geheim1"));
    EXPECT_FALSE(Passwords::VerifyPassword(a, "geheim1"));
    EXPECT_FALSE(Passwords::VerifyPassword(a, ""));
}

TEST(PasswordHash, MalformedStoredValuesNeverMatch)
{
    Passwords::ScopedIterations fast(10);
    const std::string good = Passwords::HashPassword("x");
    // In order: plain text equal to the password, a bare prefix, a zero count, a salt that is not
    // hex, a hash short of one digit, and an empty hash.
    const std::string bad[] = {"x", "pbkdf2-sha256$", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$10$zz$00",
                               good.substr(0, good.size() - 1), "pbkdf2-sha256$10$00$"};
    for (const std::string& stored : bad)
        EXPECT_FALSE(Passwords::VerifyPassword(stored, "x")) << stored;
    // No password is stored as an empty string, not as a hash of nothing, and that string matches
    // the empty password.
    EXPECT_TRUE(Passwords::VerifyPassword("", ""));
    EXPECT_EQ(Passwords::HashPassword(""), "");
    EXPECT_TRUE(Passwords::EqualConstantTime("abc", "abc"));
    EXPECT_FALSE(Passwords::EqualConstantTime("abc", "abd"));
    EXPECT_FALSE(Passwords::EqualConstantTime("abc", "abcd"));
}

// A planted profile chose its own iteration count and hash length, and each
// login took minutes. Values beyond the program's bounds never match, even
// when they hash the right password.
TEST(PasswordHash, StoredCountsAndLengthsAreBounded)
{
    // Builds a stored value without HashPassword, so that counts and lengths it would not produce
    // can be tried with a correct hash. Each byte becomes two hex digits, high half first: 0x5A
    // gives "5a".
    const auto stored = [&](int iterations, std::size_t length, std::size_t saltBytes = 16) {
        std::vector<std::uint8_t> hash(length);
        const std::vector<std::uint8_t> s(saltBytes, 0x5A);
        EXPECT_EQ(PKCS5_PBKDF2_HMAC("pw", 2, s.data(), static_cast<int>(s.size()), iterations, EVP_sha256(),
                                    static_cast<int>(length), hash.data()),
                  1);
        std::string text = "pbkdf2-sha256$" + std::to_string(iterations) + "$";
        for (std::uint8_t b : s)
            text += "0123456789abcdef"[b >> 4], text += "0123456789abcdef"[b & 15];
        text += "$";
        for (std::uint8_t b : hash)
            text += "0123456789abcdef"[b >> 4], text += "0123456789abcdef"[b & 15];
        return text;
    };
    // This accepted value proves the helper's format, so the refusals below come from the bounds
    // alone.
    EXPECT_TRUE(Passwords::VerifyPassword(stored(20, 32), "pw"));
    EXPECT_FALSE(Passwords::VerifyPassword(stored(20, 33), "pw"));
    EXPECT_FALSE(Passwords::VerifyPassword(stored(20, 31), "pw"));
    EXPECT_FALSE(Passwords::VerifyPassword(stored(20, 32, 65), "pw"));
    EXPECT_FALSE(Passwords::VerifyPassword(stored(Passwords::kMaxIterations + 1, 32), "pw"));
    // Written by hand because computing two billion rounds would stall the test. The 64 digits are
    // a hash of the accepted 32 bytes.
    EXPECT_FALSE(Passwords::VerifyPassword("pbkdf2-sha256$2000000000$00$" + std::string(64, '0'), "pw"));
}

}  // namespace
