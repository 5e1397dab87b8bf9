/*
 * Sorts lesson areas into page kinds, cuts UTF-8 text at code point borders, and moves course
 * properties between a header and the dialog fields. Loading and storing both cut to the same
 * limits, so a header written from here keeps within them. The placeholder's grey flag decides
 * whether a field counts as empty.
 */
#include "courses/coursedialogs.h"

#include "courses/tutorheader.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtTitlePlaceholder = 6146;
constexpr int kTxtDescriptionPlaceholder = 6147;

}  // namespace

int CourseDialogs::PageKindOfArea(int area)
{
    switch (area) {
    case 1: case 2: case 3: case 7: case 8: case 10: case 12:
        return 1;
    case 4: case 5: case 6: case 11:
        return 2;
    case 9: case 13: case 14:
        return 3;
    default:
        return 0;
    }
}

// Source 4, for example, gives 5, 6 and 11; a source outside 1..14 gives an empty list.
std::vector<int> CourseDialogs::CopyDestinations(int source)
{
    std::vector<int> areas;
    const int kind = PageKindOfArea(source);
    if (kind == 0)
        return areas;
    for (int area = 1; area <= 14; ++area)
        if (area != source && PageKindOfArea(area) == kind)
            areas.push_back(area);
    return areas;
}

std::string CourseDialogs::CutToChars(const std::string& text, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80)
            continue;   // a continuation byte belongs to the code point before
        // Only a further code point triggers the cut: "aéb" with a limit of 2 stops at byte 3 and
        // returns "aé".
        if (chars++ == maxChars)
            return text.substr(0, i);
    }
    return text;
}

void tPlaceholderText::Load(const std::string& text, const std::string& placeholder)
{
    m_text = text;
    m_placeholder = placeholder;
    m_grey = text.empty();
}

void tPlaceholderText::Enter()
{
    if (m_grey) {
        m_grey = false;
        m_text.clear();
    }
}

// Editing down to nothing keeps the field blank; grey returns only here.
void tPlaceholderText::Leave() { m_grey = m_text.empty(); }

void tCourseHeaderFields::Load(const tTutorHeaderV6& header)
{
    Title.Load(CourseDialogs::CutToChars(header.GetTitle(), kTitleChars), LangText(kTxtTitlePlaceholder));
    Description.Load(CourseDialogs::CutToChars(header.Description, kDescriptionChars),
                     LangText(kTxtDescriptionPlaceholder));
    Author = CourseDialogs::CutToChars(header.Author, kAuthorChars);
    // Groupings other than 2 count as by area, so Store writes them back as 1.
    ByArea = header.Grouping != 2;
}

void tCourseHeaderFields::Store(tTutorHeaderV6& header) const
{
    // Cut again, because Edit accepts text of any length.
    header.Title = CourseDialogs::CutToChars(Title.Stored(), kTitleChars);
    header.Description = CourseDialogs::CutToChars(Description.Stored(), kDescriptionChars);
    header.Author = CourseDialogs::CutToChars(Author, kAuthorChars);
    header.Grouping = ByArea ? 1 : 2;
}
