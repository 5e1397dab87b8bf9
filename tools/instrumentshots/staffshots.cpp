// staff.png: a grand staff with an evaluated answer and the input cursor, a
// clapped take with its tap marks and a sung take with its pitch curve.

#include <memory>

#include <QPainter>
#include <QWidget>

#include "instruments/cursormanagers.h"
#include "instruments/ui/instrumentart.h"
#include "instruments/ui/staff.h"
#include "music/realtimelists.h"
#include "music/sheetoptions.h"
#include "music/voicelists.h"
#include "tools/instrumentshots/shots.h"

namespace InstrumentShots {

namespace {

// Plain backdrop for the three staffs; fillRect paints the whole widget on every paint event, so
// each area the child widgets leave free comes out white in the grab.
class tWhite : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

std::unique_ptr<tCXNoteEx> Note(int pitch, int value, int colour = 7)
{
    auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, colour);
    note->SetNoteValue(value, 0, pitch < 0);
    return note;
}

// Builds the voice, hands ownership to the list and returns a raw pointer taken before the move.
// That pointer is good only while the list keeps the voice, so callers must not delete it or use
// it after the list is gone.
template <class List, class Voice = tCXStaffVoice>
Voice* AddVoice(List& list, int staff)
{
    auto owned = std::make_unique<Voice>(true, "voice");
    Voice* voice = owned.get();
    voice->SetVisible(true);
    voice->SetStaffIndex(staff);
    list.Add(std::move(owned));
    return voice;
}

// A take of four bars of quarters and halves at 100 bpm.
template <class List>
tCXStaffVoice* FillTake(List& list)
{
    list.TimeSignature().SetPreset(4);
    list.System().AddStave(kClefTreble, false);
    tCXStaffVoice* voice = AddVoice(list, 0);
    list.SetMainVoice(voice);
    // Pitch and value share an index, so both arrays need the same twelve entries the loop reads.
    // Value 4 is a quarter and 5 a half: 4 quarters, then 2 quarters and a half twice, then 2
    // halves make 16 beats. At 100 bpm a beat lasts 600 ms, the take 9600 ms.
    static constexpr int kPitches[] = {67, 69, 71, 72, 74, 72, 71, 69, 67, 64, 65, 67};
    static constexpr int kValues[] = {4, 4, 4, 4, 4, 4, 5, 4, 4, 5, 5, 5};
    for (int i = 0; i < 12; ++i)
        voice->AddNote(Note(kPitches[i], kValues[i]));
    list.SetTempo(100);
    return voice;
}

bool WriteStaff(const std::string& dir)
{
    // Declared before the surface and therefore destroyed after it: the staff widgets, which Qt
    // deletes along with their parent, keep pointers into these images.
    auto sets = InstrumentArt::BuildCommonImageSets();
    tWhite surface;
    surface.resize(640, 700);

    // The answer on a grand staff: question tones, an evaluated answer, the cursor.
    tCXVoiceListEdit answer(true, -1, false);
    answer.TimeSignature().SetPreset(4);
    answer.System().SetStaffKind(kStaffKindGrand);
    answer.Sheet().SetShortestNoteValue(4);
    tCXStaffVoice* question = AddVoice(answer, 1);
    for (int p : {48, 53, 55, 48})
        question->AddNote(Note(p, 4));
    auto* edit = AddVoice<tCXVoiceListEdit, tCXEditVoice>(answer, 0);
    edit->SetSequential(true);   // written order, not sorted by pitch
    edit->CursorShown = true;
    // Colour and verdict go together: the one tone coloured 4, pitch 74, is marked wrong and the
    // other three correct.
    int colours[] = {5, 5, 4, 7};
    int pitches[] = {72, 77, 74, 72};
    for (int i = 0; i < 4; ++i) {
        edit->AddNote(Note(pitches[i], 4, colours[i]));
        edit->LastNote()->Relation = colours[i] == 4 ? qrWrong : qrCorrect;
    }
    (void)answer.SetCurrentVoice(edit);
    (void)edit->SetCursorPos({4, true});
    tCXVisibleCursorManager cursorManager;
    cursorManager.Attach(nullptr, &answer);
    auto* grand = new tStaffWidget(&surface);
    grand->SetFrames(&sets->StaffImages);
    grand->setGeometry(0, 0, 600, 260);
    grand->Staff().SetInstrumentManager(&cursorManager);

    // A clapped rhythm with tap marks.
    tCXVoiceListRhythm rhythm;
    FillTake(rhythm);
    rhythm.Sheet().SetOption(kSheetTapMarks, true);
    // Each row is onset ms, release ms, onset mark, release mark. Dividing by 600 gives a note
    // index only because the first six notes are quarters of 600 ms; the tap 1800-2900 starts on
    // note 3 and ends on note 4. Taps later than 3600 ms would need another mapping.
    const int taps[][4] = {{0, 400, 3, 3}, {600, 700, 3, 0}, {1180, 1500, 4, 3}, {1800, 2900, 3, 4}};
    for (const auto& t : taps) {
        auto clap = std::make_unique<tClap>();
        clap->Time = t[0];
        clap->ReleaseTime = t[1];
        clap->OnsetMark = static_cast<std::uint8_t>(t[2]);
        clap->ReleaseMark = static_cast<std::uint8_t>(t[3]);
        clap->NoteIndex = t[0] / 600;
        clap->ReleaseNoteIndex = t[1] / 600;
        rhythm.Claps().Add(std::move(clap));
    }
    tCXStandaloneManager rhythmManager;
    rhythmManager.SetVoiceList(&rhythm);
    auto* claps = new tStaffWidget(&surface);
    claps->SetFrames(&sets->StaffImages);
    claps->setGeometry(0, 270, 600, 200);
    claps->Staff().SetInstrumentManager(&rhythmManager);

    // A sung melody with its pitch curve, a little flat on the high tones.
    tCXVoiceListPitch sung;
    FillTake(sung);
    // One sample per 30 ms, 200 in all, ending before the tenth note starts at 6000 ms. The inner
    // loop finds the last note begun by time t.
    for (int t = 0; t < 6000; t += 30) {
        auto item = std::make_unique<tPitchItem>();
        item->StartTime = t;
        int index = 0;
        while (index + 1 < 12 && RealTime::NoteStartMs(*sung.MainVoice()->GetNote(index + 1)) <= t)
            ++index;
        // In each 600 ms only the sample at 570 is a gap, with pitch 0. Before it the cents climb
        // from -25 at 0 to 2 at 540 (540 / 20 - 25), whatever the pitch.
        const bool gap = t % 600 > 540;
        item->Pitch = static_cast<std::int16_t>(gap ? 0 : sung.MainVoice()->GetNote(index)->GetPitch());
        item->Cents = static_cast<std::int16_t>(gap ? 0 : (t % 600) / 20 - 25);
        sung.Pitches().Add(std::move(item));
    }
    tCXStandaloneManager sungManager;
    sungManager.SetVoiceList(&sung);
    auto* curve = new tStaffWidget(&surface);
    curve->SetFrames(&sets->StaffImages);
    curve->setGeometry(0, 480, 600, 200);
    curve->Staff().SetShowPitchCurve(true);
    curve->Staff().SetInstrumentManager(&sungManager);

    surface.show();
    const bool ok = surface.grab().save(QString::fromStdString(dir + "/staff.png"));
    // The managers were declared after the surface and die before it, so the staffs have to let go
    // of them here.
    for (tStaffWidget* staff : {grand, claps, curve})
        staff->Staff().SetInstrumentManager(nullptr);
    cursorManager.Detach(nullptr);
    return ok;
}

static Registrar reg(&WriteStaff);

}  // namespace

}  // namespace InstrumentShots
