/*
 * Shows one song of a lesson on a staff, plays it and lets the user choose the bar range its
 * reference uses. tViewerHost drives a single reused form: it fills it, restores rectangle and
 * zoom, runs it modally and stores both again. Inside the form tSongViewerRules holds the range;
 * the boxes and radio buttons report to it, and SyncBoxes copies its state back to them under a
 * guard flag. The range reaches the reference only through the rules' CloseQuery, called from
 * done.
 */
#include "courses/ui/songviewerform.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/programsettings.h"
#include "core/ui/langqtext.h"
#include "core/userstore.h"
#include "courses/song.h"
#include "courses/songplayer.h"
#include "courses/songrefedit.h"
#include "instruments/ui/instrumentart.h"
#include "instruments/ui/staff.h"
#include "music/songstream.h"
#include "music/voicelists.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtOk = 90;
constexpr int kTxtCancel = 93;
constexpr int kTxtPlay = 137;
constexpr int kTxtStop = 805;
constexpr int kTxtCaption = 2230;
constexpr int kTxtBarRange = 2231;
constexpr int kTxtWholeSong = 2232;
constexpr int kTxtCustomRange = 2233;
constexpr int kTopMarginPct = 700;   // room for the title above the first line
constexpr int kViewerRectEntry = 9;  // shared with the song editor
constexpr int kZoomSetting = 0;

// Not owned: either the caller's artwork or the set that StaffImages builds for itself.
tCXStaffImages* g_staffImages = nullptr;

}  // namespace

void MDSongViewer::SetStaffImages(tCXStaffImages* images) { g_staffImages = images; }

// The fallback set is static because the pointer leads into it. If SetStaffImages later passes
// null, the next call returns to the same set instead of building another.
tCXStaffImages& MDSongViewer::StaffImages()
{
    if (!g_staffImages) {
        static std::unique_ptr<InstrumentArt::tCommonImageSets> own = InstrumentArt::BuildCommonImageSets();
        g_staffImages = &own->StaffImages;
    }
    return *g_staffImages;
}

// The form is reused, so whatever the last showing left stays until it is set again; ShowReference
// therefore sets reference and editability each time.
tSongViewerForm& MDSongViewer::PrepareSongViewer()
{
    static tSongViewerForm* form = nullptr;
    if (!form)
        form = new tSongViewerForm;   // lives for the run, like the other single windows
    return *form;
}

// Rectangle and zoom are stored whatever the result, so cancelling keeps a resized window. Only
// result 1, the OK button, counts as accepted; Cancel gives 2 and Escape 0.
bool MDSongViewer::tViewerHost::ShowReference(tLessonSongReference& reference, bool rangeEditable)
{
    tSongViewerForm& viewer = PrepareSongViewer();
    viewer.ShowSongReference(reference);
    viewer.SetRangeEditable(rangeEditable);
    const tWindowRect rect = ProgramSettingsRec.WindowRect(kViewerRectEntry);
    // Without a stored rectangle, one whose bottom is above 0, the form keeps its present size and
    // place.
    if (rect.Bottom > 0)
        viewer.setGeometry(rect.Left, rect.Top, rect.Width(), rect.Height());
    tUserInfo* user = UserFileList() ? UserFileList()->CurrentUser() : nullptr;
    // Zoom belongs to the user, so with nobody logged in, or with no positive value stored, the
    // slider's present setting stays.
    if (const int zoom = user ? user->staffzoom.GetValue(kZoomSetting) : 0; zoom > 0)
        viewer.SetZoom(zoom);
    const int result = RunModal ? RunModal(viewer) : viewer.exec();
    const QRect g = viewer.geometry();
    // Right and bottom are left plus width and top plus height, because QRect::right() is one
    // less: left 100 and width 581 must give 681, not 680, or the window would shrink by a pixel
    // at each showing.
    ProgramSettingsRec.SetWindowRect(kViewerRectEntry, {g.left(), g.top(), g.left() + g.width(), g.top() + g.height(), 0});
    if (user)
        user->staffzoom.SetValue(kZoomSetting, viewer.Zoom());
    return result == 1;
}

tSongViewerForm::tSongViewerForm(QWidget* parent) : QDialog(parent), m_player(&tSongMidiPlayback::Program())
{
    setObjectName("SongViewerForm");
    setWindowTitle(LangQText(kTxtCaption));
    resize(581, 339);
    auto* layout = new QVBoxLayout(this);
    m_top = new QWidget(this);
    m_top->setObjectName("Panel_Top");
    auto* top = new QHBoxLayout(m_top);
    top->setContentsMargins(4, 2, 4, 2);
    auto* play = new QPushButton(LangQText(kTxtPlay), m_top);
    play->setObjectName("Button_Play");
    auto* stop = new QPushButton(LangQText(kTxtStop), m_top);
    stop->setObjectName("Button_Stop");
    top->addWidget(play);
    top->addWidget(stop);
    m_zoom = new QSlider(Qt::Horizontal, m_top);
    m_zoom->setObjectName("TrackBar_StaffZoom");
    m_zoom->setRange(40, 300);
    m_zoom->setValue(100);
    m_zoom->setMaximumWidth(160);
    top->addWidget(m_zoom);
    m_barRange = new QGroupBox(LangQText(kTxtBarRange), m_top);
    m_barRange->setObjectName("GroupBox_BarRange");
    auto* range = new QHBoxLayout(m_barRange);
    m_allBars = new QRadioButton(m_barRange);
    m_allBars->setObjectName("RadioButton_AllBars");
    m_customBars = new QRadioButton(LangQText(kTxtCustomRange), m_barRange);
    m_customBars->setObjectName("RadioButton_CustomBarRange");
    m_from = new QSpinBox(m_barRange);
    m_from->setObjectName("Edit_FromBar");
    m_from->setAlignment(Qt::AlignCenter);
    m_to = new QSpinBox(m_barRange);
    m_to->setObjectName("Edit_ToBar");
    m_to->setAlignment(Qt::AlignCenter);
    range->addWidget(m_allBars);
    range->addWidget(m_customBars);
    range->addWidget(m_from);
    range->addWidget(new QLabel("-", m_barRange));
    range->addWidget(m_to);
    top->addWidget(m_barRange, 1);
    layout->addWidget(m_top);

    m_staff = new tStaffWidget(this);
    m_staff->setObjectName("CXStaff");
    // The artwork is taken once, when the form is made, so SetStaffImages has to be called before
    // the first PrepareSongViewer to have its images used here.
    m_staff->SetFrames(&MDSongViewer::StaffImages());
    m_staff->Staff().SetInstrumentManager(&m_manager);
    m_staff->Staff().ShowBarNumbers = true;
    layout->addWidget(m_staff, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    auto* ok = new QPushButton(LangQText(kTxtOk), this);
    ok->setObjectName("Button_Ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton(LangQText(kTxtCancel), this);
    cancel->setObjectName("Button_Cancel");
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);

    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(play, &QPushButton::clicked, this, [this] { Play(); });
    connect(stop, &QPushButton::clicked, this, [this] {
        if (m_player)
            m_player->Stop();
    });
    connect(m_zoom, &QSlider::valueChanged, this, [this](int value) { m_staff->Staff().SetZoom(value); });
    // The text goes to the rules as typed, and SyncBoxes then shows what they made of it.
    connect(m_from, &QSpinBox::editingFinished, this, [this] {
        m_rules.FromExit(m_from->text().toStdString());
        SyncBoxes();
    });
    connect(m_to, &QSpinBox::editingFinished, this, [this] {
        m_rules.ToExit(m_to->text().toStdString());
        SyncBoxes();
    });
    connect(m_from, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_syncing || m_from->hasFocus())
            return;   // typing is taken when the box is left
        m_rules.FromClicked(value);
        SyncBoxes();
    });
    connect(m_to, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_syncing || m_to->hasFocus())
            return;
        m_rules.ToClicked(value);
        SyncBoxes();
    });
    // Switching one radio button on switches the other off, and both emit toggled; only the one
    // going on sets the rule.
    connect(m_allBars, &QRadioButton::toggled, this, [this](bool on) {
        if (!m_syncing && on)
            m_rules.Custom = false;
    });
    connect(m_customBars, &QRadioButton::toggled, this, [this](bool on) {
        if (!m_syncing && on)
            m_rules.Custom = true;
    });
}

// The staff is a child widget, deleted by the QWidget base after the member m_manager is gone, so
// its pointer to the manager is cleared first.
tSongViewerForm::~tSongViewerForm() { m_staff->Staff().SetInstrumentManager(nullptr); }

// Setting ranges, values and radio buttons emits the same signals as the user does; m_syncing
// keeps them from being written back into the rules halfway.
void tSongViewerForm::SyncBoxes()
{
    m_syncing = true;
    // Ranges go before values, or setValue would clamp to the last song's limit: a To of 32 after
    // an 8-bar song would become 8. A song with no bars gets the range 1 to 1.
    m_from->setRange(1, std::max(1, m_rules.BarCount));
    m_to->setRange(1, std::max(1, m_rules.BarCount));
    m_from->setValue(m_rules.From);
    m_to->setValue(m_rules.To);
    (m_rules.Custom ? m_customBars : m_allBars)->setChecked(true);
    m_syncing = false;
}

// Keeps a pointer to the reference, which must stay alive until the dialog is done. A null song
// gives 0 bars, an empty title and no voice list.
void tSongViewerForm::ShowSongReference(tLessonSongReference& reference)
{
    m_reference = &reference;
    tCXSong* song = reference.Song;
    const int bars = song ? song->BarCount : 0;
    m_allBars->setText(QString::fromStdString(SafeFormat(LangText(kTxtWholeSong), {std::to_string(bars)})));
    m_rules.Show(reference, bars);
    SyncBoxes();
    tCXVoiceListEdit* voices = song ? song->GetVoices() : nullptr;
    m_manager.SetVoiceList(voices);
    if (voices) {
        for (int i = 0; i < voices->Count(); ++i) {
            tCXStaffVoice* voice = voices->GetVoice(i);
            // Harmony voices keep the visibility they have; the others are switched on.
            if (!dynamic_cast<tCXHarmonyVoice*>(voice))
                voice->SetVisible(true);
            // A lead-sheet line shows its chord symbols, not its notes or rests.
            voice->Hidden = SongStream::IsChordProgVoice(*voice);
        }
        // Asked only after the loop, since the answer depends on which voices are visible. With
        // nothing found the sheet keeps its own value.
        bool found = false;
        const int shortest = voices->LowestVisibleNoteValue(found);
        if (found)
            voices->Sheet().SetShortestNoteValue(shortest);
        tSheetRect margins = voices->Sheet().MarginsPct();
        margins.top = kTopMarginPct;
        voices->Sheet().SetMarginsPct(margins);
    }
    m_staff->Staff().SetPageLabelText(song ? song->Title : std::string());
    m_staff->Staff().InvalidateLayout(0);
    m_staff->update();
}

// Both calls are needed: the slider emits valueChanged only when its value changes, so setting 100
// on a fresh form, already at 100, would not reach the staff.
void tSongViewerForm::SetZoom(int zoom)
{
    m_zoom->setValue(zoom);
    m_staff->Staff().SetZoom(zoom);
}

int tSongViewerForm::Zoom() const { return m_zoom->value(); }

// SetRangeEditable only stores its flag, so the box and the panel height take it up here, at the
// next showing.
void tSongViewerForm::showEvent(QShowEvent* event)
{
    m_barRange->setVisible(m_rangeEditable);
    m_top->setFixedHeight(m_rangeEditable ? 75 : 32);
    QDialog::showEvent(event);
}

void tSongViewerForm::Play()
{
    if (!m_player || !m_reference || !m_reference->Song)
        return;
    tCXVoiceListEdit* voices = m_reference->Song->GetVoices();
    if (!voices)
        return;
    m_player->PrepareForSongs(-1);
    m_player->SetTempo(m_reference->Song->Tempo, m_reference->Song->TimeSignature);
    m_player->PlayVoiceList(*voices, -1, -1);   // the whole song, whatever range is chosen
}

// OK, Cancel, Escape and the close box all end here, so playing stops on each way out. The rules
// get the result while the reference is still at hand, before QDialog::done ends the modal loop.
void tSongViewerForm::done(int result)
{
    if (m_player)
        m_player->Stop();
    if (m_reference)
        m_rules.CloseQuery(result, m_rangeEditable, *m_reference);
    QDialog::done(result);
}
