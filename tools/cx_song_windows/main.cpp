// cx_song_windows --out DIR
// Renders the song database browser (browse and pick mode), the song viewer
// the song editor and the song-reference editor from a fixture song database, with the
// English texts, into PNG files of DIR.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <QApplication>
#include <QPixmap>
#include <QTreeWidget>

#include "core/dialoghelpers.h"
#include "courses/song.h"
#include "courses/songdb.h"
#include "courses/ui/songbrowserform.h"
#include "courses/ui/songeditorform.h"
#include "courses/ui/songrefeditwidget.h"
#include "courses/ui/songviewerform.h"
#include "music/chordvoices.h"
#include "music/notes.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

namespace {

void LoadEnglish()
{
    std::ifstream in(CX_ENGLISH_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string id, format, text;
        // Rows with fewer than three fields are skipped. An id that is not a number becomes 0
        // through atoi.
        if (std::getline(fields, id, '\t') && std::getline(fields, format, '\t') && std::getline(fields, text, '\t'))
            SetLangText(std::atoi(id.c_str()), text);
    }
}

// A song of `voices` voices walking up from pitch, `bars` bars of 4/4 quarters.
std::unique_ptr<tCXSong> Song(const std::string& title, const std::string& category, int voices, int bars, int pitch)
{
    auto song = std::make_unique<tCXSong>("", "Traditional", title, category, 96, 4, false, 0, 0);
    tCXVoiceListEdit list(true, 0, false);
    list.TimeSignature().SetPreset(4);
    for (int v = 0; v < voices; ++v) {
        // The first voice gets a treble stave and each further one a bass stave; voice v is then
        // placed on stave v.
        list.System().AddStave(v == 0 ? kClefTreble : kClefBass, false);
        auto voice = std::make_unique<tCXStaffVoice>(true);
        voice->SetStaffIndex(v);
        for (int i = 0; i < bars * 4; ++i) {
            // The offset (i * 5) % 9 runs 0, 5, 1, 6, 2, 7, 3, 8, 4 and repeats. From pitch 67 the
            // first voice plays 67, 72, 68, 73 and so on, at most 8 above its base; each further
            // voice lies 12 lower.
            auto note = std::make_unique<tCXNoteEx>(pitch - 12 * v + (i * 5) % 9, atNoAccidental, 1, 7);
            note->SetNoteValue(4, 0, false);
            voice->AddNote(std::move(note));
        }
        list.Add(std::move(voice));
    }
    (void)song->SetVoices(list);   // a fixture that fails shows as an empty staff
    return song;
}

// Leaves the window shown; callers that go on using it hide it themselves.
bool Save(QWidget& window, const std::string& path)
{
    window.show();
    QApplication::processEvents();
    const bool ok = window.grab().save(QString::fromStdString(path));
    std::cout << path << (ok ? "" : " (failed)") << "\n";
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out = ".";
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--out")
            out = argv[i + 1];
    // An existing setting wins, so the tool can be run on a real display by setting the variable
    // beforehand.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    LoadEnglish();
    std::filesystem::create_directories(out);
    const std::string dbPath = out + "/fixture-songs.db";
    // Starts from an empty database, so songs from an earlier run in the same folder do not pile
    // up. Removing a file that does not exist is no error.
    std::filesystem::remove(dbPath);
    tCXSongDatabase db;
    db.Path = dbPath;
    if (!db.Open(false)) {
        std::cerr << "cannot make " << dbPath << "\n";
        return 1;
    }
    const struct {
        const char* title;
        const char* category;
        int voices, bars, pitch;
    } fixtures[] = {{"Amazing Grace", "Hymns", 1, 8, 67}, {"Greensleeves", "Folk", 2, 12, 69},
                    {"Ode to Joy", "Classical", 1, 4, 64}, {"Scarborough Fair", "Folk", 1, 6, 62},
                    {"Canon in D", "Classical", 3, 8, 74}};
    for (const auto& f : fixtures) {
        std::unique_ptr<tCXSong> song = Song(f.title, f.category, f.voices, f.bars, f.pitch);
        (void)db.SaveSong(song, false);   // a song that cannot be saved is left out of the pictures
    }
    db.Close(true);   // the browser opens the file itself; the songs stay loaded for the references
    bool ok = true;
    {
        tSongDatabaseForm& browser = MDDatabase::ShowSongDatabase(nullptr, dbPath, false);
        // Unlike "&&", "&=" has no short circuit, so Save runs even when an earlier picture
        // failed.
        ok &= Save(browser, out + "/song_browser.png");
        browser.hide();
        std::vector<std::int64_t> picked;
        // Takes at most two songs, and fewer if fewer were stored.
        for (int i = 0; i < 2 && i < db.SongList.Count(); ++i)
            picked.push_back(db.SongList.Items(i)->GetID());
        // The returned reference is dropped and browser is used again, which relies on both calls
        // giving the same window.
        MDDatabase::ShowSongDatabase(nullptr, dbPath, true);
        browser.Browser().PickedSongIDs = &picked;
        ok &= Save(browser, out + "/song_browser_pick.png");
        // The browser was lent a local vector, so the pointer is cleared before the vector goes
        // out of scope.
        browser.Browser().PickedSongIDs = nullptr;
        browser.hide();
    }
    tLessonSongRefList refs;
    for (int i = 0; i < db.SongList.Count(); ++i) {
        tCXSong* song = db.SongList.Items(i);
        // Only the reference at index 1 carries 2 and 5 in its last two values, the others -1; it
        // is also the one shown in the viewer.
        tLessonSongReference reference(song->GetID(), 1, 0, i == 1 ? 2 : -1, i == 1 ? 5 : -1);
        // Points into the database's song list, so db must outlive refs; it is declared earlier
        // and therefore destroyed later.
        reference.Song = song;
        refs.Add(reference);
    }
    {
        tSongViewerForm& viewer = MDSongViewer::PrepareSongViewer();
        viewer.resize(760, 420);
        viewer.ShowSongReference(refs.GetReference(1));
        viewer.SetRangeEditable(true);
        ok &= Save(viewer, out + "/song_viewer.png");
        viewer.hide();
    }
    {
        // The editor on a copy of the two-voice song, its chord line on and two chords set.
        std::unique_ptr<tCXSong> song = tCXSong::CreateCopy(*db.SongList.Items(1));
        // Declared after the song, so the editor is destroyed first and never outlives the song it
        // was given.
        TMDSongEditorForm editor;
        if (editor.SetSong(*song)) {
            editor.show();
            tSongEditorModel& model = editor.Model();
            // The chord line has to be on before the rows are counted, since the chord row is
            // taken to be the last one.
            model.ChordsClicked(true);
            const auto& entries = model.EditVoiceEntries;
            const int chordRow = static_cast<int>(entries.size()) - 1;
            const int roots[] = {14, 8};   // A, F
            // Visits cursor positions 0 and 4. Each round places the cursor, selects the chord row
            // and then sets the root, so the root belongs to that position. Without a chord voice
            // the loop does nothing.
            for (int slot = 0; slot < 2 && model.ChordVoice(); ++slot) {
                (void)model.ChordVoice()->SetCursor(slot * 4, false);
                model.EditVoiceChanged(chordRow);
                model.ChordRootChanged(roots[slot], 0);
            }
            // Runs once after the loop, when the cursor was last put at position 4, so it concerns
            // the second chord.
            if (model.ChordVoice())
                model.ChordQualityChanged(cqMi - 1);
            editor.setWindowTitle(QString::fromStdString(LangText(1975)));
            editor.SetCategories({"Classical", "Folk", "Hymns"});
            // The model was changed directly and not through the window's controls, so they are
            // brought into line before the picture.
            editor.SyncControls();
            ok &= Save(editor, out + "/song_editor.png");
            editor.hide();
        }
    }
    {
        // A new song: one empty treble voice, the note toolbar ready.
        std::unique_ptr<tCXSong> song = tCXSong::CreateNew("");
        TMDSongEditorForm editor;
        if (editor.SetSong(*song)) {
            editor.setWindowTitle(QString::fromStdString(LangText(1974)));
            ok &= Save(editor, out + "/song_editor_new.png");
            editor.hide();
        }
    }
    {
        tSongRefEditWidget editor;
        editor.resize(640, 260);
        editor.SetSongRefList(&refs);
        // Needs at least two rows, because topLevelItem returns null beyond the end; five songs
        // are prepared above.
        editor.View().topLevelItem(1)->setSelected(true);
        ok &= Save(editor, out + "/song_references.png");
    }
    return ok ? 0 : 1;
}
