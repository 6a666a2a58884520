#pragma once

#include <QFont>

class QTextDocument;
class QWidget;

// The look of the lesson, test, help and acquaintance screens.
class UiConstant {
public:
    static constexpr double paddingFromTop = 30.0;
    static constexpr double fontHeightOfText = 2.4; // line height, in multiples of the font's height
    static constexpr QFont::Weight fontWeightOfText = QFont::Medium; // weight 500
    static constexpr double fontSizeOfCssFont = 160.0;

    // The lesson text style: weight 500 and line height 2.4; size and colour come from the theme.
    struct TextStyle {
        QFont::Weight weight = fontWeightOfText;
        double lineHeight = fontHeightOfText;

        // The base font with this weight.
        QFont applyTo(QFont base) const;
        // Every block of the document with this line height.
        void applyTo(QTextDocument& document) const;
    };
    static TextStyle getTextStyleForText() { return {}; }

    // The size of the context's window; 0 without a context.
    static int getScreenWidth(const QWidget* context);
    static int getScreenHeight(const QWidget* context);
    // True unless the context's window is strictly wider than high (and without a context).
    static bool isScreenOrientationPortrait(const QWidget* context);
    // The gap between text blocks: 2% of the height of the context's window.
    static int getVerticalGapBetweenText(const QWidget* context);
};
