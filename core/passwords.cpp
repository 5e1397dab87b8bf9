/*
 * Turns passwords into salted PBKDF2-SHA256 text and checks them, and separately scrambles short
 * strings reversibly into fixed byte fields. The scramble numbers and the user file key come from
 * the settings store, with built-in defaults when an entry is missing or malformed. Hashing takes
 * its iteration count from one shared variable and writes it into the result, so checking relies
 * on the stored text alone. Scrambling stores no parameters, so a field reads back correctly only
 * under the settings it was written with.
 */
#include "core/passwords.h"

#include <cctype>
#include <charconv>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/regaccess.h"
#include "core/streams.h"

namespace {

int g_iterations = Passwords::kDefaultIterations;

// A missing store gives the same empty text as an empty entry, so callers need one fallback path
// for both.
std::string ReadSetting(std::string_view name)
{
    tOSregAccess* store = OSregAccess();
    if (!store || !store->IniFile())
        return {};
    return store->IniFile()->ReadString(kMainKeyPath, name, "");
}

int ByteSetting(std::string_view name, int defaultValue)
{
    const std::string text = ReadSetting(name);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing characters: "12x" parses as 12 but stops early, so the default
    // is used, as it is for "256" or "-1".
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 || value > 255)
        return defaultValue;
    return value;
}

std::string ToHex(const std::uint8_t* bytes, std::size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// An odd length leaves out untouched, but a bad digit leaves the bytes decoded so far, so use out
// only on true.
bool FromHex(std::string_view hex, std::vector<std::uint8_t>& out)
{
    if (hex.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
        // For "4g" the parser accepts 4 and stops at g; without the end test that pair would pass
        // as a byte.
        if (error != std::errc() || end != hex.data() + i + 2)
            return false;
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return true;
}

bool Derive(std::string_view password, const std::vector<std::uint8_t>& salt, int iterations,
            std::vector<std::uint8_t>& out, std::size_t length)
{
    out.assign(length, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(length),
                             out.data()) == 1;
}

}  // namespace

namespace DataAxs {

int ScrambleMultiplier() { return ByteSetting("ScrambleMultiplier", kDefaultScrambleMultiplier); }
int ScrambleAddend() { return ByteSetting("ScrambleAddend", kDefaultScrambleAddend); }

std::string UserFileKeyHex()
{
    std::string key = ReadSetting("UserFileKey");
    std::vector<std::uint8_t> bytes;
    // The decoded bytes are dropped; decoding only proves that all 32 characters are hex digits.
    if (key.size() != 32 || !FromHex(key, bytes))
        return std::string(kDefaultUserFileKey);
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Byte 0 holds the length and the text follows from byte 1. Each byte is shifted by position,
// modulo 256: with multiplier 3 and addend 5, "AA" (65, 65) is stored as 73, 76.
void ScrambleShortString(std::string_view text, tScrambledField& field)
{
    const std::string cut = OSCommon::TruncateUTF8(text, 31);
    const int m = ScrambleMultiplier();
    const int a = ScrambleAddend();
    field.fill(0);
    field[0] = static_cast<std::uint8_t>(cut.size());
    for (std::size_t i = 1; i <= cut.size(); ++i)
        field[i] = static_cast<std::uint8_t>(static_cast<unsigned char>(cut[i - 1]) + i * m + a);
}

std::string UnscrambleShortString(const tScrambledField& field)
{
    const int m = ScrambleMultiplier();
    const int a = ScrambleAddend();
    const std::size_t n = field[0] > 31 ? 31 : field[0];   // never past the field
    std::string plain;
    for (std::size_t i = 1; i <= n; ++i) {
        // Undoes the shift modulo 256: with 3 and 5, a 76 at position 2 gives 76 - 6 - 5 = 65.
        const auto c = static_cast<std::uint8_t>(field[i] - i * m - a);
        if (c == 0)
            break;
        plain += static_cast<char>(c);
    }
    return plain;
}

}  // namespace DataAxs

namespace Passwords {

// An empty password gives an empty string, which VerifyPassword matches only with an empty
// password. Each call draws a new salt, so hashing the same password again gives a different text.
std::string HashPassword(std::string_view password)
{
    if (password.empty())
        return {};
    std::vector<std::uint8_t> salt(16);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1)
        return {};
    std::vector<std::uint8_t> hash;
    if (!Derive(password, salt, g_iterations, hash, kHashBytes))
        return {};
    return std::string(kHashPrefix) + std::to_string(g_iterations) + "$" + ToHex(salt.data(), salt.size()) + "$" +
           ToHex(hash.data(), hash.size());
}

bool IsHash(std::string_view stored)
{
    return stored.substr(0, kHashPrefix.size()) == kHashPrefix;
}

bool VerifyPassword(std::string_view stored, std::string_view password)
{
    if (stored.empty())
        return password.empty();
    if (!IsHash(stored))
        return false;
    std::string_view rest = stored.substr(kHashPrefix.size());
    const auto d1 = rest.find('$');
    // Passing a missing d1 on as d2 lets one test cover both separators; npos + 1 would wrap to 0
    // and restart the search. In "1000$ab$cd" d1 is 4 and d2 is 7, so the salt has 7 - 4 - 1 = 2
    // digits.
    const auto d2 = d1 == std::string_view::npos ? d1 : rest.find('$', d1 + 1);
    if (d2 == std::string_view::npos)
        return false;
    int iterations = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + d1, iterations);
    std::vector<std::uint8_t> salt, expected, actual;
    // The profile is a file others may plant: a count or a length of its
    // choice would make each login take minutes.
    if (error != std::errc() || end != rest.data() + d1 || iterations < 1 || iterations > kMaxIterations ||
        d2 - d1 - 1 > 2 * kMaxSaltBytes || !FromHex(rest.substr(d1 + 1, d2 - d1 - 1), salt) ||
        rest.size() - d2 - 1 != 2 * kHashBytes || !FromHex(rest.substr(d2 + 1), expected) ||
        expected.size() != kHashBytes)
        return false;
    // Uses the count from the stored text, not g_iterations, so older hashes still verify after
    // the setting changes.
    if (!Derive(password, salt, iterations, actual, expected.size()))
        return false;
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

// Hashing first gives CRYPTO_memcmp two inputs of equal length, whatever the lengths of a and b.
bool EqualConstantTime(std::string_view a, std::string_view b)
{
    // Compare digests so that the time depends on neither text's content.
    unsigned char da[EVP_MAX_MD_SIZE], db[EVP_MAX_MD_SIZE];
    unsigned int la = 0, lb = 0;
    EVP_Digest(a.data(), a.size(), da, &la, EVP_sha256(), nullptr);
    EVP_Digest(b.data(), b.size(), db, &lb, EVP_sha256(), nullptr);
    return la == lb && CRYPTO_memcmp(da, db, la) == 0 && a.size() == b.size();
}

// The old count is saved before the body overwrites it, so nested scopes restore correctly when
// they end in reverse order. The change reaches every HashPassword call made meanwhile.
ScopedIterations::ScopedIterations(int iterations) : m_previous(g_iterations)
{
    g_iterations = iterations;
}

ScopedIterations::~ScopedIterations()
{
    g_iterations = m_previous;
}

}  // namespace Passwords
