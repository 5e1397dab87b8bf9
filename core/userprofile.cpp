/*
 * Converts a user between the in-memory object and an XML document, which can be stored as plain
 * text or compressed and enciphered. Writing goes from WriteXml through WriteXmlFields and
 * WriteXmlCourseStates and is sealed last; reading unseals first, then hands each element to the
 * reader for its tag. One set of methods serves two dialects: the local profile, with full
 * identity and paths, and the cloud form, with bare course file names that get the cache macro
 * back on reading. Elements are applied in document order, so a course path must come before the
 * state text that belongs to it.
 */
#include "core/userprofile.h"

#include <array>
#include <charconv>
#include <memory>
#include <sstream>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include "core/accountstore.h"
#include "core/datafolder.h"
#include "core/passwords.h"
#include "core/streams.h"
#include "core/users.h"

namespace {

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

// The IV of CBC mode is one cipher block, which is 16 bytes for AES.
constexpr std::size_t kIvSize = 16;
// A profile is small; refuse to inflate damaged data into something huge.
constexpr std::uint32_t kMaxProfileText = 64u << 20;

// Reads two digits per byte, so a text starting with "0aFF" gives 0x0A, 0xFF. On false the key may
// be partly filled and must not be used.
bool KeyBytes(std::string_view hex, unsigned char (&key)[16])
{
    if (hex.size() != 32)
        return false;
    for (int i = 0; i < 16; ++i) {
        unsigned v = 0;
        // from_chars stops at the first character that is not a hex digit without reporting an
        // error, so the end pointer has to be checked too: "4g" parses as 4 but ends one character
        // short.
        const auto [end, error] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, v, 16);
        if (error != std::errc() || end != hex.data() + 2 * i + 2)
            return false;
        key[i] = static_cast<unsigned char>(v);
    }
    return true;
}

// Runs one whole buffer through the cipher in either direction, with the block padding that EVP
// applies by default. A wrong key mostly shows up as bad padding in the final call, but not
// reliably, which is why DecodeCompact checks the content as well. The contents of out count only
// when the result is true, and out must not be the buffer that in points into, because it is
// refilled before the input is read.
bool Cipher(bool encrypt, const unsigned char (&key)[16], const unsigned char* iv, const std::uint8_t* in,
            std::size_t size, std::vector<std::uint8_t>& out)
{
    CipherPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1)
        return false;
    // Padding adds 1 to 16 bytes when enciphering, and deciphering may need up to one extra block
    // of room, so 32 spare bytes cover both directions.
    out.assign(size + 32, 0);
    int n1 = 0, n2 = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &n1, in, static_cast<int>(size)) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + n1, &n2) != 1)
        return false;
    // Update and Final each report their own share. For 20 plain bytes Update writes 16 and Final
    // writes the padded last block of 16, so the buffer of 52 is cut to 32.
    out.resize(static_cast<std::size_t>(n1 + n2));
    return true;
}

}  // namespace

namespace UserProfile {

bool EncodeCompact(std::string_view text, std::string_view keyHex, std::vector<std::uint8_t>& out)
{
    unsigned char key[16];
    if (!KeyBytes(keyHex, key))
        return false;
    // packedSize has two roles: going into compress2 it is the room available, coming out it is
    // the size really used. The buffer therefore starts at the worst case and is cut down
    // afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    std::vector<std::uint8_t> plain(4 + packedSize);
    const auto length = static_cast<std::uint32_t>(text.size());
    // The text length goes in front, lowest byte first, so 300 is stored as 2C 01 00 00.
    // DecodeCompact needs it to size its buffer before inflating.
    for (int i = 0; i < 4; ++i)
        plain[i] = static_cast<std::uint8_t>(length >> (8 * i));
    if (compress2(plain.data() + 4, &packedSize, reinterpret_cast<const Bytef*>(text.data()),
                  static_cast<uLong>(text.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    plain.resize(4 + packedSize);
    // A new IV for each call makes two sealings of the same text differ. It is stored unenciphered
    // because deciphering has to start from it.
    unsigned char iv[kIvSize];
    if (RAND_bytes(iv, kIvSize) != 1)
        return false;
    std::vector<std::uint8_t> sealed;
    if (!Cipher(true, key, iv, plain.data(), plain.size(), sealed))
        return false;
    // The caller's buffer is replaced only here, after every step that can fail, so a false result
    // leaves it as it was.
    out.assign(kCompactMagic.begin(), kCompactMagic.end());
    out.insert(out.end(), iv, iv + kIvSize);
    out.insert(out.end(), sealed.begin(), sealed.end());
    return true;
}

// Undoes EncodeCompact step by step. The text is assigned only at the very end, so on false the
// caller keeps what it had.
bool DecodeCompact(const std::vector<std::uint8_t>& bytes, std::string_view keyHex, std::string& text)
{
    unsigned char key[16];
    const std::size_t head = kCompactMagic.size() + kIvSize;
    // The size test must stand before the magic comparison, which reads the first bytes without a
    // check of its own. The head is 4 bytes of magic plus 16 of IV, so anything under 20 bytes is
    // refused.
    if (!KeyBytes(keyHex, key) || bytes.size() < head ||
        std::string_view(reinterpret_cast<const char*>(bytes.data()), kCompactMagic.size()) != kCompactMagic)
        return false;
    std::vector<std::uint8_t> plain;
    if (!Cipher(false, key, bytes.data() + kCompactMagic.size(), bytes.data() + head, bytes.size() - head, plain) ||
        plain.size() < 4)
        return false;
    // The top byte is widened to unsigned before its shift; as a plain int, a value of 0x80 or
    // more shifted by 24 would run into the sign bit.
    const std::uint32_t length = plain[0] | plain[1] << 8 | plain[2] << 16 | static_cast<std::uint32_t>(plain[3]) << 24;
    if (length > kMaxProfileText)
        return false;
    std::string result(length, '\0');
    // Goes in as the room available and comes back as the bytes produced. Data longer than the
    // stated length makes uncompress fail, and shorter data is caught by comparing got with
    // length, so the stored length must match exactly.
    uLongf got = length;
    if (uncompress(reinterpret_cast<Bytef*>(result.data()), &got, plain.data() + 4,
                   static_cast<uLong>(plain.size() - 4)) != Z_OK ||
        got != length)
        return false;
    text = std::move(result);
    return true;
}

}  // namespace UserProfile

// ---- the document of a user ----

namespace {

// Accepts a text only if all of it is one number that fits T; "12a", " 12" and an empty text are
// refused. On failure value is left alone, so callers can pass a member directly and keep its
// present value when the document holds nonsense.
template <typename T>
bool ParseNumber(std::string_view text, T& value)
{
    // from_chars does not accept a leading plus sign, so "+7" is cut to "7" first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    T parsed{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

// to_chars ignores the locale and uses a point, as the from_chars in ParseNumber expects, so
// 45000.5 is written and read back as "45000.5" on each system. It adds no terminator, hence the
// string is built from the range.
std::string DateText(double value)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

void AddText(pugi::xml_node parent, const char* name, const std::string& text)
{
    parent.append_child(name).text().set(text.c_str());
}

// All preferences share one element name and differ in the name attribute, which is what
// ReadXmlPref dispatches on.
pugi::xml_node AddPref(pugi::xml_node parent, const char* name, const std::string& value)
{
    pugi::xml_node pref = parent.append_child("pref");
    pref.append_attribute("name").set_value(name);
    pref.text().set(value.c_str());
    return pref;
}

// A course named by the online service: a bare name in the cloud cache.
bool CloudCoursePath(const std::string& name, std::string& path)
{
    // The name comes from outside and becomes part of a local path, so one that fails the check is
    // refused instead of being corrected.
    if (!CourseStates::IsSafeCloudFileName(name))
        return false;
    path = std::string(DataAxs::kCloudCacheMacro) + name;
    return true;
}

// The course path a preference carries; false when it is to be dropped.
bool PrefCoursePath(const std::string& text, bool fromCloud, std::string& path)
{
    // A path without a file name stands for no course. The writer produces such empty entries on
    // purpose, and dropping them here keeps them from overwriting a course already set.
    if (CourseStates::FileNamePart(text).empty())
        return false;
    if (fromCloud)
        return CloudCoursePath(text, path);
    path = text;
    return true;
}

// The key is the id together with the cloud flag, so a local and a cloud class with the same
// number stay separate states. The cast passes over states of other kinds. The list keeps
// ownership of the result, which is null when nothing matches.
tCXClassCourseState* FindClassState(tCXCourseStateList& list, std::int32_t id, bool cloud)
{
    for (int i = 0; i < list.Count(); ++i) {
        auto* cs = dynamic_cast<tCXClassCourseState*>(list.GetState(i));
        if (cs && cs->ClassID == id && cs->Cloud == cloud)
            return cs;
    }
    return nullptr;
}

// The position in the table doubles as the enumeration value, so the table and its enumeration
// must keep the same order. The comparison is exact, including case; -1 means the name is unknown.
template <std::size_t N>
int FindName(const std::array<std::string_view, N>& names, std::string_view text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == text)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

// Returns false when sealing fails or the stream takes fewer bytes than offered. In cloud form the
// time stamp is a separate top-level node in front of the user element, and allowOverride has an
// effect only together with that stamp.
bool tUserInfo::WriteXml(std::uint8_t sections, bool allowOverride, bool compact, tStream& stream, bool cloudForm)
{
    pugi::xml_document doc;
    if (cloudForm && (sections & kSectionTimestamp)) {
        pugi::xml_node stamp = doc.append_child("timestamp");
        stamp.text().set(std::to_string(cloudProfileLastModified).c_str());
        if (allowOverride)
            stamp.append_attribute("allowoverride").set_value("true");
    }
    // The cloud password goes only into the enciphered form.
    m_writeCloudPassword = compact;
    WriteXmlFields(doc.append_child("user"), sections, cloudForm);
    // This member acts as a hidden argument to WriteXmlFields, so it is reset at once and cannot
    // leak into a later plain text write.
    m_writeCloudPassword = false;
    std::ostringstream text;
    const unsigned flags = pugi::format_indent | (cloudForm ? pugi::format_no_declaration : 0u);
    doc.save(text, "\t", flags, pugi::encoding_utf8);
    const std::string xml = text.str();
    if (!compact)
        return stream.Write(xml.data(), xml.size()) == xml.size();
    std::vector<std::uint8_t> sealed;
    if (!UserProfile::EncodeCompact(xml, DataAxs::UserFileKeyHex(), sealed))
        return false;
    return stream.Write(sealed.data(), sealed.size()) == sealed.size();
}

// The cloud form identifies the user by the cloud name alone; ids, rights, password hash and
// options stay in the local form. The sections bits choose the larger parts, and userData comes
// last because its preferences may refer to states created from classData.
void tUserInfo::WriteXmlFields(pugi::xml_node node, std::uint8_t sections, bool cloudForm)
{
    if (cloudForm) {
        AddText(node, "username", cloudUsername);
    } else {
        // RightsToWrite works on copies, so the levels it hands back go into the document without
        // being assigned to the members here.
        std::uint8_t level = access;
        std::uint8_t cloudLevel = cloudaccess;
        std::string check;
        RightsToWrite(level, cloudLevel, check);
        AddText(node, "userID", std::to_string(userID));
        AddText(node, "access", std::to_string(level));
        AddText(node, "cloudaccess", std::to_string(cloudLevel));
        if (!check.empty())
            AddText(node, "rightsCheck", check);
        AddText(node, "username", username);
        AddText(node, "password", password);   // the salted hash
        AddText(node, "firstname", firstname);
        AddText(node, "lastname", lastname);
        AddText(node, "cloudAccount", cloudAccount);
        AddText(node, "cloudUsername", cloudUsername);
        // The system account keeps it; only a profile that still carried it
        // when read, and whose user has not logged in since, keeps it here.
        if (m_writeCloudPassword && (m_cloudPasswordInProfile || !AccountStore::Active()))
            AddText(node, "cloudPassword", GetCloudPassword());
        AddText(node, "cloudLastSyncLocaltime", DateText(cloudLastSyncLocaltime));
        AddText(node, "cloudLastSyncServertime", std::to_string(cloudLastSyncServertime));
        AddText(node, "cloudLastTeacherSyncServertime", std::to_string(GetSyncStamp()));
        AddText(node, "cloudProfileLastModified", std::to_string(cloudProfileLastModified));
        AddText(node, "lastNotifiedUpdateBuild", std::to_string(lastNotifiedUpdateBuild));
        pugi::xml_node options = node.append_child("userOptions");
        // Options that are off are written too, as 0. ReadXmlOptions changes just the options it
        // finds, so a missing entry would not switch anything off.
        for (int i = 0; i < kUserOptionCount; ++i) {
            pugi::xml_node option = options.append_child("option");
            option.append_attribute("name").set_value(kUserOptionNames[i]);
            option.text().set(HasOption(static_cast<tUserOption>(i)) ? "1" : "0");
        }
    }
    if (sections & kSectionEmail)
        AddText(node, "email", email);
    const bool cloudMode = CourseStates::CloudModeActive();
    if (sections & kSectionClasses) {
        pugi::xml_node classes = node.append_child("classes");
        // The cloud form takes the cloud list even outside cloud mode. It carries no type
        // attribute, and ReadXmlClasses treats a list without one as a cloud list.
        tEnrolledClasses& list = cloudForm || cloudMode ? CloudClasses : LocalClasses;
        if (!cloudForm)
            classes.append_attribute("type").set_value(cloudMode ? "cloud" : "local");
        for (int i = 0; i < list.Count(); ++i)
            AddText(classes, "class", std::to_string(list.Item(i)));
        // The list now agrees with the document, so it no longer counts as modified.
        // ReadXmlClasses clears the flag for the same reason.
        list.Modified = false;
    }
    if (sections & kSectionClassData) {
        pugi::xml_node data = node.append_child("classData");
        // One document holds the class states of one side only, local or cloud; states of the
        // other side are skipped below.
        const bool wanted = cloudForm || cloudMode;
        if (!cloudForm)
            data.append_attribute("type").set_value(cloudMode ? "cloud" : "local");
        for (int i = 0; i < CurrentMode.Count(); ++i) {
            const auto* cs = dynamic_cast<const tCXClassCourseState*>(CurrentMode.GetState(i));
            if (!cs || cs->Cloud != wanted)
                continue;
            pugi::xml_node item = data.append_child("class");
            item.append_attribute("id").set_value(cs->ClassID);
            AddText(item, "courseState", cs->GetAsText());
            // A folder on this machine means nothing elsewhere, so the cloud form sends only the
            // file name. The local form keeps the full path, but writes it empty when it names no
            // file, and the reader then skips the entry.
            const std::string name = CourseStates::FileNamePart(cs->CourseFile);
            AddText(item, "path", cloudForm ? name : (name.empty() ? std::string() : cs->CourseFile));
        }
    }
    if (sections & kSectionTeacherData) {
        pugi::xml_node teacher = node.append_child("teacherData");
        const std::string& queue = CurrentMode.TeacherQueuePath;
        AddPref(teacher, "courseTeacherQueue", cloudForm ? CourseStates::FileNamePart(queue) : queue);
    }
    if (sections & kSectionUserData)
        WriteXmlCourseStates(node.append_child("userData"), cloudForm);
}

// Each course path is written before its state text, because ReadXmlPref applies the text only to
// a state that exists by then. Swapping the two would lose the progress of a course not yet set
// up.
void tUserInfo::WriteXmlCourseStates(pugi::xml_node node, bool cloudForm)
{
    using CourseStates::FileNamePart;
    tCXCurrentMode& mode = CurrentMode;
    if (mode.OwnChoice) {
        const std::string own = mode.OwnChoice->GetCourseFile();
        // An own choice can be any file on this machine. Only one in the cloud cache can be named
        // to the service; for others the cloud form writes an empty name and an empty state.
        const bool inCache = own.find(DataAxs::kCloudCacheMacro) != std::string::npos;
        const bool empty = cloudForm && !inCache;
        AddPref(node, "courseOwnChoice", empty ? std::string() : cloudForm ? FileNamePart(own) : own);
        AddPref(node, "courseStateOwnChoice", empty ? std::string() : mode.OwnChoice->GetAsText());
    }
    if (mode.TeacherChosen) {
        const std::string chosen = mode.TeacherChosen->GetCourseFile();
        AddPref(node, "courseTeacherChosen", cloudForm ? FileNamePart(chosen) : chosen);
        AddPref(node, "courseStateTeacherChosen", mode.TeacherChosen->GetAsText());
    }
    // States are addressed by kind and class id: 0 is standard, 1 jazz, 2 the teacher's choice and
    // 3 the user's own, with -1 as the id for these four.
    const tCXCourseState* standard = mode.FindState(0, -1);
    const tCXCourseState* jazz = mode.FindState(1, -1);
    // Stands in for a missing standard or jazz state, so both preferences are present in the
    // document whatever the list holds.
    const std::string fresh = tCXStandardCourseState(0).GetAsText();
    AddPref(node, "courseStateStandard", standard ? standard->GetAsText() : fresh);
    AddPref(node, "courseStateJazz", jazz ? jazz->GetAsText() : fresh);
    // A value beyond the table, possible because AssignFromV6Record takes the byte as it is, is
    // written as the custom range instead of indexing past the end.
    AddPref(node, "voiceRange", kVoiceRangeNames[voiceRange < kVoiceRangeKindCount ? voiceRange : kVoiceRangeCustom]);
    AddPref(node, "customRangeLow", std::to_string(customRangeLow));
    AddPref(node, "customRangeHigh", std::to_string(customRangeHigh));
    AddPref(node, "staffzoom", staffzoom.GetAsText());
    if (!cloudForm) {
        // Stands after the course paths, so that on reading the states it may point to are there
        // before the selection is made.
        AddPref(node, "selectedCourseIndex", std::to_string(mode.IndexOfCurrent()));
        AddPref(node, "exerciseSetupType", std::string(kExSetupTypeNames[mode.SetupType <= ceCourse ? mode.SetupType : 0]));
        AddPref(node, "exerciseSetupPath", mode.SetupPath);
        AddPref(node, "customExerciseID",
                std::string(kExerciseIdNames[mode.FreeExercise < kExerciseIdCount ? mode.FreeExercise : ex3IntvComp]));
        // With a live setup object its current content is written. Without one, the text that
        // ReadXmlPref put aside is passed on unchanged, so a profile saved before the setup was
        // ever needed loses nothing.
        std::string setupText = customExSetupData;
        if (ExerciseSetup)
            ExerciseSetup->SaveToBase64(setupText);
        if (!setupText.empty())
            AddPref(node, "customExSetupData", setupText);
    }
    // Preferences with names unknown to ReadXmlPref were kept there and are written back as they
    // came. Names and values are parallel lists, matched by index.
    for (std::size_t i = 0; i < ExtraPrefNames.size(); ++i)
        AddPref(node, ExtraPrefNames[i].c_str(), ExtraPrefValues[i]);
}

// With several set, the root is a container and each user element below it is applied in cloud
// dialect; otherwise the root itself must be the user. False means the data could not be unsealed
// or parsed. True does not promise that a user was found: another root element changes nothing and
// still succeeds.
bool tUserInfo::ReadXml(bool several, tStream& stream, bool compactAllowed)
{
    // Reading starts at the beginning whatever the position, which lets AssignFromUser pass in a
    // stream it has just written to.
    stream.Seek(0, tSeekOrigin::soBeginning);
    std::vector<std::uint8_t> bytes = stream.ReadRemaining();
    std::string text;
    if (compactAllowed && !bytes.empty() && bytes[0] != '<') {
        if (!UserProfile::DecodeCompact(bytes, DataAxs::UserFileKeyHex(), text))
            return false;
    } else {
        text.assign(bytes.begin(), bytes.end());
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size()))
        return false;
    const pugi::xml_node root = doc.document_element();
    if (!root)
        return true;
    if (!several) {
        if (std::string_view(root.name()) == "user") {
            ReadXmlFields(root, false);
            // Runs after all fields are in, because the two levels and the rights check arrive as
            // separate elements.
            NoteReadRights();
        }
        return true;
    }
    for (pugi::xml_node user = root.child("user"); user; user = user.next_sibling("user"))
        ReadXmlFields(user, true);
    return true;
}

// Returns true for a user marked inactive. The name and stamp are filled in either way, and a
// missing or unreadable stamp gives -1.
bool tUserInfo::ReadXmlSyncInfo(pugi::xml_node node, std::string& userName, std::int64_t& stamp)
{
    userName = node.child("username").text().get();
    const pugi::xml_node state = node.child("state");
    stamp = -1;
    if (!ParseNumber(std::string_view(state.attribute("timestamp").value()), stamp))
        stamp = -1;
    return std::string_view(state.text().get()) == "inactive";
}

// Elements that are absent leave their members as they are, so this updates the object and does
// not reset it. An inactive user is skipped before anything is touched.
void tUserInfo::ReadXmlFields(pugi::xml_node node, bool fromCloud)
{
    std::string name;
    std::int64_t stamp = -1;
    if (ReadXmlSyncInfo(node, name, stamp))
        return;
    const bool hasName = static_cast<bool>(node.child("username"));
    if (!fromCloud) {
        if (hasName)
            SetUserName(name);
    } else {
        if (hasName)
            SetCloudUsername(name);
        cloudProfileLastModified = stamp;
    }
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        const std::string_view tag = child.name();
        const std::string_view text = child.text().get();
        std::int64_t number = 0;
        // For cloud data this test fails and the element falls through to the continue further
        // down, as userID and cloudaccess do, so the service cannot set them.
        if (tag == "password" && !fromCloud) {
            // Older profiles held the password itself: hash it now.
            if (Passwords::IsHash(text) || text.empty())
                password = std::string(text);
            else
                SetPassword(text);
        } else if (tag == "userID" && !fromCloud) {
            ParseNumber(text, userID);
        } else if (tag == "access" && ParseNumber(text, number)) {
            if (!fromCloud) {
                access = static_cast<std::uint8_t>(number);
            } else {
                cloudaccess = static_cast<std::uint8_t>(number);
                // A level from the cloud replaces the local one only if that is 4. With access 4,
                // a cloud level of 1 sets both to 1; with access 2, only cloudaccess becomes 1.
                if (access == 4)
                    access = static_cast<std::uint8_t>(number);
            }
        } else if (tag == "cloudaccess" && !fromCloud && ParseNumber(text, number)) {
            cloudaccess = static_cast<std::uint8_t>(number);
        } else if (tag == "email") {
            email = std::string(text);
        } else if (tag == "firstname") {
            firstname = std::string(text);
        } else if (tag == "lastname") {
            lastname = std::string(text);
        } else if (tag == "classes") {
            ReadXmlClasses(child);
        } else if (tag == "classData") {
            ReadXmlClassStates(child, fromCloud);
        } else if (tag == "teacherData" || tag == "userData") {
            for (pugi::xml_node pref = child.child("pref"); pref; pref = pref.next_sibling("pref"))
                ReadXmlPref(pref, fromCloud);
        } else if (fromCloud) {
            // Everything below this branch is read from local profiles only; a new tag that the
            // cloud may send has to be handled above it.
            continue;
        } else if (tag == "cloudAccount") {
            SetCloudAccount(text);
        } else if (tag == "cloudUsername") {
            SetCloudUsername(text);
        } else if (tag == "cloudPassword") {
            SetCloudPassword(text);
            // Remembered so that WriteXmlFields goes on putting the password into the sealed form
            // even while AccountStore is active.
            m_cloudPasswordInProfile = true;
        } else if (tag == "rightsCheck") {
            rightsCheck = std::string(text);
        } else if (tag == "cloudLastSyncLocaltime") {
            ParseNumber(text, cloudLastSyncLocaltime);
        } else if (tag == "cloudLastSyncServertime") {
            ParseNumber(text, cloudLastSyncServertime);
        } else if (tag == "cloudLastTeacherSyncServertime") {
            ParseNumber(text, cloudLastTeacherSyncServertime);
        } else if (tag == "lastNotifiedUpdateBuild") {
            ParseNumber(text, lastNotifiedUpdateBuild);
        } else if (tag == "cloudProfileLastModified") {
            ParseNumber(text, cloudProfileLastModified);
        } else if (tag == "userOptions") {
            ReadXmlOptions(child);
        }
    }
}

// Replaces the chosen list as a whole. Only a list marked local and read outside cloud mode goes
// to LocalClasses; one marked cloud, or without a type, goes to CloudClasses. Entries that are not
// numbers are skipped.
void tUserInfo::ReadXmlClasses(pugi::xml_node node)
{
    const bool local = std::string_view(node.attribute("type").value()) == "local";
    tEnrolledClasses& list = local && !CourseStates::CloudModeActive() ? LocalClasses : CloudClasses;
    list.Clear();
    for (pugi::xml_node item = node.child("class"); item; item = item.next_sibling("class")) {
        std::int32_t id = 0;
        if (ParseNumber(std::string_view(item.text().get()), id))
            list.Add(id);
    }
    list.Modified = false;
}

// Unlike the class list, states are merged: a known class is updated in place, a new one is added,
// and states the document does not mention stay. The type attribute is judged by the same rule as
// in ReadXmlClasses.
void tUserInfo::ReadXmlClassStates(pugi::xml_node node, bool fromCloud)
{
    const bool local = std::string_view(node.attribute("type").value()) == "local";
    const bool cloud = local ? CourseStates::CloudModeActive() : true;
    for (pugi::xml_node item = node.child("class"); item; item = item.next_sibling("class")) {
        std::int32_t id = 0;
        const pugi::xml_node pathNode = item.child("path");
        if (!ParseNumber(std::string_view(item.attribute("id").value()), id) || !pathNode)
            continue;
        std::string path;
        if (!PrefCoursePath(pathNode.text().get(), fromCloud, path))
            continue;
        tCXClassCourseState* state = FindClassState(CurrentMode, id, cloud);
        if (!state) {
            auto made = std::make_unique<tCXClassCourseState>(id, cloud);
            // The plain pointer is taken before the move, since made is null afterwards; the
            // object itself does not change its address.
            state = made.get();
            CurrentMode.AddState(std::move(made));
        }
        state->SetCourseFile(path);
        if (const pugi::xml_node text = item.child("courseState"))
            state->SetAsText(text.text().get());
    }
}

void tUserInfo::ReadXmlOptions(pugi::xml_node node)
{
    for (pugi::xml_node option = node.child("option"); option; option = option.next_sibling("option")) {
        const std::string_view name = option.attribute("name").value();
        std::int64_t value = 0;
        if (!ParseNumber(std::string_view(option.text().get()), value))
            continue;
        // Only the low byte counts, so 1 switches an option on while 256 switches it off. Names
        // not in the table are ignored.
        for (int i = 0; i < kUserOptionCount; ++i)
            if (name == kUserOptionNames[i])
                SetOption(static_cast<tUserOption>(i), (value & 0xFF) != 0);
    }
}

// fromCloud matters only for course paths, which are then bare file names. A value that cannot be
// used leaves the present setting unchanged.
void tUserInfo::ReadXmlPref(pugi::xml_node pref, bool fromCloud)
{
    const std::string name = pref.attribute("name").value();
    const std::string text = pref.text().get();
    tCXCurrentMode& mode = CurrentMode;
    std::string path;
    std::int64_t number = 0;
    if (name == "courseTeacherQueue") {
        if (PrefCoursePath(text, fromCloud, path))
            mode.TeacherQueuePath = path;
    } else if (name == "courseTeacherChosen") {
        if (PrefCoursePath(text, fromCloud, path))
            mode.SetCourseFileOf(path, 2, -1);
    } else if (name == "courseStateTeacherChosen") {
        // Without a teacher's choice, for instance because its path was dropped just before, the
        // state text has nothing to apply to and is ignored.
        if (mode.TeacherChosen)
            mode.TeacherChosen->SetAsText(text);
    } else if (name == "courseOwnChoice") {
        if (PrefCoursePath(text, fromCloud, path))
            mode.SetCourseFileOf(path, 3, -1);
    } else if (name == "courseStateOwnChoice") {
        if (mode.OwnChoice)
            mode.OwnChoice->SetAsText(text);
    } else if (name == "voiceRange") {
        for (int i = 0; i < kVoiceRangeKindCount; ++i) {
            if (text == kVoiceRangeNames[i]) {
                voiceRange = static_cast<std::uint8_t>(i);
                break;
            }
        }
    } else if (name == "customRangeLow" || name == "customRangeHigh") {
        // The low byte is taken as a signed number, so "-3" becomes 253 and then -3 again, and
        // "253" gives -3 as well.
        if (ParseNumber(std::string_view(text), number))
            (name == "customRangeLow" ? customRangeLow : customRangeHigh) = static_cast<std::int8_t>(number & 0xFF);
    } else if (name == "staffzoom") {
        staffzoom.SetAsText(text);
    } else if (name == "courseStateStandard" || name == "courseStateJazz") {
        if (tCXCourseState* s = mode.FindState(name == "courseStateJazz" ? 1 : 0, -1))
            s->SetAsText(text);
    } else if (name == "exerciseSetupType") {
        const int value = FindName(kExSetupTypeNames, text);
        if (value >= 0)
            mode.SetupType = static_cast<tExSetupType>(value);
    } else if (name == "exerciseSetupPath") {
        mode.SetupPath = text;
    } else if (name == "customExerciseID") {
        const int value = FindName(kExerciseIdNames, text);
        if (value >= 0)
            mode.FreeExercise = static_cast<tExerciseID>(value);
    } else if (name == "customExSetupData") {
        if (ExerciseSetup)
            (void)ExerciseSetup->LoadFromBase64(text);   // a damaged text keeps the setups
        else
            customExSetupData = text;   // loaded when the setup is first needed
    } else if (name == "selectedCourseIndex") {
        if (ParseNumber(std::string_view(text), number))
            mode.SelectStateByIndex(static_cast<int>(number));
    } else {
        SetExtraPref(name, text);
    }
}

void tUserInfo::AssignFromUser(tUserInfo& other)
{
    // The copy travels through the plain text form, so a member that form does not carry must be
    // assigned by hand below. Writing also clears the Modified flag of the class list it puts out,
    // which is why other is not const.
    tMemoryStream copy;
    (void)other.WriteXml(kSectionsAll, false, false, copy, false);
    (void)ReadXml(false, copy, false);
    // These assignments must follow ReadXml, which sets the password hash, both levels and the
    // rights check from the text and then runs NoteReadRights. Done earlier, they would be
    // overwritten.
    password = other.password;
    cloudPassword = other.cloudPassword;   // not in the text form
    m_cloudPasswordInProfile = other.m_cloudPasswordInProfile;
    // The text form holds what the profile stores; the session's rights,
    // lowered or confirmed, go across as they are.
    access = other.access;
    cloudaccess = other.cloudaccess;
    rightsCheck = other.rightsCheck;
    m_readAccess = other.m_readAccess;
    m_readCloudAccess = other.m_readCloudAccess;
    m_readRightsData = other.m_readRightsData;
    m_rightsConfirmed = other.m_rightsConfirmed;
    m_rightsLowered = other.m_rightsLowered;
    m_claimedAccess = other.m_claimedAccess;
    m_claimedCloudAccess = other.m_claimedCloudAccess;
    m_loweredAccess = other.m_loweredAccess;
    m_loweredCloudAccess = other.m_loweredCloudAccess;
}
