#pragma once

// The keys-and-roots choice of a chord or melody setup: twelve flags in
// circle-of-fifths order (six flats first) that choose either keys or root
// tones, the order in which the chosen ones follow, and how a chord's root
// moves within the key. No window; main thread only.

#include <array>

#include "setups/setuprecords.h"

namespace RootsNkeys {

constexpr int kFlagCount = 12;
constexpr int kCFlag = 6;          // C/a and C: at least one button stays down
constexpr int kRootOfTheKey = 4;   // root movement item a disabled list falls back to

// Object names of the key and root-tone buttons, by flag (index + 6).
extern const std::array<const char*, kFlagCount> kKeyButtonNames;
extern const std::array<const char*, kFlagCount> kToneButtonNames;

struct tButtonSet {
    std::array<bool, kFlagCount> Down{};
    bool Enabled = true;
    bool Visible = true;
};

class tRootKeyModel {
public:
    // Loads the controls from a block; rootMovementShown decides whether the
    // root movement group is shown and its list usable.
    void Load(const tRootKeyBlock& block, int exercise, bool keysEnabled, bool rootTonesEnabled, bool rootMovementShown);
    // The block the controls stand for; byte 12 as loaded. A button set
    // that cannot be used keeps the flags it was loaded with.
    tRootKeyBlock Store() const;

    // A click on button i (flag index 0..11) of either set.
    void ClickKey(int flag);
    void ClickTone(int flag);
    // A click on one of the two radio buttons.
    void ChooseTones(bool tones);
    void SelectOrder(int index);
    void SelectRootMovement(int index);

    const tButtonSet& Keys() const { return m_keys; }
    const tButtonSet& Tones() const { return m_tones; }
    bool ChoosingTones() const { return m_chooseTones; }
    bool KeyRadioEnabled() const { return m_keys.Enabled; }
    bool ToneRadioEnabled() const { return m_tones.Enabled; }
    int ToneRadioCaptionId() const { return m_toneCaptionId; }
    int Order() const { return m_order; }
    bool OrderEnabled() const { return m_keys.Enabled || m_tones.Enabled; }
    int RootMovement() const { return m_rootMovement; }
    bool RootMovementEnabled() const { return m_rootMovementEnabled; }
    bool RootMovementVisible() const { return m_rootMovementShown; }

private:
    void ApplyMode();
    static void KeepOneDown(tButtonSet& set);

    tRootKeyBlock m_block{};
    tButtonSet m_keys;
    tButtonSet m_tones;
    bool m_chooseTones = false;
    bool m_rootMovementShown = true;
    bool m_rootMovementEnabled = true;
    int m_toneCaptionId = 1758;
    int m_order = 0;
    int m_rootMovement = 0;
};

}  // namespace RootsNkeys
