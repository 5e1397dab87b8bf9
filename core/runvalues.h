#pragma once

// Values of the machine and the run rather than of a user: the build that
// ran last, the chosen MIDI and audio devices and the two synchronisation
// delays, all in the settings store; and the list of recently used setup
// and course files, kept in four path slots of the program settings.
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace DataAxs {

inline constexpr std::string_view kMidiKeyPath = "\\SOFTWARE\\Cantorix Labs\\Cantorix Studio\\6.0\\MIDI";

// True on the first run of this build (also when the store cannot be read);
// the build is then recorded.
bool IsFirstRunOfBuild();

// Each value is changed only when the store holds it and it is not empty.
void ReadDeviceSettings(std::string& pitchOutputName, std::string& percussionOutputName, std::string& midiInputName,
                        std::string& midiThruName, std::string& audioOutputName, std::string& audioInputName,
                        int& pitchDelay, int& percussionDelay);
// The MIDI device names belong to the MIDI code, which passes its own. The
// pitch, percussion and input names are emptied before reading (the thru
// name and the audio names keep a missing value); the two delays (absent: -1)
// go into ProgramSettingsRec.
void LoadDeviceSettings(std::string& pitchOutputName, std::string& percussionOutputName, std::string& midiInputName,
                        std::string& midiThruName, std::string& audioOutputName, std::string& audioInputName);
// Writes the device names and the delays of ProgramSettingsRec.
void SaveDeviceSettings(const std::string& pitchOutputName, const std::string& percussionOutputName,
                        const std::string& midiInputName, const std::string& midiThruName,
                        const std::string& audioOutputName, const std::string& audioInputName);

}  // namespace DataAxs

// Recently used files, most recent first, held with their path macros.
class tRecentFiles {
public:
    // Moves the path to the top; paths compare in their absolute, normal form
    // and without regard to case.
    void Add(std::string_view path);
    // Entry i, or empty.
    std::string GetFile(int i) const;
    int Count() const { return static_cast<int>(m_files.size()); }
    // Entries 0..3 into the program settings' slots; missing entries empty a slot.
    void SaveToSettings() const;
    // The slots in order up to the first empty one.
    void LoadFromSettings();
    // Menu text of entry i: macros expanded; a long file name alone, or a
    // long path as its first 8 characters, ".../" and the file name.
    std::string GetDisplayName(int i) const;

private:
    std::vector<std::string> m_files;
};
