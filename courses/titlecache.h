#pragma once

// The titles of course files, read from their headers once and kept for the
// whole run (a renamed course keeps its old title until the program
// restarts). The kernel owns the program's cache. Main thread.

#include <string>
#include <vector>

class tCourseTitleCache {
public:
    tCourseTitleCache();
    virtual ~tCourseTitleCache() = default;
    tCourseTitleCache(const tCourseTitleCache&) = delete;
    tCourseTitleCache& operator=(const tCourseTitleCache&) = delete;

    // Appends the pair; an earlier entry of the same file still wins.
    void Add(const std::string& fileName, const std::string& title);
    // The cached title, else the file's header title (then cached); empty
    // for an empty name or an unreadable file, which is tried again next time.
    std::string GetTitle(const std::string& fileName);
    int Count() const { return m_count; }

private:
    struct tTutorTitles {
        std::string FileName;
        std::string Title;
    };
    std::vector<tTutorTitles> m_entries;   // grows by 5; the first m_count are used
    int m_count = 0;
};
