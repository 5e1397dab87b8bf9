/*
 * Puts one reusable modal dialog behind the two hooks through which Tips asks for a window.
 * Install registers the hooks and remembers the parent; the first call through either hook builds
 * the dialog, and later calls reuse it until it is destroyed. Each call goes to the dialog's rules
 * object, which holds a reference back to the dialog as its form. Markup becomes restricted rich
 * text on its way to the label, and a clicked link is handed back to Tips.
 */
#include "shell/ui/tipform.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

namespace {

// Cleared by the destructor too: the parent window may delete the dialog first, as its Qt child,
// and Form would then return a dangling pointer.
tTipform* g_form = nullptr;
QWidget* g_parent = nullptr;

// The lamp beside the tip: a bulb drawn in code.
class tHintLamp final : public QWidget {
public:
    explicit tHintLamp(QWidget* parent) : QWidget(parent) { setObjectName("PaintBox_HintLamp"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0x80, 0x60, 0x00));
        p.setBrush(QColor(0xff, 0xe0, 0x40));
        p.drawEllipse(QRectF(2, 2, 25, 25));
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawRect(QRectF(9, 28, 11, 12));
        p.drawLine(QPointF(9, 32), QPointF(20, 32));
        p.drawLine(QPointF(9, 36), QPointF(20, 36));
    }
};

// The parent is read only when the dialog is created, so a later Install with another window does
// not move an existing dialog.
tTipform& Form()
{
    if (g_form == nullptr)
        g_form = new tTipform(g_parent);
    return *g_form;
}

bool ShowTipWindow(int tip, bool question, bool defaultAnswer)
{
    return Form().Rules().ShowTip(tip, question, defaultAnswer);
}

void ShowTextWindow(const std::string& text)
{
    Form().Rules().ShowTipText(text);
}

}  // namespace

QString TipMarkupToHtml(const std::string& markup)
{
    const QString text = QString::fromStdString(markup);
    QString html;
    int i = 0;
    // Each pass consumes a whole known tag, a whole link or one character, so i grows in every
    // branch and the loop ends.
    while (i < text.size()) {
        bool matched = false;
        for (const char* tag : {"<br>", "<p>", "</p>", "<b>", "</b>"}) {
            const QString t = QString::fromLatin1(tag);
            if (text.mid(i, t.size()).compare(t, Qt::CaseInsensitive) == 0) {
                html += t.toLower();
                i += static_cast<int>(t.size());
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        const QString open = QStringLiteral("<link>");
        const QString close = QStringLiteral("</link>");
        if (text.mid(i, open.size()).compare(open, Qt::CaseInsensitive) == 0) {
            // Without a closing tag the result is -1, and the opening tag falls through to be
            // shown as literal text.
            const int end = static_cast<int>(text.indexOf(close, i + open.size(), Qt::CaseInsensitive));
            if (end >= 0) {
                // With a link around "ab" at i = 0, the opening tag takes 6 characters and end is
                // 8, so the body is 2 characters from 6; i then becomes 8 + 7 = 15.
                const QString body = text.mid(i + open.size(), end - i - open.size());
                // Escaping covers the double quote as well, so the body cannot end the href
                // attribute early.
                html += "<a href=\"" + body.toHtmlEscaped() + "\" style=\"color:#0000ff\">" + body.toHtmlEscaped() + "</a>";
                i = end + static_cast<int>(close.size());
                continue;
            }
        }
        html += QString(text[i]).toHtmlEscaped();
        ++i;
    }
    return html;
}

tTipform::tTipform(QWidget* parent) : QDialog(parent)
{
    setObjectName("Tipform");
    setWindowTitle(QStringLiteral("Cantorix"));
    setModal(true);
    // Qt does not pass a parent's font on to a child that is a window of its own, so it is copied.
    if (parent != nullptr)
        setFont(parent->font());
    m_lamp = new tHintLamp(this);
    m_lamp->setGeometry(8, 8, 29, 45);
    m_text = new QLabel(this);
    m_text->setObjectName("JvLinkLabel1");
    m_text->setGeometry(50, 13, 300, 17);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::RichText);
    m_text->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(m_text, &QLabel::linkActivated, this, &tTipform::LinkClicked);
    m_bottom = new QWidget(this);
    m_bottom->setObjectName("Panel_bottom");
    auto* bevel = new QFrame(m_bottom);
    bevel->setObjectName("Bevel1");
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(10, 31, 339, 10);
    m_hide = new QCheckBox(m_bottom);
    m_hide->setObjectName("CheckBox_HideTip");
    m_hide->setGeometry(48, 8, 300, 18);
    m_ok = new QPushButton(m_bottom);
    m_ok->setObjectName("Button_Ok");
    m_ok->setGeometry(170, 37, 85, 21);
    m_cancel = new QPushButton(m_bottom);
    m_cancel->setObjectName("Button_Cancel");
    m_cancel->setGeometry(266, 37, 85, 21);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(356, 132);
    // OK to the right of Cancel; the Cancel place is kept for questions.
    const Tips::tTipButtons buttons = Tips::ArrangeTipButtons(m_ok->x(), m_ok->width(), m_cancel->x(), m_cancel->width());
    m_ok->move(buttons.okLeft, m_ok->y());
    m_cancel->move(buttons.cancelLeft, m_cancel->y());
    // Comes last because the rules take the finished form by reference, along with the final
    // button positions.
    m_rules = std::make_unique<Tips::tTipFormRules>(*this, buttons);
}

tTipform::~tTipform()
{
    if (g_form == this)
        g_form = nullptr;
}

void tTipform::Install(QWidget* mainWindow)
{
    g_parent = mainWindow;
    Tips::SetTipWindow(&ShowTipWindow);
    Tips::SetTextWindow(&ShowTextWindow);
}

void tTipform::Uninstall()
{
    // The hooks go first, so that no tip can build a new dialog once this one is deleted.
    Tips::SetTipWindow(nullptr);
    Tips::SetTextWindow(nullptr);
    delete g_form;
    g_form = nullptr;
    g_parent = nullptr;
}

tTipform* tTipform::Instance() { return g_form; }

void tTipform::SetText(const std::string& markup) { m_text->setText(TipMarkupToHtml(markup)); }

void tTipform::SetLampVisible(bool on) { m_lamp->setVisible(on); }

void tTipform::SetCheckBox(bool visible, const std::string& caption)
{
    m_hide->setVisible(visible);
    m_hide->setText(QString::fromStdString(caption));
    // The dialog is reused, so a tick left from the previous tip must not count for this one.
    m_hide->setChecked(false);
}

// Tests isHidden, not isVisible: once the dialog has closed, its children are no longer visible,
// while isHidden still tells whether the box itself was switched off.
bool tTipform::CheckBoxTicked() const { return !m_hide->isHidden() && m_hide->isChecked(); }

void tTipform::SetOkButton(bool visible, const std::string& caption, bool isDefault)
{
    m_ok->setVisible(visible);
    m_ok->setText(QString::fromStdString(caption));
    m_ok->setDefault(isDefault);
}

void tTipform::SetCancelButton(int left, const std::string& caption, bool isDefault)
{
    m_cancel->move(left, m_cancel->y());
    m_cancel->setText(QString::fromStdString(caption));
    m_cancel->setDefault(isDefault);
}

bool tTipform::ShowModal()
{
    // The timer is queued before exec blocks and fires inside its event loop. The default -1
    // leaves closing to the user, 0 rejects and a positive value accepts.
    if (m_autoClose >= 0) {
        const int result = m_autoClose;
        QTimer::singleShot(0, this, [this, result] { done(result ? QDialog::Accepted : QDialog::Rejected); });
    }
    return exec() == QDialog::Accepted;
}

void tTipform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The label takes the height its text needs; the window follows.
    const int textHeight = m_text->heightForWidth(m_text->width());
    m_text->resize(m_text->width(), std::max(17, textHeight));
    const int bottom = 66;
    // One line of text, 17 high at y = 13, gives 66 + 13 + 17 + 12 = 108; a taller text adds its
    // extra height to the window.
    const int h = bottom + m_text->y() + m_text->height() + 12;
    resize(width(), h);
    m_bottom->setGeometry(0, h - bottom, width(), bottom);
}

void tTipform::LinkClicked(const QString& link)
{
    Tips::OpenTipLink(link.toStdString());
}
