#pragma once

// The splash form: shown while the program starts and, prepared as the
// About window, when the shell asks for it. It shows the program version,
// the support link and the music-font credit; a click on a text or the
// picture closes it.

#include <cstdint>
#include <string>
#include <string_view>

#include <QDialog>

class QLabel;

namespace SplashScreen {

// "<edition name> <major>.<minor> (build <build><edition letter>X)".
std::string VersionCaption(std::uint8_t edition, std::int32_t major, std::int32_t minor, std::int32_t build);
// The address without its first "http://" or, failing that, "https://",
// found anywhere and without regard to case.
std::string AddressWithoutScheme(std::string_view address);
// A caption as the class library shows it: "&&" is one "&", a single "&"
// only marks the shortcut letter and is not shown.
std::string ShownCaption(std::string_view caption);

// The fixed credit line for the music font and its maker's web site.
extern const char* const kFontCredit;
extern const char* const kFontMakerAddress;
// The cursor picture of the links: the program's hand.
extern const char* const kHandCursorName;

}  // namespace SplashScreen

class TSplashForm : public QDialog {
    Q_OBJECT
public:
    // The start-up view: picture only, version and support labels hidden.
    explicit TSplashForm(QWidget* parent = nullptr);

    // Version and support labels visible, the font credit set, then shown.
    void PrepareAboutView();

    QLabel* Image1() const { return m_image; }
    QLabel* Label_Build() const { return m_build; }
    QLabel* Label_Support() const { return m_support; }
    QLabel* Label2() const { return m_credit; }
    // The full address the support label opens.
    const std::string& SupportLink() const { return m_supportLink; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void Label_SupportClick();
    void Label2Click();
    void Label_BuildClick();

    QLabel* m_image = nullptr;
    QLabel* m_build = nullptr;
    QLabel* m_support = nullptr;
    QLabel* m_credit = nullptr;
    std::string m_supportLink;
};
