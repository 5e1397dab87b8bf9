#include "users/reportpdf.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Every character 5 points wide, whatever its byte count.
int Width(std::string_view text)
{
    int chars = 0;
    for (const char c : text)
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return chars * 5;
}

TEST(ReportMeasures, MillimetresToPointsRound)
{
    struct Case {
        double mm;
        int points;
    };
    const Case cases[] = {{0, 0}, {25.4, 72}, {210, 595}, {297, 842}, {10, 28}, {-10, -28}, {1000, 2835}};
    for (const auto& c : cases)
        EXPECT_EQ(Report::MmToPoints(c.mm), c.points) << c.mm;
}

TEST(ReportMeasures, LongNamesEndInDotsAtACharacter)
{
    // 80 mm = 227 points; 227 - 133 = 94 points = 18 characters.
    EXPECT_EQ(Report::FitTextToWidth("Short name", Width, 80, false), "Short name");
    const std::string cut = Report::FitTextToWidth("Ännchen Müller-Lüdenscheidt", Width, 80, false);
    EXPECT_EQ(cut, "Ännchen Müller-...");
    EXPECT_LE(Width(cut) + 133, Report::MmToPoints(80));
    EXPECT_EQ(Report::FitTextToWidth("Thirds and sixths of all kinds", Width, 80, true), "Thirds and six...\"");
    // Nothing fits: the dots alone stay.
    EXPECT_EQ(Report::FitTextToWidth("abc", Width, 20, false), "...");
}

}  // namespace
