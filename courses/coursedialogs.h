#pragma once

// The rules of the course editor's small dialogs: the grey placeholder of an
// empty text field, the course properties, and the destination areas that
// lessons can be copied to. Main thread.

#include <cstdint>
#include <string>
#include <vector>

class tTutorHeaderV6;

namespace CourseDialogs {

// 1 chord page (areas 1, 2, 3, 7, 8, 10, 12), 2 rhythm page (4, 5, 6, 11),
// 3 melody page (9, 13, 14); 0 outside 1..14.
int PageKindOfArea(int area);
// The other areas of the source's page kind, in number order.
std::vector<int> CopyDestinations(int source);
// The text cut to at most maxChars code points, never inside one.
std::string CutToChars(const std::string& text, std::size_t maxChars);

}  // namespace CourseDialogs

// A text field that shows a grey placeholder while it is empty and not being
// edited; the placeholder is never stored.
class tPlaceholderText {
public:
    static constexpr std::uint32_t kGrey = 0x808080;

    void Load(const std::string& text, const std::string& placeholder);
    // The field is entered: a placeholder gives way to an empty text.
    void Enter();
    // The field is left: an empty text shows the placeholder again.
    void Leave();
    void Edit(const std::string& text) { m_text = text; m_grey = false; }
    const std::string& Shown() const { return m_grey ? m_placeholder : m_text; }
    bool Grey() const { return m_grey; }
    // The text to store: empty while the placeholder shows.
    std::string Stored() const { return m_grey ? std::string() : m_text; }

private:
    std::string m_text;
    std::string m_placeholder;
    bool m_grey = false;
};

// The course properties dialog's fields.
struct tCourseHeaderFields {
    static constexpr std::size_t kTitleChars = 50;
    static constexpr std::size_t kDescriptionChars = 255;
    static constexpr std::size_t kAuthorChars = 39;

    // From a header: the shown title (the file name's stem for an untitled
    // course), the description, the author and the grouping.
    void Load(const tTutorHeaderV6& header);
    // Into a header; placeholders are stored as empty texts.
    void Store(tTutorHeaderV6& header) const;
    // OK: exactly when the title field holds text.
    bool OkEnabled() const { return !Title.Stored().empty(); }

    tPlaceholderText Title;
    tPlaceholderText Description;
    std::string Author;
    bool ByArea = true;   // grouping 1; else a lesson plan (2)
};
