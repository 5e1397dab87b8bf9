/*
 * Looks a title up by file name and, on a miss, reads the course's header and stores the title it
 * gives, so later calls no longer touch the file.
 */
#include "courses/titlecache.h"

#include "courses/tutorheader.h"

tCourseTitleCache::tCourseTitleCache() : m_entries(10) {}

void tCourseTitleCache::Add(const std::string& fileName, const std::string& title)
{
    // Every slot is taken: the eleventh title raises the room from 10 to 15.
    if (m_count == static_cast<int>(m_entries.size()))
        m_entries.resize(m_entries.size() + 5);
    m_entries[static_cast<std::size_t>(m_count)] = {fileName, title};
    ++m_count;
}

std::string tCourseTitleCache::GetTitle(const std::string& fileName)
{
    if (fileName.empty())
        return {};
    for (int i = 0; i < m_count; ++i)
        if (m_entries[static_cast<std::size_t>(i)].FileName == fileName)
            return m_entries[static_cast<std::size_t>(i)].Title;
    const std::unique_ptr<tTutorHeaderV6> header = TutorAxs::ReadCourseHeader(fileName);
    if (!header)
        return {};
    const std::string title = header->GetTitle();
    Add(fileName, title);
    return title;
}
