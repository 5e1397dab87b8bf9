#pragma once

// What the shot writers share: a window surface painted with the common
// form's background tile, and saving a widget's picture as dir/name.

#include <string>

#include <QPainter>
#include <QWidget>

#include "instruments/ui/imagesets.h"

namespace InstrumentShots {

class tShotSurface : public QWidget {
public:
    explicit tShotSurface(const tCXBackgroundImage& background) : m_background(background) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_background.DrawBehind(p, *this);
    }

private:
    const tCXBackgroundImage& m_background;
};

inline bool SaveShot(QWidget& w, const std::string& dir, const char* name)
{
    return w.grab().save(QString::fromStdString(dir + "/" + name));
}

}  // namespace InstrumentShots
