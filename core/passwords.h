#pragma once

// Passwords of users: the scrambled 32-byte field of older records and of
// the cloud password, and the salted PBKDF2-HMAC-SHA256 hash that holds a
// local password. The scramble constants and the profile cipher key are
// settings of the installation (defaults below), never secrets of the code.
// Main thread (the settings store is).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using tScrambledField = std::array<std::uint8_t, 32>;

namespace DataAxs {

inline constexpr int kDefaultScrambleMultiplier = 0x2D;
inline constexpr int kDefaultScrambleAddend = 0x6B;
inline constexpr std::string_view kDefaultUserFileKey = "4F1C7A2E9B3D58C06A7E21F4D3B5C897";

// Settings of the main key path, the defaults when not set or invalid.
int ScrambleMultiplier();
int ScrambleAddend();
// 32 upper-case hexadecimal digits.
std::string UserFileKeyHex();

// At most 31 UTF-8 bytes, cut at a character boundary.
void ScrambleShortString(std::string_view text, tScrambledField& field);
std::string UnscrambleShortString(const tScrambledField& field);

}  // namespace DataAxs

namespace Passwords {

inline constexpr int kDefaultIterations = 600000;
// What a stored hash may ask for: twice the program's own count, its hash
// length, a salt no longer than 64 bytes.
inline constexpr int kMaxIterations = 2 * kDefaultIterations;
inline constexpr std::size_t kHashBytes = 32;
inline constexpr std::size_t kMaxSaltBytes = 64;
inline constexpr std::string_view kHashPrefix = "pbkdf2-sha256$";

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" with a fresh random salt;
// empty text for an empty password (no password set).
std::string HashPassword(std::string_view password);
// True when the text has the stored hash form.
bool IsHash(std::string_view stored);
// Constant-time check of a password against a stored hash; an empty stored
// value accepts only the empty password.
bool VerifyPassword(std::string_view stored, std::string_view password);
// Constant-time comparison of two texts of any length.
bool EqualConstantTime(std::string_view a, std::string_view b);

// Lowers the iteration count of new hashes for the object's lifetime, so
// that tests that make many users stay fast.
class ScopedIterations {
public:
    explicit ScopedIterations(int iterations);
    ~ScopedIterations();
    ScopedIterations(const ScopedIterations&) = delete;
    ScopedIterations& operator=(const ScopedIterations&) = delete;

private:
    int m_previous;
};

}  // namespace Passwords
