/*
 * Lets the user pick keys or root tones, their order and a root movement, with a tRootKeyModel
 * holding the choices. Prepare loads a block into the model and must run before each showing;
 * Result reads the edited block back out, and the caller's own block is left alone until then.
 * Clicks on buttons and radios go to the model and are followed by ShowModel, since one click may
 * change several controls, while the two combo boxes just store their index. One flag number,
 * counted in fifths with C at kCFlag, indexes the key buttons, the tone buttons and the model's
 * states alike.
 */
#include "setup/ui/rootkeysform.h"

#include <cmath>
#include <numbers>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/globaltexts.h"
#include "music/tonenaming.h"

using namespace RootsNkeys;

namespace {

constexpr int kHelpTopic = 10016;
constexpr int kTxtCaption = 1730;   // the chord page's keys-and-roots group
constexpr int kTxtKeyGroup = 1755;
constexpr int kTxtChooseKey = 1757;
constexpr int kTxtOrder = 1754;
constexpr int kTxtRootGroup = 9600;
constexpr int kTxtPosInKey = 9601;

constexpr int kRingWidth = 300;
constexpr int kRingHeight = 290;
// Seven white keys of this width plus the left margin of 4 take 291 pixels, which fits the 300 of
// kRingWidth.
constexpr int kToneSize = 41;

// The button is checkable and flips itself when clicked; ShowModel then sets it to what the model
// says. The parent owns it.
QToolButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int w, int h)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setCheckable(true);
    button->setFixedSize(w, h);
    return button;
}

// Pitch class of a flag: flag - 6 fifths from C.
int PitchClassOf(int flag) { return ((flag - kCFlag) * 7 % 12 + 12) % 12; }

}  // namespace

tRootsNkeysForm::tRootsNkeysForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("tRootsNkeysForm");
    setWindowTitle(SetupDialogUi::Text(kTxtCaption));
    auto* layout = new QVBoxLayout(this);

    auto* keyGroup = new QGroupBox(SetupDialogUi::Text(kTxtKeyGroup), this);
    keyGroup->setObjectName("GroupBox_Key");
    auto* keyLayout = new QVBoxLayout(keyGroup);
    auto* radios = new QHBoxLayout;
    m_chooseKey = new QRadioButton(SetupDialogUi::Text(kTxtChooseKey), keyGroup);
    m_chooseKey->setObjectName("RadioButton_ChooseKey");
    // Made without a caption, because the text depends on the loaded block; Prepare fills it in.
    m_chooseTone = new QRadioButton(keyGroup);
    m_chooseTone->setObjectName("RadioButton_ChooseTone");
    radios->addWidget(m_chooseKey);
    radios->addWidget(m_chooseTone);
    radios->addStretch(1);
    keyLayout->addLayout(radios);
    // clicked answers to the user alone, so the setChecked call in ShowModel does not lead back
    // here.
    QObject::connect(m_chooseKey, &QRadioButton::clicked, this, [this] { m_model.ChooseTones(false); ShowModel(); });
    QObject::connect(m_chooseTone, &QRadioButton::clicked, this, [this] { m_model.ChooseTones(true); ShowModel(); });

    // Both button sets share one place; the mode shows one of them.
    auto* area = new QWidget(keyGroup);
    // The buttons are placed by move and not by a layout, so the area needs a fixed size of its
    // own. It also keeps the dialog from changing size when one set gives way to the other.
    area->setFixedSize(kRingWidth, kRingHeight);
    const double radius = 110.0;
    for (int flag = 0; flag < kFlagCount; ++flag) {
        // Steps along the circle of fifths, from -6 for the first flag over 0 for C to 5 for the
        // last.
        const int sharps = flag - kCFlag;
        const QString caption = QString::fromStdString(ToneNaming().GetKeyName(sharps, false)) + "/" +
                                QString::fromStdString(ToneNaming().GetKeyName(sharps, true));
        QToolButton* key = MakeButton(area, kKeyButtonNames[static_cast<std::size_t>(flag)], caption, 41, 50);
        QFont small = key->font();
        // Qt requires a point size above 0, and a font set in pixels reports -1, so the reduced
        // size is held at 1 or more.
        small.setPointSizeF(std::max(1.0, small.pointSizeF() - 1));
        key->setFont(small);
        // Each fifth is 30 degrees, clockwise from the top. C has angle 0 and its centre at (150,
        // 35); taking off 20 and 25, half the button's size, gives the corner (130, 10). Step -6
        // is at the bottom and reaches from y 230 to 280, still inside the height of 290.
        const double angle = sharps * std::numbers::pi / 6.0;
        key->move(static_cast<int>(kRingWidth / 2 + radius * std::sin(angle)) - 20,
                  static_cast<int>(kRingHeight / 2 - radius * std::cos(angle)) - 25);
        QObject::connect(key, &QToolButton::clicked, this, [this, flag] { m_model.ClickKey(flag); ShowModel(); });
        m_keys[static_cast<std::size_t>(flag)] = key;

        const QString tone = QString::fromStdString(ToneNaming().GetKeyName(sharps, false));
        QToolButton* button = MakeButton(area, kToneButtonNames[static_cast<std::size_t>(flag)], tone, kToneSize, kToneSize);
        static constexpr std::array<int, 12> kColumn = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};   // white-key column
        // A step of one flag is 7 semitones: the flag after C gives 7 (G), the one before gives -7
        // + 12 = 5 (F). The helper adds 12 because a C++ remainder keeps its sign, and a negative
        // value would index outside kColumn.
        const int pc = PitchClassOf(flag);
        const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
        // A black key uses the column of the white key to its left and moves half a key to the
        // right. G sharp, pitch class 8, has column 4 and lands at 4 + 164 + 20 = 188.
        const int x = 4 + kColumn[static_cast<std::size_t>(pc)] * kToneSize + (black ? kToneSize / 2 : 0);
        // Black keys form the upper row at y 90, white keys the lower one at 90 + 41 + 4 = 135, so
        // the rows do not overlap.
        button->move(x, black ? 90 : 90 + kToneSize + 4);
        QObject::connect(button, &QToolButton::clicked, this, [this, flag] { m_model.ClickTone(flag); ShowModel(); });
        m_tones[static_cast<std::size_t>(flag)] = button;
    }
    keyLayout->addWidget(area, 0, Qt::AlignHCenter);

    auto* orderRow = new QHBoxLayout;
    auto* orderLabel = new QLabel(SetupDialogUi::Colon(kTxtOrder), keyGroup);
    orderLabel->setObjectName("Label2");
    m_order = new QComboBox(keyGroup);
    m_order->setObjectName("ComboBox_KeySelection");
    // Items are added in table order, because the position in the list is the very number the
    // model stores as the order.
    for (const std::string& text : GlobalTexts::Tables().TxtTable1770)
        m_order->addItem(QString::fromStdString(text));
    // activated is not emitted by setCurrentIndex, so ShowModel can set the box freely. The box
    // already shows the user's choice, and no redraw follows.
    QObject::connect(m_order, &QComboBox::activated, this, [this](int i) { m_model.SelectOrder(i); });
    orderRow->addWidget(orderLabel);
    orderRow->addWidget(m_order, 1);
    keyLayout->addLayout(orderRow);
    layout->addWidget(keyGroup);

    m_rootGroup = new QGroupBox(SetupDialogUi::Text(kTxtRootGroup), this);
    m_rootGroup->setObjectName("GroupBox_ChordRoot");
    auto* rootRow = new QHBoxLayout(m_rootGroup);
    auto* posLabel = new QLabel(SetupDialogUi::Colon(kTxtPosInKey), m_rootGroup);
    posLabel->setObjectName("Label_PosInKey");
    m_rootMovement = new QComboBox(m_rootGroup);
    m_rootMovement->setObjectName("ComboBox4");
    for (const std::string& text : GlobalTexts::Tables().TxtTable1775)
        m_rootMovement->addItem(QString::fromStdString(text));
    QObject::connect(m_rootMovement, &QComboBox::activated, this, [this](int i) { m_model.SelectRootMovement(i); });
    rootRow->addWidget(posLabel);
    rootRow->addWidget(m_rootMovement, 1);
    layout->addWidget(m_rootGroup);
    layout->addStretch(1);
    SetupDialogUi::AddButtonRow(*this, *layout, kHelpTopic);
}

// The model has to be loaded first, as the caption of the tone radio and everything ShowModel
// displays are taken from it. Loading again replaces what an earlier, perhaps cancelled, run left
// in the form.
void tRootsNkeysForm::Prepare(const tRootKeyBlock& block, int exercise, bool keysEnabled, bool rootTonesEnabled,
                              bool rootMovementShown)
{
    m_model.Load(block, exercise, keysEnabled, rootTonesEnabled, rootMovementShown);
    m_chooseTone->setText(SetupDialogUi::Text(m_model.ToneRadioCaptionId()));
    ShowModel();
}

// Writes the model's state to all controls. Both button sets are updated on every call, including
// the hidden one, so it is already right when the mode changes.
void tRootsNkeysForm::ShowModel()
{
    for (int flag = 0; flag < kFlagCount; ++flag) {
        QToolButton* key = m_keys[static_cast<std::size_t>(flag)];
        key->setChecked(m_model.Keys().Down[static_cast<std::size_t>(flag)]);
        key->setEnabled(m_model.Keys().Enabled);
        key->setVisible(m_model.Keys().Visible);
        QToolButton* tone = m_tones[static_cast<std::size_t>(flag)];
        tone->setChecked(m_model.Tones().Down[static_cast<std::size_t>(flag)]);
        tone->setEnabled(m_model.Tones().Enabled);
        tone->setVisible(m_model.Tones().Visible);
    }
    const QSignalBlocker a(m_chooseKey);
    const QSignalBlocker b(m_chooseTone);
    m_chooseKey->setEnabled(m_model.KeyRadioEnabled());
    m_chooseTone->setEnabled(m_model.ToneRadioEnabled());
    (m_model.ChoosingTones() ? m_chooseTone : m_chooseKey)->setChecked(true);
    m_order->setEnabled(m_model.OrderEnabled());
    m_order->setCurrentIndex(m_model.Order());
    m_rootGroup->setVisible(m_model.RootMovementVisible());
    m_rootMovement->setEnabled(m_model.RootMovementEnabled());
    m_rootMovement->setCurrentIndex(m_model.RootMovement());
}
