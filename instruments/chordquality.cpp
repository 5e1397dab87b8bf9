/*
 * Turns the voice list's mask of enabled chord qualities into a row of buttons and keeps their
 * frames in step with the current chords. A repaint rebuilds, frames and lays out in that order,
 * because a frame is matched by the quality stored on its button; cursor and quality messages only
 * renew the frames. A click alters no button here: it sends a query to the manager, and the frames
 * follow with the message that comes back.
 */
#include "instruments/chordquality.h"

#include "music/tonenaming.h"
#include "music/voicelists.h"
#include "music/voices.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtMajorChord = 3000;
constexpr int kTxtMinorChord = 3002;

}  // namespace

std::unique_ptr<tFramedButton> tCXChordQualityInstrument::MakeButton()
{
    return std::make_unique<tChordQualityButton>();
}

tChordQualityButton* tCXChordQualityInstrument::GetQualityButton(int index) const
{
    return dynamic_cast<tChordQualityButton*>(GetButton(index));
}

std::string tCXChordQualityInstrument::QualityCaption(int quality)
{
    std::string caption;
    if (quality == cqMaj)
        caption = LangText(kTxtMajorChord);
    else if (quality == cqMi)
        caption = LangText(kTxtMinorChord);
    else
        caption = MusicDef::ChordSuffix(quality);
    return caption.substr(0, 255);
}

void tCXChordQualityInstrument::RebuildButtons()
{
    if (!InstrumentManager())
        return;
    const auto* list = dynamic_cast<const tCXChordProgVoiceList*>(InstrumentManager()->GetVoiceList());
    if (!list)
        return;
    SetButtonCount(list->EnabledCount());
    int i = 0;
    for (int q = 0; q < kChordQualityCount; ++q) {
        // Only set bits advance i, so a mask of binary 1011 puts qualities 0, 1 and 3 on buttons
        // 0, 1 and 2.
        if ((list->ChordOptionMask & (1u << q)) == 0)
            continue;
        if (tChordQualityButton* b = GetQualityButton(i)) {
            b->ChordQuality = static_cast<tChordQuality>(q);
            b->SetCaption(QualityCaption(q));
        }
        ++i;
    }
}

void tCXChordQualityInstrument::UpdateButtonStates()
{
    tCXFramedButtonInstrument::UpdateButtonStates();
    // The frames show the chord under the input cursor (the voice the cursor
    // manager keeps as the list's active voice): framed from the whole answer,
    // a quality used once could never be entered again, as its click clears.
    const tCXStaffVoice* voice = GetCurrentVoice();
    if (const auto* staff = InstrumentManager() ? dynamic_cast<const tCXVoiceListStaff*>(InstrumentManager()->GetVoiceList()) : nullptr;
        staff && staff->GetActiveVoice())
        voice = staff->GetActiveVoice();
    if (!voice)
        return;
    for (int b = 0; b < GetButtonCount(); ++b) {
        tChordQualityButton* button = GetQualityButton(b);
        // Cleared first, so a quality that no chord carries any more loses its frame.
        button->SetQuestionRelation(qrNotSelected);
        for (int n = 0; n < voice->Count(); ++n) {
            const tCXNoteEx* note = voice->Item(n);
            if (note->GetChordQuality() != button->ChordQuality)
                continue;
            // The first match copies the note's own relation, and a later one finds the frame set
            // and turns it to qrCorrect. A match whose relation is qrNotSelected leaves the button
            // unframed, so the next match counts as the first again.
            button->SetQuestionRelation(button->QuestionRelation() != qrNotSelected ? qrCorrect : note->Relation);
        }
    }
}

void tCXChordQualityInstrument::SetLocked(bool locked)
{
    tCXFramedButtonInstrument::SetLocked(locked);
    SetEnabled(!Locked());
}

void tCXChordQualityInstrument::ButtonClick(tFramedButton& sender)
{
    auto* button = dynamic_cast<tChordQualityButton*>(&sender);
    if (!button || !InstrumentManager())
        return;
    // The address of this local byte travels as the query data, and
    // tCXChordProgManager::HandleQuery reads it back as a std::uint8_t, so both sides must keep
    // the same type.
    std::uint8_t quality = button->QuestionRelation() != qrNotSelected ? cqNone : button->ChordQuality;
    InstrumentManager()->InstrumentQuery(*this, imChordQualityChanged, &quality);
}

void tCXChordQualityInstrument::HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object)
{
    switch (code) {
    case imRepaint:
        RebuildButtons();
        UpdateButtonStates();
        LayoutButtons(false);
        break;
    case imCursorMoved:
    case imChordQualityChanged: UpdateButtonStates(); break;
    default: break;
    }
    tCXFramedButtonInstrument::HandleMessage(manager, code, object);
}

void tCXChordQualityInstrument::ButtonKeyDown(tFramedButton& sender, int& key, std::uint8_t shift)
{
    // The base gets key by reference and runs first, so the tests below see whatever value it
    // leaves there.
    tCXFramedButtonInstrument::ButtonKeyDown(sender, key, shift);
    const int i = IndexOf(sender);
    if (key == vkTab) {
        if (TabHandler)
            TabHandler(11, (shift & ssShift) == 0, sender.Tag);
        return;
    }
    // Arrows work only without modifier keys, and at either end of the row the focus stays where
    // it is instead of wrapping.
    if (shift != 0 || i < 0)
        return;
    if (key == vkLeft && i > 0)
        GetButton(i - 1)->TakeFocus();
    else if (key == vkRight && i < GetButtonCount() - 1)
        GetButton(i + 1)->TakeFocus();
}
