#include "shell/ui/cursors.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

namespace Cursors {

namespace {

struct tImage {
    QPoint hotSpot;
    QPixmap picture;
};

std::map<std::string, tImage>& Images()
{
    static std::map<std::string, tImage> images;
    return images;
}

std::map<int, QCursor>& Table()
{
    static std::map<int, QCursor> table;
    return table;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

QPixmap Draw(const std::function<void(QPainter&)>& draw)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    draw(p);
    return picture;
}

void Crosshair(QPainter& p)
{
    p.drawLine(15, 0, 15, 31);
    p.drawLine(0, 15, 31, 15);
}

}  // namespace

void RegisterCursorImages()
{
    auto& images = Images();
    if (!images.empty())
        return;
    images["crosshair1"] = {{15, 15}, Draw(Crosshair)};
    images["crosshair2"] = {{15, 15}, Draw([](QPainter& p) {
                                Crosshair(p);
                                p.drawEllipse(QPoint(15, 15), 4, 4);
                            })};
    images["crosshairnote"] = {{15, 15}, Draw([](QPainter& p) {
                                   Crosshair(p);
                                   p.setBrush(Qt::black);
                                   p.drawEllipse(QRect(20, 20, 8, 6));
                               })};
    images["rubber"] = {{3, 3}, Draw([](QPainter& p) {
                            p.setBrush(QColor(240, 160, 170));
                            p.drawRect(3, 3, 16, 10);
                        })};
    images["speaker"] = {{4, 7}, Draw([](QPainter& p) {
                             p.setBrush(Qt::black);
                             const QPoint cone[] = {{4, 5}, {8, 5}, {14, 0}, {14, 16}, {8, 11}, {4, 11}};
                             p.drawPolygon(cone, 6);
                         })};
    images["tiesml"] = {{4, 4}, Draw([](QPainter& p) { p.drawArc(QRect(4, 4, 20, 10), 180 * 16, 180 * 16); })};
    images["whole"] = {{12, 5}, Draw([](QPainter& p) { p.drawEllipse(QRect(6, 1, 13, 9)); })};
    images["handpointxp"] = {{11, 2}, Draw([](QPainter& p) {
                                 p.setBrush(Qt::white);
                                 p.drawRoundedRect(QRect(9, 1, 5, 16), 2, 2);
                                 p.drawRoundedRect(QRect(6, 12, 16, 14), 4, 4);
                             })};
}

bool LoadCursorResource(int number, const std::string& name)
{
    const auto it = Images().find(Lower(name));
    if (it == Images().end())
        return false;
    Table()[number] = QCursor(it->second.picture, it->second.hotSpot.x(), it->second.hotSpot.y());
    return true;
}

std::optional<QCursor> Cursor(int number)
{
    const auto it = Table().find(number);
    if (it == Table().end())
        return std::nullopt;
    return it->second;
}

}  // namespace Cursors
