#pragma once

#include <QColor>

// The font size and colours every screen is drawn with.
struct AppTheme {
    double fontSize = 26.0;
    QColor foreground = QColor(0xFF000000);
    QColor background = QColor(0xFFFFFFFF);

    // Colour schemes with black text use the light theme, all others the dark one.
    bool isLight() const { return foreground.rgba() == 0xFF000000; }
};
