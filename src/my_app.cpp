/*
 * Builds the root window around one stack of screens and repaints it on each theme change; widgets
 * inside inherit the palette and font set here unless they set their own.
 */
#include "my_app.h"

#include "core/platform/system_services.h"

#include <QVBoxLayout>

void keepOpeningSizeAsMinimum(WindowManager& window)
{
    const QSize size = window.bounds().size();
    window.setMinimumSize(size);
    window.setSize(size);
}

MyApp::MyApp(QWidget* parent)
    : QWidget(parent)
    , screens_(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("MyApp"));
    setWindowTitle(QStringLiteral("Korumbela"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screens_);
    // Gives light_, palette and font matching values before a caller passes a theme of its own.
    applyTheme(AppTheme {});
}

void MyApp::applyTheme(const AppTheme& theme)
{
    light_ = theme.isLight();
    // Starts from the current palette, so roles not set below keep their colours.
    QPalette palette = this->palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, theme.background);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        palette.setColor(role, theme.foreground);
    // The highlight stands out from the background in both themes.
    palette.setColor(QPalette::Highlight, light_ ? QColor(0xFF1565C0) : QColor(0xFFFFD54F));
    palette.setColor(QPalette::HighlightedText, light_ ? QColor(Qt::white) : QColor(Qt::black));
    setPalette(palette);
    setAutoFillBackground(true);
    QFont f = font();
    // At 96 pixels and 72 points to the inch, a fontSize of 16 becomes 12 points.
    f.setPointSizeF(theme.fontSize * 0.75); // logical pixels to points
    setFont(f);
}
