#pragma once

#include "app_theme.h"

#include <QStackedWidget>
#include <QString>
#include <QWidget>

class WindowManager;

// The size the window opened at becomes its size and its minimum size.
void keepOpeningSizeAsMinimum(WindowManager& window);

// The root view: the application's one window, holding the navigator's screens.
class MyApp final : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);

    static inline const QString focusFrameStyle = QStringLiteral(
        "QLineEdit:focus, QComboBox:focus, QLabel:focus, QToolButton:focus"
        " { border: 3px solid palette(highlight); border-radius: 3px; }");

    QStackedWidget& screens() { return *screens_; }
    void applyTheme(const AppTheme& theme);
    bool isLightTheme() const { return light_; }

private:
    QStackedWidget* screens_; // owned by this widget
    bool light_ = true;
};
