// The clap pad as it sits in the button bar: idle, with either lamp after a
// tap, and with the keyboard focus, drawn from the program's pictures.

#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QPainter>
#include <QPixmap>

#include "core/ui/pictures.h"
#include "exercises/ui/clappad.h"
#include "tools/exercisewidgets/widgetshots.h"

namespace {

// A piece of the button bar around the pad at (8, 2).
constexpr int kPanelWidth = 56;
constexpr int kPanelHeight = 46;

// The bar's background, tiled from its corner as the main window draws it.
class tPanel : public QWidget {
public:
    explicit tPanel(QPixmap background) : m_background(std::move(background)) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawTiledPixmap(rect(), m_background);
    }

private:
    QPixmap m_background;
};

struct tShot {
    const char* name;
    int taps;   // taps begun before the picture; the last one still held
    bool focused;
};

bool WriteClapPads(const std::string& folder)
{
    const QPixmap background = Pictures::LoadPicture("Image_BackgroundTop");
    if (background.isNull() || Pictures::LoadImageList("ClapPNGImages").size() < 3)
        return false;
    const tShot shots[] = {
        {"clappad_idle", 0, false},
        {"clappad_lamp0", 1, false},
        {"clappad_lamp1", 2, false},
        {"clappad_focused", 0, true},
    };
    bool ok = true;
    for (const tShot& s : shots) {
        tPanel panel(background);
        panel.resize(kPanelWidth, kPanelHeight);
        auto* pad = new tClapControl(&panel);
        for (int i = 0; i < s.taps; ++i) {
            if (i > 0)
                pad->SetAnimation(false);
            pad->SetAnimation(true);
        }
        // The focus frame needs a shown, active window.
        panel.show();
        panel.activateWindow();
        QApplication::processEvents();
        if (s.focused) {
            pad->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            ok = pad->hasFocus() && ok;
        } else {
            pad->clearFocus();
        }
        QPixmap shot(kPanelWidth, kPanelHeight);
        {
            QPainter painter(&shot);
            panel.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
        ok = shot.save(QString::fromStdString(folder + "/" + s.name + ".png")) && ok;
    }
    return ok;
}

const WidgetShots::tRegister g_clapPads(&WriteClapPads);

}  // namespace
