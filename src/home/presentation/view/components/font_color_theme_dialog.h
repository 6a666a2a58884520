#pragma once

#include "home/presentation/view/common/dialog_frame.h"

#include <QCheckBox>

#include <array>
#include <memory>

class AnnouncedField;
class FontColorThemeController;
class Navigator;
class SpeechEngine;

// A check-box row that Enter and Return also activate.
class OptionCheckBox final : public QCheckBox {
    Q_OBJECT
public:
    explicit OptionCheckBox(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    int indicatorSize() const;
};

// The accessibility options: three font sizes and four colour schemes. Choosing one applies it and
// closes the dialog; Escape closes it unchanged. The dialog speaks every item that gains the focus
// with its own speech engine, so it keeps out of the accessibility tree.
class FontColorThemeDialog final : public DialogFrame {
    Q_OBJECT
public:
    static inline const QString heading = QStringLiteral("Showing Accessibility options");

    explicit FontColorThemeDialog(FontColorThemeController& controller, QWidget* parent = nullptr);
    ~FontColorThemeDialog() override;

    static void open(Navigator& navigator, FontColorThemeController& controller);

    // The eight focusable items: the heading, the three font sizes, the four schemes.
    QWidget* item(int index) const { return items_.at(std::size_t(index)); }
    QCheckBox* fontOption(int index) const { return fonts_.at(std::size_t(index)); }
    QCheckBox* schemeOption(int index) const { return schemes_.at(std::size_t(index)); }
    // What the item says when it has the focus.
    QString spokenLine(int index) const;

private:
    void refresh();
    void onFocusChange();
    void chooseFontSize(int index, bool checked);
    void chooseScheme(int index, bool checked);

    FontColorThemeController& controller_;
    std::unique_ptr<SpeechEngine> tts_;
    AnnouncedField* heading_;
    std::array<QCheckBox*, 3> fonts_ {};
    std::array<QCheckBox*, 4> schemes_ {};
    std::array<QWidget*, 8> items_ {};
    std::array<bool, 3> fontSelected_ {};
    std::array<bool, 4> schemeSelected_ {};
};
