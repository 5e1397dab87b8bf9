#pragma once

// The running program's results that are not stored yet, kept on disk as
// answers are scored, so that a program that is killed or crashes does not
// lose a session's results: the next start stores them in their users'
// results files.
//
// One journal file per running program in Data/Results/ of the shared
// folder ("Running_" + pid + "_" + start tag + ".jnl"). Records are result
// entries in the results-file form (header, items, check value) appended one
// after the other and flushed to the disk: the newest complete record of an
// exercise is its pending result, one with no answered question says that
// nothing is pending for it. A kill at any moment leaves every record before
// the one being written readable; the reader stops at the first torn or
// damaged record. The program holds a write lock on its file for as long as
// it runs (an open-file-description lock, which the system drops when the
// process ends however it ends), so a start-up never takes a live program's
// journal for a dead one. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/results.h"

// Interface text of the journal that is too large.
constexpr int kTxtJournalTooLarge = 9171;

class tResultsJournal {
public:
    // folder: where the journal goes (Data/Results/ of the shared folder).
    explicit tResultsJournal(std::string folder, std::size_t compactSize = kCompactSize);
    // A journal with nothing pending is removed; one with pending results
    // stays for the next start.
    ~tResultsJournal();
    tResultsJournal(const tResultsJournal&) = delete;
    tResultsJournal& operator=(const tResultsJournal&) = delete;

    // The pending result of its exercise (1..14): an entry with answered
    // questions replaces the one journalled before, one without clears it.
    // False when the record could not be written (the results stay in the
    // program; nothing is shown).
    bool Record(const tResultInfo& entry);
    // Nothing pending for the exercise any more (stored, or reset).
    bool Clear(int area);
    // The normal close: the results were stored or dropped; the file goes.
    void Discard();

    bool HasPending(int area) const;
    // The file, once the first record made it; empty before.
    const std::string& FilePath() const { return m_path; }

    // The pending results of a journal image: per exercise the newest
    // complete, undamaged record with answered questions, in exercise order.
    // Reading stops at the first record that is cut short or fails its check.
    static std::vector<tResultPtr> ReadPending(const std::vector<std::uint8_t>& bytes);

    // Stores the pending results of every journal in folder whose program no
    // longer runs in the results files of their users (an entry the file
    // already holds is not added twice) and removes those journals. Live
    // journals are left alone; results of a user for whom userExists is
    // false are dropped. A journal is read record by record, at most readCap
    // bytes (said in a box when it has more). Returns the number of results stored.
    static int RecoverAbandoned(const std::string& folder, const std::function<bool(std::int32_t)>& userExists,
                                std::uint64_t readCap = kReadCap);

    // Journals grow by one record per answer; past this size the live
    // records are written to a new file that replaces the old one.
    static constexpr std::size_t kCompactSize = 1u << 20;
    // Above any journal the program writes: at most kCompactSize and one
    // record (up to 65,535 items, 3.7 MB) before it is compacted, and after
    // that one record per exercise.
    static constexpr std::uint64_t kReadCap = std::uint64_t{64} << 20;

private:
    bool EnsureOpen();
    bool Append(const std::vector<std::uint8_t>& record);
    bool Compact();

    std::string m_folder;
    std::size_t m_compactSize;
    std::string m_path;
    int m_fd = -1;
    std::size_t m_size = 0;
    // The bytes of each exercise's pending record; empty when none.
    std::array<std::vector<std::uint8_t>, kExerciseCount> m_pending;
};

// The program's journal while it runs; null where nothing is journalled
// (tests of single parts, or before the start-up made it).
tResultsJournal* ActiveResultsJournal();
void SetActiveResultsJournal(tResultsJournal* journal);
