#pragma once

#include "app_theme.h"

#include <QStackedWidget>
#include <QWidget>

class WindowManager;

// The size the window opened at becomes its size and its minimum size.
void keepOpeningSizeAsMinimum(WindowManager& window);

// The root view: the application's one window, holding the navigator's screens.
class MyApp final : public QWidget {
    Q_OBJECT
public:
    explicit MyApp(QWidget* parent = nullptr);

    QStackedWidget& screens() { return *screens_; }
    void applyTheme(const AppTheme& theme);
    bool isLightTheme() const { return light_; }

private:
    QStackedWidget* screens_; // owned by this widget
    bool light_ = true;
};
