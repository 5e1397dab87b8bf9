/*
 * Keeps a list of song references and its on-screen rows in step, and turns clicks, menu choices
 * and buttons into changes of both. A click passes from MouseDown, which stores the column, to
 * CellLogic, which opens the viewer or a menu; MenuItemClicked then applies the choice to the row
 * stored at that time. Songs can vanish from references when the database is read again, so they
 * are attached anew before use. Methods that add, remove or move rows end in SelectionChanged,
 * which sets the buttons from the view's selection.
 */
#include "courses/songrefedit.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "core/dialoghelpers.h"
#include "courses/song.h"
#include "courses/songdb.h"
#include "courses/songrefs.h"
#include "music/songstream.h"
#include "music/voicelists.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtEdit = 1746;
constexpr int kTxtSongsNotFound = 1985;
constexpr int kTxtWholeSong = 2232;
// Ends the text of cells that offer a menu.
constexpr const char* kMenuMark = " [...]";

// Bars count from 0 and both ends belong to the range. The pair -1, -1 means the whole song and
// fails here, as does a reversed pair such as 4, 2.
bool HasRange(const tLessonSongReference& reference)
{
    return reference.FirstBar >= 0 && reference.LastBar >= reference.FirstBar;
}

// Needs an attached song. Bars 0 to 7 give "1-8"; without a range, a song of 32 bars gives "32".
std::string BarsText(const tLessonSongReference& reference)
{
    const tCXSong& song = *reference.Song;
    if (song.TimeSignature == 0)
        return "-";
    if (HasRange(reference))
        return std::to_string(reference.FirstBar + 1) + "-" + std::to_string(reference.LastBar + 1);
    return std::to_string(song.BarCount);
}

}  // namespace

// The view, buttons and menu are held by reference and must outlive the editor. The services are
// copied, so later changes go through Services().
tSongRefEditor::tSongRefEditor(ISongRefListView& view, ISongRefButtons& buttons, ISongRefMenu& menu,
                               const tSongRefServices& services)
    : m_view(view), m_buttons(buttons), m_menu(menu), m_services(services)
{
}

// The list is not owned: it must stay alive until another list or null is set.
void tSongRefEditor::SetSongRefList(tLessonSongRefList* list)
{
    m_list = list;
    RefreshList();
}

// Never looks a song up itself, so callers attach it first where they can.
tSongRefRowTexts tSongRefEditor::RowTexts(const tLessonSongReference& reference)
{
    tSongRefRowTexts texts;
    tCXSong* song = reference.Song;
    if (!song) {
        // An unresolved reference keeps its row, so the list still matches the
        // setup: its ID, its range and the number of its evaluated voice.
        texts[0] = "#" + std::to_string(reference.SongID);
        if (HasRange(reference))
            texts[1] = std::to_string(reference.FirstBar + 1) + "-" + std::to_string(reference.LastBar + 1);
        // Voice 0 shows as "1."; the voice count and the other voices stay blank, since only the
        // song could supply them.
        texts[3] = std::to_string(reference.EvalVoice + 1) + ".";
        return texts;
    }
    texts[0] = song->Title;
    texts[1] = BarsText(reference) + kMenuMark;
    texts[2] = song->VoiceCountText();
    texts[3] = song->VoiceName(reference.EvalVoice) + kMenuMark;
    texts[4] = SongRefs::GetOtherVoiceNames(reference) + kMenuMark;
    return texts;
}

// Titles that differ only in case are equivalent: neither is less than the other.
bool tSongRefEditor::TitleLess(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

void tSongRefEditor::RefreshList()
{
    m_view.Clear();
    if (m_list)
        for (int i = 0; i < m_list->Count(); ++i) {
            // Attaching comes before RowTexts, or a song that could be found again would show as a
            // bare "#" and ID.
            tLessonSongReference& reference = m_list->GetReference(i);
            (void)AttachedSong(reference);
            m_view.InsertRow(i, RowTexts(reference), reference.SongID);
        }
    SelectionChanged();
}

// Callers have already checked the list and the row. The cells are rewritten in place, without
// removing the row.
void tSongRefEditor::UpdateRow(int row)
{
    const tSongRefRowTexts texts = RowTexts(m_list->GetReference(row));
    for (int column = 0; column < kSongRefColumns; ++column)
        m_view.SetCell(row, column, texts[static_cast<std::size_t>(column)]);
}

// ---- cells and menus --------------------------------------------------------

void tSongRefEditor::MouseDown(int x, int /*y*/, int screenX, int screenY)
{
    int right = 0;
    // Adds up the widths until the right edge passes x. With widths 100 and 50, x = 120 is beyond
    // 100 but short of 150, so column 1 was hit; x = 100 also falls in column 1.
    for (int column = 0; column < kSongRefColumns; ++column) {
        right += m_view.ColumnWidth(column);
        if (right > x) {
            m_clickedColumn = column;
            break;
        }
    }
    m_popupX = screenX;
    m_popupY = screenY;
}

void tSongRefEditor::ContextPopup(int x, int y, int screenX, int screenY)
{
    MouseDown(x, y, screenX, screenY);
    // The title and the voice count have no menu of their own, so a right click there opens the
    // bars menu.
    if (m_clickedColumn == 0 || m_clickedColumn == 2)
        m_clickedColumn = 1;
    CellLogic(false);
}

// Acts on the column and position stored by MouseDown, which must come first.
void tSongRefEditor::Click() { CellLogic(true); }

tCXSong* tSongRefEditor::AttachedSong(tLessonSongReference& reference)
{
    // The database frees its songs when it is read again or a song is
    // deleted; the reference then takes the song of its ID anew.
    if (!reference.Song && m_services.SongDatabase)
        (void)m_services.SongDatabase->ResolveSong(reference);
    return reference.Song;
}

// Tells apart a song that cannot be found, which fails silently, and one whose voices cannot be
// read, which shows a message.
bool tSongRefEditor::ReadableSong(tLessonSongReference& reference)
{
    if (!AttachedSong(reference))
        return false;
    if (!reference.Song->GetVoices()) {
        // A song of a newer program: nothing of it can be shown or played.
        DialogHelpers::ShowInfoMessage(SongStream::kNewerVersionText, "");
        return false;
    }
    return true;
}

// Chords count as one more voice. Three voices with chords give 4; eight with chords give 9, cut
// to 8 so that every menu index has a flag in UsedVoices.
int tSongRefEditor::MenuVoiceCount(tCXSong& song)
{
    const int count = song.VoiceCount + (song.Chords ? 1 : 0);
    return std::min(count, kMaxMenuVoices);
}

// Remembers the selected row for the menu's later answer. In the bars column a plain click opens
// the viewer and a right click the menu; the two voice columns open their menus either way.
void tSongRefEditor::CellLogic(bool fromClick)
{
    m_clickedItem = m_view.SelectedRow();
    if (m_clickedColumn != 1 && m_clickedColumn != 3 && m_clickedColumn != 4)
        return;
    if (!m_list || m_list->Count() == 0)
        return;
    if (m_clickedItem < 0 || m_clickedItem >= m_list->Count()) {
        // Forgetting the column also makes EditingAllowed true again, which columns 3 and 4 had
        // turned off.
        m_clickedColumn = -1;
        return;
    }
    tLessonSongReference& reference = m_list->GetReference(m_clickedItem);
    tCXSong* song = AttachedSong(reference);
    const int voices = song ? MenuVoiceCount(*song) : 0;
    // Covers both a song that could not be attached and one with neither voices nor chords.
    if (voices == 0) {
        m_clickedColumn = -1;
        return;
    }
    std::vector<tSongRefMenuItem> items;
    switch (m_clickedColumn) {
    case 1: {
        if (fromClick) {
            OpenSongViewer();
            return;
        }
        const bool whole = reference.FirstBar < 0 && reference.LastBar < 0;
        const std::string edit = LangText(kTxtEdit) + "...";
        items.push_back({SafeFormat(LangText(kTxtWholeSong), {song->BarCount}), 1, true, whole});
        // With bars 4 to 11 the caption starts with "5-12" and has the edit text in brackets; for
        // a whole song it is the edit text alone. BarsChosen tells the two items apart by their
        // tags, 1 and 2.
        const std::string custom = whole ? edit
                                         : std::to_string(reference.FirstBar + 1) + "-" +
                                               std::to_string(reference.LastBar + 1) + " [" + edit + "]";
        items.push_back({custom, 2, true, reference.FirstBar >= 0 && reference.LastBar >= 0});
        ShowMenu(tMenuKind::Bars, std::move(items));
        return;
    }
    case 3:
        for (int i = 0; i < voices; ++i)
            items.push_back({song->VoiceName(i), i, true, i == reference.EvalVoice});
        ShowMenu(tMenuKind::EvaluatedVoice, std::move(items));
        return;
    // Column 4 gives independent check marks. The evaluated voice is left out because it is always
    // used, so an item's place can differ from its Tag, which holds the voice number.
    default:
        for (int i = 0; i < voices; ++i)
            if (i != reference.EvalVoice)
                items.push_back({song->VoiceName(i), i, false, reference.UsedVoices[static_cast<std::size_t>(i)]});
        ShowMenu(tMenuKind::OtherVoices, std::move(items));
        return;
    }
}

// Kind and items are stored before Popup, so that a menu which answers from within that call finds
// them ready.
void tSongRefEditor::ShowMenu(tMenuKind kind, std::vector<tSongRefMenuItem> items)
{
    m_menuKind = kind;
    m_menuItems = std::move(items);
    m_menu.Popup(m_menuItems, m_popupX, m_popupY);
}

// The index is a place in m_menuItems, not a tag. The marks are updated before the choice is
// applied, because OtherVoicesChanged reads the flags back from them.
void tSongRefEditor::MenuItemClicked(int index)
{
    if (index < 0 || index >= static_cast<int>(m_menuItems.size()))
        return;
    tSongRefMenuItem& item = m_menuItems[static_cast<std::size_t>(index)];
    if (item.Radio) {
        for (tSongRefMenuItem& other : m_menuItems)
            other.Checked = false;
        item.Checked = true;
    } else {
        item.Checked = !item.Checked;   // the menu's auto-check
    }
    switch (m_menuKind) {
    case tMenuKind::Bars:
        BarsChosen(item.Tag);
        break;
    case tMenuKind::EvaluatedVoice:
        EvaluatedVoiceChosen(item.Tag);
        break;
    case tMenuKind::OtherVoices:
        OtherVoicesChanged();
        break;
    case tMenuKind::None:
        break;
    }
}

void tSongRefEditor::BarsChosen(int tag)
{
    // The list is checked again, since it may have changed while the menu was open.
    if (!m_list || m_clickedItem < 0 || m_clickedItem >= m_list->Count())
        return;
    tLessonSongReference& reference = m_list->GetReference(m_clickedItem);
    if (tag != 1) {
        OpenSongViewer();
        return;
    }
    // Both ends become -1, the form that stands for the whole song in the menu and in playback.
    reference.FirstBar = -1;
    reference.LastBar = -1;
    if (reference.Song)
        m_view.SetCell(m_clickedItem, 1, std::to_string(reference.Song->BarCount));
}

void tSongRefEditor::EvaluatedVoiceChosen(int tag)
{
    if (!m_list || m_clickedItem < 0 || m_clickedItem >= m_list->Count())
        return;
    tLessonSongReference& reference = m_list->GetReference(m_clickedItem);
    reference.SetEvaluatedVoice(tag);
    if (reference.Song) {
        m_view.SetCell(m_clickedItem, 3, reference.Song->VoiceName(reference.EvalVoice));
        // The other voices are named from the same reference, so their cell changes along with the
        // evaluated voice.
        m_view.SetCell(m_clickedItem, 4, SongRefs::GetOtherVoiceNames(reference));
    }
    m_clickedColumn = -1;
    // With the row forgotten, a further choice from this menu is ignored.
    m_clickedItem = -1;
}

void tSongRefEditor::OtherVoicesChanged()
{
    if (!m_list || m_clickedItem < 0 || m_clickedItem >= m_list->Count())
        return;
    tLessonSongReference& reference = m_list->GetReference(m_clickedItem);
    // Rebuilds all flags from the menu, so a voice without an item ends up off. With voice 1
    // evaluated, item 0 checked and item 2 not, the flags are on, on, off: voice 1 has no item and
    // is switched on below. The clicked row is kept, so several voices can be toggled in turn.
    tSongVoiceFlags flags{};
    for (const tSongRefMenuItem& item : m_menuItems)
        if (item.Tag >= 0 && item.Tag < kSongRefVoiceCount)
            flags[static_cast<std::size_t>(item.Tag)] = item.Checked;
    flags[reference.EvalVoice] = true;
    reference.SetVoiceFlags(flags);
    m_view.SetCell(m_clickedItem, 4, SongRefs::GetOtherVoiceNames(reference));
}

// ---- viewer -------------------------------------------------------------------

void tSongRefEditor::OpenSongViewer()
{
    // Takes the row selected now, not the clicked one, as AddClick also comes here after selecting
    // its new row.
    const int row = m_view.SelectedRow();
    if (!m_list || row < 0 || row >= m_list->Count())
        return;
    tLessonSongReference& reference = m_list->GetReference(row);
    if (!ReadableSong(reference))
        return;
    if (m_services.Player)
        m_services.Player->Stop();
    if (!m_services.Viewer)
        return;
    // The range can be edited only for a song with a time signature. The row is rewritten only
    // after OK, when the reference may hold new bars.
    if (m_services.Viewer->ShowReference(reference, reference.Song->TimeSignature != 0))
        UpdateRow(row);
}

// ---- buttons ------------------------------------------------------------------

void tSongRefEditor::AddClick()
{
    // Stops playback, lets the user pick songs, reads the database again and appends what it can
    // find. Reading again and refreshing happen even after a cancel, since the browser may have
    // changed the database and reading frees the songs the references held.
    if (m_services.Player)
        m_services.Player->Stop();
    tCXSongDatabase* database = m_services.SongDatabase;
    if (!database || !m_services.Browser || !m_list)
        return;
    std::vector<std::int64_t> ids;
    const std::string author = m_services.AuthorName ? m_services.AuthorName() : std::string();
    const bool ok = m_services.Browser->PickSongs(database->Path, author, ids, SongIDReplaced) == 1;
    // Songs added in the browser must be loaded here too.
    // A failed open (a damaged file among others) leaves the loaded songs;
    // the lookups below report what is missing.
    try {
        (void)database->Open(true);
    } catch (const std::exception&) {
    }
    if (ok) {
        int missing = 0;
        for (auto it = ids.rbegin(); it != ids.rend();) {
            if (!database->FindSongByID(*it)) {
                // A reverse iterator's base lies one element further on, so std::next(it).base()
                // is the element itself. With 5, 7, 9 and 7 missing, erase returns the place of 9,
                // and the reverse iterator made from it goes on at 5.
                it = std::make_reverse_iterator(ids.erase(std::next(it).base()));
                ++missing;
            } else {
                ++it;
            }
        }
        if (missing > 0)
            DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtSongsNotFound), {missing}), "");
        // Only IDs that were found get here, and they are handed over before the list takes them.
        if (CopySongs)
            CopySongs(ids);
        SongRefs::AddSongIDs(*m_list, ids, *database);
    }
    RefreshList();
    database->Close(true);
    // Counts what is left after the missing songs are dropped: two picked with one missing still
    // opens the viewer, on the last row.
    if (ok && ids.size() == 1) {
        m_view.SelectRow(m_view.RowCount() - 1);
        SelectionChanged();
        OpenSongViewer();
    }
}

void tSongRefEditor::DuplicateClick()
{
    const int row = m_view.SelectedRow();
    if (!m_list || row < 0 || row >= m_list->Count())
        return;
    // The references are copied out before Clear and then added back in the new order.
    std::vector<tLessonSongReference> refs;
    for (int i = 0; i < m_list->Count(); ++i)
        refs.push_back(m_list->GetReference(i));
    // Duplicating row 1 of A, B, C gives A, B, B, C. The inserted value lies in the same vector,
    // which insert allows for.
    refs.insert(refs.begin() + row, refs[static_cast<std::size_t>(row)]);
    m_list->Clear();
    for (const tLessonSongReference& reference : refs)
        m_list->Add(reference);
    // The view needs just one new row; the copy at the old index becomes the selected one.
    m_view.InsertRow(row, RowTexts(m_list->GetReference(row)), m_list->GetReference(row).SongID);
    m_view.SelectRow(row);
    SelectionChanged();
}

void tSongRefEditor::DeleteClick()
{
    const int row = m_view.SelectedRow();
    if (!m_list || row < 0 || row >= m_list->Count())
        return;
    if (m_services.Player)
        m_services.Player->Stop();
    std::vector<tLessonSongReference> refs;
    for (int i = 0; i < m_list->Count(); ++i)
        if (i != row)
            refs.push_back(m_list->GetReference(i));
    m_list->Clear();
    for (const tLessonSongReference& reference : refs)
        m_list->Add(reference);
    m_view.DeleteRow(row);
    // The following row moves up into the gap and is selected. Deleting row 2 of 3 selects row 1,
    // and deleting the only row gives -1, which clears the selection.
    m_view.SelectRow(row < m_view.RowCount() ? row : row - 1);
    SelectionChanged();
}

// Swapping amounts to moving because delta is one step either way. A step past either end does
// nothing.
void tSongRefEditor::Move(int delta)
{
    const int row = m_view.SelectedRow();
    if (!m_list || row < 0 || row >= m_list->Count())
        return;
    const int target = row + delta;
    if (target < 0 || target >= m_list->Count())
        return;
    std::swap(m_list->GetReference(row), m_list->GetReference(target));
    m_view.DeleteRow(row);
    // The target index holds in both directions once the old row is gone: moving B down in A, B, C
    // leaves A, C, and inserting at 2 gives A, C, B.
    m_view.InsertRow(target, RowTexts(m_list->GetReference(target)), m_list->GetReference(target).SongID);
    m_view.SelectRow(target);
    SelectionChanged();
}

void tSongRefEditor::PlayClick()
{
    ISongPlayback* player = m_services.Player;
    if (!player)
        return;
    // The player is set up even when no row is selected.
    player->PrepareForSongs(kPlayTagSongs);
    const int row = m_view.SelectedRow();
    if (!m_list || row < 0 || row >= m_list->Count())
        return;
    tLessonSongReference& reference = m_list->GetReference(row);
    if (!ReadableSong(reference))
        return;
    tCXVoiceListEdit& voices = *reference.Song->GetVoices();
    // The song's voices are shared with the browser and the viewer, which
    // play them all: the mutes hold only while the player takes the notes.
    std::vector<bool> wasMuted;
    for (int i = 0; i < voices.Count(); ++i) {
        // The evaluated voice sounds whatever its flag says. Voices from index 8 on have no flag
        // and are muted unless evaluated.
        const bool used = (i < kSongRefVoiceCount && reference.UsedVoices[static_cast<std::size_t>(i)]) ||
                          i == reference.EvalVoice;
        wasMuted.push_back(voices.GetVoice(i)->Muted);
        voices.GetVoice(i)->Muted = !used;
    }
    player->SetTempo(reference.Song->Tempo, reference.Song->TimeSignature);
    player->PlayVoiceList(voices, reference.FirstBar, reference.LastBar);
    // Restores each voice's own earlier state instead of unmuting all, so mutes set elsewhere
    // survive.
    for (int i = 0; i < voices.Count(); ++i)
        voices.GetVoice(i)->Muted = wasMuted[static_cast<std::size_t>(i)];
}

void tSongRefEditor::StopClick()
{
    if (m_services.Player)
        m_services.Player->Stop();
}

// Also called by the methods here after they change rows, so it reads the selection afresh.
void tSongRefEditor::SelectionChanged()
{
    const int row = m_view.SelectedRow();
    const bool selected = row >= 0;
    m_buttons.SetEnabled(tSongRefButton::Delete, selected);
    m_buttons.SetEnabled(tSongRefButton::Duplicate, selected);
    m_buttons.SetEnabled(tSongRefButton::Play, selected);
    m_buttons.SetEnabled(tSongRefButton::Stop, selected);
    m_buttons.SetEnabled(tSongRefButton::MoveUp, selected && row > 0);
    // The last row cannot move down: with 3 rows and row 2 selected, 2 < 2 fails. A single row can
    // move neither way.
    m_buttons.SetEnabled(tSongRefButton::MoveDown, selected && row < m_view.RowCount() - 1);
}
