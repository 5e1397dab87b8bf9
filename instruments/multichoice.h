#pragma once

// The multiple-choice panel: one framed button per answer option of the
// manager's edit voice list, laid out in rows, in columns grouped under
// captions, or as a keyboard of interval buttons with one row per octave.
// It reports the chosen option and shows each option's state in its frame.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "instruments/answerbuttons.h"
#include "music/answeroptions.h"
#include "music/canvas.h"

class tMultiChoiceButton : public tFramedButton {
public:
    tCXMultiChoiceOption* MultiChoiceOption = nullptr;
    // Nothing in select mode.
    void MouseUp(tMouseButton button, int x, int y) override;
};

struct tButtonGroup {
    std::uint8_t group = 0;
    int columns = 0;
    int left = 0;    // the first column's left, in the parent's coordinates
    int width = 0;   // first column's left to last column's right
    std::vector<tFramedButton*> buttons;
    int RowCount() const;
};

class tListOfButtonGroups {
public:
    // Into the first group of that value, made at the end when missing.
    void AddButton(tFramedButton* button, std::uint8_t group);
    // Two columns each, then the spare ones one by one to the tallest group
    // while it has more buttons than columns; the others are dropped.
    void DistributeColumns(int total);
    // The first group with buttons of the most rows; 0 when none has any.
    int TallestGroup() const;
    int MaxRows() const;
    void Clear() { m_groups.clear(); }
    int Count() const { return static_cast<int>(m_groups.size()); }
    tButtonGroup& operator[](int i) { return m_groups[static_cast<std::size_t>(i)]; }
    const tButtonGroup& operator[](int i) const { return m_groups[static_cast<std::size_t>(i)]; }

private:
    std::vector<tButtonGroup> m_groups;
};

// What the widget paints under the buttons, in the panel's own coordinates.
struct tMultiChoicePaint {
    struct tCaption {
        std::string text;
        tRect rect;
        bool wrap = false;
    };
    struct tEtchedLine {
        int x1 = 0;
        int x2 = 0;
        int y = 0;
    };
    std::vector<tCaption> captions;
    std::vector<tEtchedLine> lines;   // silver over white, x2 kept 5 from the right edge
    std::vector<tRect> keySlots;       // rounded 5 x 5, silver pen, $B0A2A2 fill
};

class tCXMultipleChoiceInstrument : public tCXFramedButtonInstrument {
public:
    // Grouping gap 20, select mode.
    tCXMultipleChoiceInstrument();

    // The option list of the manager's edit voice list; nullptr without.
    tCXMultiChoiceOptionsList* GetOptions() const;
    tMultiChoiceButton* GetChoiceButton(int index) const;

    void RebuildButtons() override;
    void LayoutButtons(bool flag) override;
    virtual void LayoutGroups(bool flag);
    virtual void LayoutKeyboard();
    void UpdateRelations();

    // Joining a manager builds and places the buttons at once.
    void SetInstrumentManager(tCXInstrumentManagerBase* value) override;
    // From the own manager: 16 frames follow the options, 25 the right
    // option flashes, 30 rebuilds; then the framed-panel handling.
    void HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object) override;
    // Left in answer mode sends 25, every other press 11, with the option.
    void ButtonMouseDown(tFramedButton& sender, tMouseButton button, int x, int y) override;

    // A slot of the interval keyboard (pitch class 0..11), relative to a row.
    tRect GetSlotRect(int pitchClass) const;
    // Second tone minus first; 0 for fewer than two.
    static int GetIntervalSize(const tCXMultiChoiceOption& option);
    // 1 for 0..11 semitones, 2 for 12..23 ...; at least 1.
    static int KeyboardRow(int semitones);

    // The captions, lines and slots under the buttons.
    tMultiChoicePaint PaintLayout() const;

    int GroupSpacing = 20;
    const tListOfButtonGroups& Groups() const { return m_groups; }
    int KeyButtonWidth() const { return m_keyButtonWidth; }
    int KeyRowHeight() const { return m_keyRowHeight; }
    int KeyRows() const { return m_keyRows; }

    // Text extents in the panel's font (measured by the widget).
    std::function<tTextExtent(const std::string&)> MeasureText;

protected:
    std::unique_ptr<tFramedButton> MakeButton() override;
    void ButtonKeyDown(tFramedButton& sender, int& key, std::uint8_t shift) override;

private:
    tFramedButton* FindByPosition(int index, int key) const;
    tFramedButton* FindByOrder(int index, int key) const;
    tTextExtent Extent(const std::string& text) const;
    void PaintGroups(tMultiChoicePaint& out) const;
    void PaintKeyboard(tMultiChoicePaint& out) const;
    void AddEtchedLine(tMultiChoicePaint& out, int x1, int x2, int y) const;

    tListOfButtonGroups m_groups;
    int m_keyButtonWidth = 0;
    int m_keyRowHeight = 0;
    int m_keyRows = 0;
};

namespace MultiChoice {

constexpr int kOctaveCaptionFirst = 531;   // four captions, rows 0..3

// The caption of keyboard row r: language text 531 + r for rows 1..3,
// empty for others.
std::string OctaveCaption(int row);

struct tWrappedCaption {
    int length = 0;        // the prefix last measured
    tTextExtent extent;    // the box the caption is drawn into
    int lineWidth = 0;     // the extent before the remaining part was taken
    bool wrapped = false;
};
// Cuts a caption wider than width back at blanks and hyphens, never below
// half its length; measure gives a text's extent.
tWrappedCaption WrapCaption(const std::string& caption, int width,
                            const std::function<tTextExtent(const std::string&)>& measure);

}  // namespace MultiChoice
