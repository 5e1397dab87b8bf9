/*
 * Checks the date box through its two values: StoredDate, which SetDate changes, and GetDate,
 * which parses the text currently shown. The tests follow where the two agree and where typing
 * makes them differ, and when OnChange fires. Shown and parsed dates depend on the locale, so the
 * fixture fixes LC_ALL around each test.
 */
#include "core/ui/dateedit.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>

#include <gtest/gtest.h>

#include "core/datelocale.h"

namespace {

class DateEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder's Qt environment normally made the application already.
        if (QApplication::instance() == nullptr) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            static int argc = 1;
            static char name[] = "core_ui_tests";
            static char* argv[] = {name, nullptr};
            static QApplication app(argc, argv);
        }
    }
    void SetUp() override
    {
        // Copied into a string because setenv may invalidate the pointer getenv returned. An empty
        // copy means the variable was unset, and TearDown removes it again.
        if (const char* old = std::getenv("LC_ALL"))
            m_oldLocale = old;
        // Set before a picker is built; the tests below expect the day.month.year order, as in
        // "09.03.2024".
        setenv("LC_ALL", "de_DE.UTF-8", 1);
    }
    void TearDown() override
    {
        if (m_oldLocale.empty())
            unsetenv("LC_ALL");
        else
            setenv("LC_ALL", m_oldLocale.c_str(), 1);
    }

    std::string m_oldLocale;
};

double Date(int y, int m, int d)
{
    return DateLocale::EncodeDateTime({y, m, d});
}

TEST_F(DateEditTest, StartsWithTodayShownAndItsSize)
{
    // Taken before the picker exists, so the moment it stores cannot be earlier.
    const double before = DateLocale::Now();
    TDateTimePicker picker;
    EXPECT_EQ(picker.width(), 186);
    EXPECT_EQ(picker.height(), 21);
    EXPECT_GE(picker.StoredDate(), before);
    // A fresh box reads back as today's date (at midnight).
    EXPECT_DOUBLE_EQ(picker.GetDate(), std::floor(picker.StoredDate()));
}

// In a strip of controls narrower than it asks for, the box still shows the
// whole date with its four-digit year, not its last characters.
TEST_F(DateEditTest, AStripOfControlsLeavesTheWholeDateShown)
{
    QWidget strip;
    auto* layout = new QHBoxLayout(&strip);
    auto* from = new TDateTimePicker;
    auto* to = new TDateTimePicker;
    layout->addWidget(new QComboBox);
    layout->addWidget(from);
    layout->addWidget(to);
    from->SetDate(Date(2026, 12, 28));
    to->SetDate(Date(2026, 1, 1));
    // 60 pixels for three controls is far less than they ask for, so the layout has to squeeze
    // them unless a minimum width holds.
    strip.resize(60, 30);
    strip.show();
    // Applies the layout now instead of waiting for an event loop.
    layout->activate();
    for (const TDateTimePicker* picker : {from, to}) {
        SCOPED_TRACE(picker->text().toStdString());
        // The 8 extra pixels leave room beside the text itself.
        EXPECT_GE(picker->width(), picker->fontMetrics().horizontalAdvance(picker->text()) + 8);
    }
}

TEST_F(DateEditTest, SetDateFiresOnceOnlyForANewValue)
{
    TDateTimePicker picker;
    int fired = 0;
    TDateTimePicker* sender = nullptr;
    picker.OnChange = [&](TDateTimePicker* s) { ++fired; sender = s; };

    picker.SetDate(Date(2024, 3, 9));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(sender, &picker);
    EXPECT_EQ(picker.text().toStdString(), "09.03.2024");

    // The same date again must not fire: the count stays at 1.
    picker.SetDate(Date(2024, 3, 9));
    EXPECT_EQ(fired, 1);
}

TEST_F(DateEditTest, TypingChangesOnlyTheText)
{
    TDateTimePicker picker;
    picker.SetDate(Date(2024, 3, 9));
    int fired = 0;
    picker.OnChange = [&](TDateTimePicker*) { ++fired; };

    // Replacing the text leaves the stored date and OnChange alone; only GetDate sees the new day.
    picker.setText("31.12.2023");
    EXPECT_DOUBLE_EQ(picker.GetDate(), Date(2023, 12, 31));
    EXPECT_DOUBLE_EQ(picker.StoredDate(), Date(2024, 3, 9));
    EXPECT_EQ(fired, 0);

    // There is no 31 February; setText accepts it, and the error comes when the date is read.
    picker.setText("31.02.2023");
    EXPECT_THROW((void)picker.GetDate(), DateLocale::EConvertError);
}

}  // namespace
