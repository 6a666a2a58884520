#pragma once

#include "app_theme.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The learner's font size and colour scheme for every screen: read from the preferences at
// construction, stored on every change before the listeners hear of it. One lives for the run;
// the root view re-applies its theme whenever it reports a change.
class FontColorThemeController final : public QObject {
    Q_OBJECT
public:
    struct NamedColor {
        QString name;
        QColor color;
    };
    struct ColorPair {
        QColor foreground;
        QColor background;
    };

    explicit FontColorThemeController(QObject* parent = nullptr);

    double fontSize = 26.0;
    QColor foregroundColor = QColor(0xFF000000);
    QColor backgroundColor = QColor(0xFFFFFFFF);

    // "white", "black", "orange" (the pale orange 0xFFFFF3E0), "grey", in this order.
    static const QList<NamedColor>& colorByName();
    // Black on white, black on orange, white on grey, white on black.
    static const QList<ColorPair>& themeColorPairs();
    // The font sizes offered: small, medium and large.
    static constexpr double smallFontSize = 18.0;
    static constexpr double mediumFontSize = 22.0;
    static constexpr double largeFontSize = 26.0;

    // Reads the stored choice; unless all three keys are stored, the defaults are in force, not yet
    // written (storeIfMissing, or the first change).
    void init();
    // Unless all three keys are stored, stores the defaults in force, in one write: at start, after
    // the window's first frame, which waits for no file.
    void storeIfMissing();
    // Stores and applies a colour scheme; the same scheme again changes nothing.
    void setColors(const QColor& background, const QColor& foreground);
    void setFontSize(double size);
    // The first name whose colour equals this one, or nothing.
    // One colour on screen, whatever model it was written in.
    static bool sameColor(const QColor& a, const QColor& b);
    static std::optional<QString> getStringValueForColor(const QColor& color);
    static std::optional<QColor> colorNamed(const QString& name);

    AppTheme lightTheme() const { return current(); }
    AppTheme darkTheme() const { return current(); }
    // The theme in force: the light one for black text, the dark one for any other.
    AppTheme theme() const { return current(); }

    // The application-wide controller, once the program has registered it.
    static FontColorThemeController* shared();
    static void setShared(FontColorThemeController* controller);

signals:
    void changed();

private:
    AppTheme current() const { return {fontSize, foregroundColor, backgroundColor}; }
};
