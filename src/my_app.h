#pragma once

#include <QColor>
#include <QStackedWidget>
#include <QWidget>

// The font size and colours every screen is drawn with.
struct AppTheme {
    double fontSize = 26.0;
    QColor foreground = QColor(0xFF000000);
    QColor background = QColor(0xFFFFFFFF);

    // Colour schemes with black text use the light theme, all others the dark one.
    bool isLight() const { return foreground.rgba() == 0xFF000000; }
};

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
