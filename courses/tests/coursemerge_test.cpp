/*
 * Merges a course grouped by plan into one grouped by area and checks what has to travel with the
 * lessons. Both courses define a chord under the same ID, and only the incoming one has a song
 * database. Afterwards the lessons must sit in their area lists and refer to the receiving
 * course's chord ID and song object, with the source course left without groups.
 */
#include "courses/coursemerge.h"

#include <gtest/gtest.h>

#include "setups/exsetups.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/tests/course_fixtures.h"
#include "courses/tests/song_fixtures.h"
#include "music/tonedata.h"

namespace {

tChordDefinition Chord(const std::string& name, int tones)
{
    tChordDefinition definition;
    definition.name = name;
    definition.chord.count = static_cast<std::uint8_t>(tones);
    return definition;
}

tTutorGroupLists::tAreaNames Names()
{
    tTutorGroupLists::tAreaNames names;
    for (auto& n : names)
        n = "area";
    return names;
}

}  // namespace

TEST(CourseMerge, DefinitionsAndSongsComeAlong)
{
    // The host is declared before the scope that installs it, so it is destroyed after that scope
    // has ended.
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    Course course;
    course.groups.Grouping = 1;
    course.definitions = std::make_unique<tToneDataV6>();
    (void)course.definitions->GetList(3)->SetDefinition(28, Chord("Ours", 3));

    Course other;
    other.groups.Grouping = 2;
    other.definitions = std::make_unique<tToneDataV6>();
    (void)other.definitions->GetList(3)->SetDefinition(28, Chord("Theirs", 4));
    other.songs = std::make_unique<tStreamSongDatabase>(true);
    ASSERT_TRUE(other.songs->Open(false));
    const tCXSong* song = StoreSong(*other.songs, "Shared", 4);
    // The ID is copied while the database is open; after the merge the song is looked up by this
    // value, not through the old pointer.
    const std::int64_t songId = song->GetID();
    other.songs->Close(true);

    // One plan group holds a lesson of area 1 and one of area 9, so the merge has to split it over
    // two lists.
    tLessonGroup& plan = other.groups.Lists[0].Add(std::make_unique<tLessonGroup>("Mixed", 0, 0));
    auto chord = std::make_unique<tTutorLesson>(1, 0);
    auto* chordSetup = DataAxs::AsChordExSetup(chord->Setup.get());
    chordSetup->ItemList = {0, 28};
    chordSetup->Select(28, true);
    (void)plan.AddLesson(std::move(chord));
    auto melody = std::make_unique<tTutorLesson>(9, 0);
    auto* melodySetup = DataAxs::AsDatabaseExSetup(melody->Setup.get());
    melodySetup->QuestionSource = 0;
    melodySetup->SongRefs.Add({songId, 1, 0, 0, 1});
    (void)plan.AddLesson(std::move(melody));

    CourseMerge::MergeFrom(course.Parts(), other.Parts(), Names());

    // IsEmpty can hold while groups without lessons remain, so the lists are counted as well.
    EXPECT_TRUE(other.groups.IsEmpty());
    for (const tTutorGroupList& list : other.groups.Lists)
        EXPECT_EQ(list.Count(), 0);
    // Their chord took a free ID here; the lesson selects it under that ID.
    EXPECT_EQ(course.definitions->GetList(3)->Definition(28).name, "Ours");
    EXPECT_EQ(course.definitions->GetList(3)->Definition(29).name, "Theirs");
    ASSERT_EQ(course.groups.Lists[1].Count(), 1);
    const auto* merged = DataAxs::AsChordExSetup(course.groups.Lists[1].GetGroup(0)->GetLesson(0)->Setup.get());
    // Only the clashing entry changes, 28 to 29; entry 0 stays as it was.
    EXPECT_EQ(merged->ItemList, (std::vector<std::uint16_t>{0, 29}));
    // The song now lives in this course's database, and the lesson points there.
    ASSERT_NE(course.songs, nullptr);
    // The receiving course began without a database, so the merge has to create one, and the song
    // keeps its ID there.
    tCXSong* ours = course.songs->FindSongByID(songId);
    ASSERT_NE(ours, nullptr);
    ASSERT_EQ(course.groups.Lists[9].Count(), 1);
    const auto* refs = DataAxs::AsDatabaseExSetup(course.groups.Lists[9].GetGroup(0)->GetLesson(0)->Setup.get());
    EXPECT_EQ(refs->SongRefs.GetReference(0).Song, ours);
    // The split-off group is the first in list 9, so its lesson carries number 0.
    EXPECT_EQ(course.groups.Lists[9].GetGroup(0)->GetLesson(0)->GroupNumber, 0);
}
