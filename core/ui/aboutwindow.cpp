/*
 * Builds the version and link captions as plain strings, and the dialog that shows them. The
 * constructor stacks four labels that share one event filter and leaves two of them hidden until
 * PrepareAboutView reveals them. A show event runs FormShow, which reads the version and language
 * texts anew and keeps the full support address in m_supportLink. A mouse press on a label reaches
 * eventFilter, which opens that address or the font maker's page, or else closes the form.
 */
#include "core/ui/aboutwindow.h"

#include <algorithm>
#include <cctype>

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/adminrights.h"
#include "core/sysinfo.h"
#include "core/ui/pictures.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace SplashScreen {

const char* const kFontCredit = "Music font Emmentaler by Jan Nieuwenhuizen and Han-Wen Nienhuys (LilyPond)";
const char* const kFontMakerAddress = "https://lilypond.org/";
const char* const kHandCursorName = "HandpointXP";

namespace {

// Returns the offset of the first match, or npos. The casts to unsigned char matter: std::tolower
// is undefined for negative char values, which UTF-8 bytes can be.
std::size_t FindNoCase(std::string_view text, std::string_view what)
{
    const auto it = std::search(text.begin(), text.end(), what.begin(), what.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

}  // namespace

std::string VersionCaption(std::uint8_t edition, std::int32_t major, std::int32_t minor, std::int32_t build)
{
    return SafeFormat("%s %d.%d", {Editions::EditionName(edition), major, minor}) + " (build " +
           std::to_string(build) + Editions::EditionLetter(edition) + "X)";
}

std::string AddressWithoutScheme(std::string_view address)
{
    std::string result(address);
    // At most one scheme goes, because of the break. The "s" before the colon keeps the first
    // pattern from matching an https address, so that one falls to the second pass.
    for (const std::string_view scheme : {"http://", "https://"}) {
        const auto at = FindNoCase(result, scheme);
        if (at != std::string_view::npos) {
            result.erase(at, scheme.size());
            break;
        }
    }
    return result;
}

// Scans left to right and takes marks in pairs: "A && &B" gives "A & B", and "&&&x" gives "&x". A
// lone mark at the very end is dropped too.
std::string ShownCaption(std::string_view caption)
{
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            shown += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            shown += '&';
            ++i;
        }
    }
    return shown;
}

}  // namespace SplashScreen

TSplashForm::TSplashForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName("SplashForm");
    auto* layout = new QVBoxLayout(this);
    const auto addLabel = [&](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        // Labels have no click signal, so the form watches their events itself; a label made
        // without this filter would not react to a press.
        label->installEventFilter(this);
        layout->addWidget(label);
        return label;
    };
    m_image = addLabel("Image1");
    m_image->setPixmap(Pictures::LoadPicture("SplashForm_Image1"));
    m_build = addLabel("Label_Build");
    m_support = addLabel("Label_Support");
    m_credit = addLabel("Label2");
    // The links show the program's own hand, which stands in for the
    // platform's everywhere; the platform's only when its picture is missing.
    QCursor hand(Qt::PointingHandCursor);
    (void)Pictures::LoadCursor(SplashScreen::kHandCursorName, hand);
    m_support->setCursor(hand);
    m_credit->setCursor(hand);
    m_build->hide();
    m_support->hide();
}

void TSplashForm::PrepareAboutView()
{
    m_build->show();
    m_support->show();
    m_credit->setText(QString::fromUtf8(SplashScreen::kFontCredit));
    // Showing a hidden form triggers showEvent, which fills the version and support texts; that is
    // why only the credit is set here.
    show();
    // The start-up view may still stand behind the main window: come to the front.
    raise();
    activateWindow();
}

void TSplashForm::showEvent(QShowEvent* event)
{
    // Runs before the base class handles the event, so the labels already have their texts when
    // QDialog adjusts and places the form.
    FormShow();
    QDialog::showEvent(event);
}

void TSplashForm::FormShow()
{
    std::int32_t major = 0;
    std::int32_t minor = 0;
    std::int32_t build = 0;
    OSCommon::GetProgramVersion(major, minor, build);
    m_build->setText(QString::fromStdString(SplashScreen::VersionCaption(Editions::Edition(), major, minor, build)));

    // Kept whole, scheme included, for Label_SupportClick; only the caption gets the shortened
    // form.
    m_supportLink = LangText(LangTexts::kTxtSupportAddress);
    // The shortcut marks belong to the format; an "&" in the address stays.
    const std::string caption = SafeFormat(SplashScreen::ShownCaption(LangText(LangTexts::kTxtFaqSupport)),
                                           {SplashScreen::AddressWithoutScheme(m_supportLink)});
    // Plain text: the language file and the address must not become markup.
    m_support->setTextFormat(Qt::PlainText);
    m_support->setText(QString::fromStdString(caption));
}

bool TSplashForm::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the press of whichever button; every other event, the release included, takes the
    // normal path.
    if (event->type() != QEvent::MouseButtonPress)
        return QDialog::eventFilter(watched, event);
    if (watched == m_support)
        Label_SupportClick();
    else if (watched == m_credit)
        Label2Click();
    else
        Label_BuildClick();   // the version label and the picture close the form
    // The press is consumed here, so the label itself never sees it.
    return true;
}

void TSplashForm::Label_SupportClick()
{
    (void)OSCommon::OpenDocument(m_supportLink);   // a missing browser is not worth a message
}

void TSplashForm::Label2Click()
{
    (void)OSCommon::OpenDocument(SplashScreen::kFontMakerAddress);
}

void TSplashForm::Label_BuildClick()
{
    close();
}
