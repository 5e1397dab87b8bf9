#pragma once

// The tips window: a lamp, the tip's text with links, a check box that
// hides the tip for good and one or two buttons. Created on the first tip
// and kept for the run; its rules are Tips::tTipFormRules.

#include <QDialog>

#include <memory>

#include "shell/tips.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

class tTipform final : public QDialog, public Tips::ITipForm {
    Q_OBJECT
public:
    explicit tTipform(QWidget* parent = nullptr);
    ~tTipform() override;

    // Installs the window (created on first use, owned here) as the program's
    // tips window; nullptr parent: top-level.
    static void Install(QWidget* mainWindow);
    static void Uninstall();
    static tTipform* Instance();

    bool Showing() const override { return isVisible(); }
    void SetText(const std::string& markup) override;
    void SetLampVisible(bool on) override;
    void SetCheckBox(bool visible, const std::string& caption) override;
    bool CheckBoxTicked() const override;
    void SetOkButton(bool visible, const std::string& caption, bool isDefault) override;
    void SetCancelButton(int left, const std::string& caption, bool isDefault) override;
    bool ShowModal() override;

    Tips::tTipFormRules& Rules() { return *m_rules; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* TextLabel() const { return m_text; }
    QCheckBox* HideTipBox() const { return m_hide; }
    // Tests: the dialog closes with OK (true) or Cancel as soon as it shows.
    void SetAutoClose(int result) { m_autoClose = result; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LinkClicked(const QString& link);

    QWidget* m_lamp = nullptr;
    QLabel* m_text = nullptr;
    QWidget* m_bottom = nullptr;
    QCheckBox* m_hide = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::unique_ptr<Tips::tTipFormRules> m_rules;
    int m_autoClose = -1;
};

// The link label's markup: "<br>", "<p>", "<b>" as they stand, "<link>x</link>"
// as an anchor on x; everything else escaped.
QString TipMarkupToHtml(const std::string& markup);
