#include "core/ui/pictures.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <string>

#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

class PicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The pictures of this build tree: bin/../share/cantorix/Pictures/.
        unsetenv("CANTORIX_RESOURCES");
        if (QGuiApplication::instance() == nullptr) {
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
            static int argc = 1;
            static char name[] = "content_pictures_tests";
            static char* argv[] = {name, nullptr};
            static QGuiApplication app(argc, argv);
        }
    }
};

// True when some pixel of the rectangle is not fully transparent.
bool HasInk(const QImage& image, const QRect& rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

}  // namespace

// Every entry has its file at 100 % and 200 %, of the catalogue's size, and no
// picture or image-list cell is blank.
TEST_F(PicturesTest, EveryEntryHasItsFileSizeAndInk)
{
    for (const Pictures::tPictureEntry& e : Pictures::Catalogue()) {
        SCOPED_TRACE(e.Name);
        for (int scale : {1, 2}) {
            const QImage image(QString::fromStdString(Pictures::FileOf(e, scale)));
            ASSERT_FALSE(image.isNull()) << Pictures::FileOf(e, scale);
            EXPECT_EQ(image.width(), e.Width * e.Count * scale);
            EXPECT_EQ(image.height(), e.Height * scale);
            for (int i = 0; i < e.Count; ++i)
                EXPECT_TRUE(HasInk(image, QRect(i * e.Width * scale, 0, e.Width * scale, e.Height * scale)))
                    << "cell " << i << " at scale " << scale;
        }
    }
}

// The windows' loaders by name: image lists come apart into their cells, and
// the one page picture that must be opaque is.
TEST_F(PicturesTest, LoadersCutImageListsAndFindNamesInAnyCase)
{
    struct Case { const char* name; int count; int width; int height; };
    const Case lists[] = {
        {"ImageList16x16", 62, 16, 16}, {"InfoIconPNGImages", 6, 41, 41}, {"ClapPNGImages", 3, 36, 36},
        {"MetronomePngImages", 3, 42, 60}, {"menudlgpngimages", 14, 101, 51}, {"ImageList18x18", 20, 18, 18},
    };
    for (const Case& c : lists) {
        const std::vector<QPixmap> cells = Pictures::LoadImageList(c.name);
        ASSERT_EQ(static_cast<int>(cells.size()), c.count) << c.name;
        EXPECT_EQ(cells.front().deviceIndependentSize().toSize(), QSize(c.width, c.height)) << c.name;
    }
    EXPECT_TRUE(Pictures::LoadImageList("Image_Stop").empty());   // a picture, not a list
    EXPECT_TRUE(Pictures::LoadPicture("NoSuchPicture").isNull());

    const QImage page = Pictures::LoadPicture("WelcomeWindow_EmptyInfoPanenoalpha").toImage();
    ASSERT_EQ(page.size(), QSize(996, 648));
    for (QPoint at : {QPoint(0, 0), QPoint(995, 647), QPoint(500, 300), QPoint(2, 645)})
        EXPECT_EQ(qAlpha(page.pixel(at)), 255) << at.x() << "," << at.y();
    // The page's foot is plain: lines there read as an empty staff with nothing on it.
    for (int y = 560; y < 630; ++y)
        for (int x = 30; x < 470; x += 5)
            ASSERT_EQ(page.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

// The cursors the start-up installs, asked for in the spelling it uses, load
// with their hot spots, and every cursor's drawing reaches its hot spot.
TEST_F(PicturesTest, CursorsLoadWithTheirHotSpotsOnTheDrawing)
{
    struct Case { const char* asked; int x; int y; };
    const Case installed[] = {{"CrosshairNote", 15, 15}, {"Handpointxp", 11, 2}, {"RUBBER", 3, 3},
                              {"SPEAKER", 4, 7}, {"Tiesml", 4, 4}};
    for (const Case& c : installed) {
        QCursor cursor;
        ASSERT_TRUE(Pictures::LoadCursor(c.asked, cursor)) << c.asked;
        EXPECT_EQ(cursor.hotSpot(), QPoint(c.x, c.y)) << c.asked;
        EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32)) << c.asked;
    }
    QCursor unchanged(Qt::IBeamCursor);
    EXPECT_FALSE(Pictures::LoadCursor("Image_Stop", unchanged));
    EXPECT_EQ(unchanged.shape(), Qt::IBeamCursor);

    int cursors = 0;
    for (const Pictures::tPictureEntry& e : Pictures::Catalogue()) {
        if (e.Kind != Pictures::tPictureKind::Cursor)
            continue;
        ++cursors;
        const QImage image(QString::fromStdString(Pictures::FileOf(e)));
        // A hot spot off the drawing clicks beside the place the user points at.
        EXPECT_TRUE(HasInk(image, QRect(e.HotX - 1, e.HotY - 1, 3, 3))) << e.Name;
    }
    EXPECT_EQ(cursors, 8);
}

// The sizes the windows' drawing code relies on, and names that a lookup
// without regard to case can tell apart.
TEST_F(PicturesTest, CatalogueKeepsTheWindowsSizesAndDistinctNames)
{
    struct Case { const char* name; int width; int height; int count; };
    const Case sizes[] = {
        {"InfoIconPNGImages", 41, 41, 6}, {"ClapPNGImages", 36, 36, 3}, {"MetronomePngImages", 42, 60, 3},
        {"MenudlgPngImages", 101, 51, 14}, {"ImageList16x16", 16, 16, 62}, {"ImageList_Micro", 5, 11, 5},
        {"ImageList_NoteEvaluation", 11, 11, 5}, {"ImageList_MelodyList", 12, 12, 3},
        {"WelcomeWindow_EmptyInfoPanenoalpha", 996, 648, 1}, {"PitchMeter194x287", 300, 201, 1},
        {"PitchMeter72x50", 72, 50, 1}, {"Highscore59x56", 59, 56, 1}, {"Tutorface_smile53x50", 53, 50, 1},
        {"HintLamp2", 29, 45, 1}, {"KeyboardPicture285x20", 285, 20, 1}, {"KeyboardPicture308x35", 308, 35, 1},
        {"GrandStaff160x123", 160, 123, 1}, {"Image_NewQuestion", 680, 26, 1},
    };
    for (const Case& c : sizes) {
        const Pictures::tPictureEntry* e = Pictures::Find(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->Width, c.width) << c.name;
        EXPECT_EQ(e->Height, c.height) << c.name;
        EXPECT_EQ(e->Count, c.count) << c.name;
    }
    std::set<std::string> names;
    for (const Pictures::tPictureEntry& e : Pictures::Catalogue()) {
        std::string lower = e.Name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
        EXPECT_TRUE(names.insert(lower).second) << e.Name;
        if (e.Kind == Pictures::tPictureKind::Cursor) {
            EXPECT_EQ(QSize(e.Width, e.Height), QSize(32, 32)) << e.Name;
            EXPECT_TRUE(e.HotX >= 0 && e.HotX < 32 && e.HotY >= 0 && e.HotY < 32) << e.Name;
        }
    }
}
