/*
 * Holds the font size and the two theme colours in memory and keeps them in step with the
 * preferences, where colours are stored by name. Reading goes through init, which turns names back
 * into colours. setColors and setFontSize first compare, then update the fields, write the store
 * and emit changed last, so a listener finds both already updated. The name table and the colour
 * pairs are fixed lists built on first use.
 */
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"

#include "core/platform/log.h"
#include "home/data/datasource/local_sf_storage.h"

namespace {
// Not owned, and not cleared when the controller is destroyed: whoever registers it keeps it alive
// or registers nullptr.
FontColorThemeController* sharedController = nullptr;
}

bool FontColorThemeController::sameColor(const QColor& a, const QColor& b)
{
    // rgba() brings both to 8-bit RGB with alpha. QColor's own == also compares the colour model,
    // so white written as HSV would differ from white written as RGB.
    return a.rgba() == b.rgba();
}

FontColorThemeController::FontColorThemeController(QObject* parent)
    : QObject(parent)
{
    init();
}

const QList<FontColorThemeController::NamedColor>& FontColorThemeController::colorByName()
{
    static const QList<NamedColor> colors {
        {QStringLiteral("white"), QColor(0xFFFFFFFF)},
        {QStringLiteral("black"), QColor(0xFF000000)},
        {QStringLiteral("orange"), QColor(0xFFFFF3E0)},
        {QStringLiteral("grey"), QColor(0xFF9E9E9E)},
    };
    return colors;
}

const QList<FontColorThemeController::ColorPair>& FontColorThemeController::themeColorPairs()
{
    static const QList<ColorPair> pairs {
        {QColor(0xFF000000), QColor(0xFFFFFFFF)},
        {QColor(0xFF000000), QColor(0xFFFFF3E0)},
        {QColor(0xFFFFFFFF), QColor(0xFF9E9E9E)},
        {QColor(0xFFFFFFFF), QColor(0xFF000000)},
    };
    return pairs;
}

void FontColorThemeController::init()
{
    const LocalSfStorage storage;
    const auto size = storage.getFontSize();
    const auto foreground = storage.getForegroundColor();
    const auto background = storage.getBackgroundColor();
    // What is stored of a choice that is not whole does not count: the defaults are in force, and
    // storeIfMissing stores them.
    const bool whole = size && foreground && background;
    // With a size of 18 and a foreground stored but no background, the size falls back to the
    // default too.
    fontSize = whole ? *size : LocalSfStorage::defaultFontSize;
    // A name without a colour keeps the colour as it is and stays in the store.
    if (const auto color = colorNamed(whole ? *foreground : LocalSfStorage::defaultForegroundColor))
        foregroundColor = *color;
    if (const auto color = colorNamed(whole ? *background : LocalSfStorage::defaultBackgroundColor))
        backgroundColor = *color;
    Log::write(QStringLiteral("in init"));
    emit changed();
}

void FontColorThemeController::storeIfMissing()
{
    LocalSfStorage().setThemeIfEmpty();
}

void FontColorThemeController::setColors(const QColor& background, const QColor& foreground)
{
    if (sameColor(foreground, foregroundColor) && sameColor(background, backgroundColor))
        return;
    foregroundColor = foreground;
    backgroundColor = background;
    LocalSfStorage storage;
    // A choice not yet whole in the store is stored first, so that the change is all that differs.
    storage.setThemeIfEmpty();
    // A colour outside colorByName has no name to store: black stands in for the text and white
    // for the background, while the fields keep the exact colour.
    storage.setForegroundColor(getStringValueForColor(foreground).value_or(QStringLiteral("black")));
    storage.setBackgroundColor(getStringValueForColor(background).value_or(QStringLiteral("white")));
    emit changed();
}

void FontColorThemeController::setFontSize(double size)
{
    if (size == fontSize)
        return;
    fontSize = size;
    LocalSfStorage storage;
    // Without this, a size written to an empty store would stand alone, and the next init would
    // ignore it because both colours are missing.
    storage.setThemeIfEmpty();
    storage.setFontSize(size);
    emit changed();
}

std::optional<QString> FontColorThemeController::getStringValueForColor(const QColor& color)
{
    for (const auto& named : colorByName())
        if (sameColor(named.color, color))
            return named.name;
    return std::nullopt;
}

std::optional<QColor> FontColorThemeController::colorNamed(const QString& name)
{
    for (const auto& named : colorByName())
        if (named.name == name)
            return named.color;
    return std::nullopt;
}

FontColorThemeController* FontColorThemeController::shared()
{
    return sharedController;
}

void FontColorThemeController::setShared(FontColorThemeController* controller)
{
    sharedController = controller;
}
