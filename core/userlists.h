#pragma once

// Selections of users for the teacher and administrator views: lines of
// display names ("last, first") with the users they stand for (not owned;
// the program-wide list owns them), and the course titles of the selected
// users. Rebuild a selection after the user list was reloaded. Main thread.

#include <string>
#include <utility>
#include <vector>

#include "core/users.h"

class tBasicUserFilterList {
public:
    virtual ~tBasicUserFilterList() = default;

    int Count() const { return static_cast<int>(m_lines.size()); }
    const std::string& Line(int index) const { return m_lines[index].first; }
    tUserInfo* GetUser(int index) const { return m_lines[index].second; }
    void Add(const std::string& line, tUserInfo* user) { m_lines.emplace_back(line, user); }
    virtual void Clear() { m_lines.clear(); }
    void SortNoCase();
    void Assign(const tBasicUserFilterList& other) { m_lines = other.m_lines; }

private:
    std::vector<std::pair<std::string, tUserInfo*>> m_lines;
};

class tUserFilteredList : public tBasicUserFilterList {
public:
    // Titles of the teacher-chosen course and of the result summary of the
    // current user or of all lines, each once, in order of first appearance.
    void CollectCourseTitles(bool currentUserOnly);
    // Ranges: first < 0 means 0, last < 0 the last line. Each user is saved
    // (a failed save reloads it) and its summary texts are refreshed.
    void AssignQueuedCourse(const std::string& path, int first, int last);
    bool FindExistingQueuedCourse(int first, int last, std::string& path) const;
    void JoinFullNames(int first, int last, std::string& text) const;
    // The earliest result day in the listed users' computed summaries;
    // today at most.
    double GetEarliestDate() const;

    std::vector<std::string> CourseTitles;

private:
    std::pair<int, int> Range(int first, int last) const;
};
