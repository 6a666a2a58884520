/*
 * A tool button whose menu holds the first entry of a shared list; choosing it and calling select
 * directly end in the same text comparison, which opens the dialog.
 */
#include "home/presentation/view/common/customized_popup_menu_button.h"

#include "core/platform/platform.h"
#include "core/util/constant.h"
#include "home/presentation/logic/parent_controllers/font_color_theme_controller.h"
#include "home/presentation/view/components/font_color_theme_dialog.h"

#include <QMenu>

CustomizedPopupMenuButton::CustomizedPopupMenuButton(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("CustomizedPopupMenuButton"));
    setText(QStringLiteral("⋮"));
    setAccessibleName(QStringLiteral("More options"));
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::StrongFocus);
    auto* menu = new QMenu(this);
    // An empty list gives an empty entry here instead of failing, and select ignores such an
    // entry.
    const QString entry = Constants::menuItemList.value(0);
    QAction* action = menu->addAction(entry);
    // The entry is copied into the handler, since the local is gone once the constructor returns.
    connect(action, &QAction::triggered, this, [this, entry] { select(entry); });
    setMenu(menu);
}

QStringList CustomizedPopupMenuButton::entries() const
{
    QStringList names;
    for (const QAction* action : menu()->actions())
        names << action->text();
    return names;
}

void CustomizedPopupMenuButton::select(const QString& entry)
{
    // Case does not matter, but every other character, the space included, must match.
    if (entry.toLower() != QLatin1String("accessibility option"))
        return;
    // Without a shared controller the choice does nothing.
    if (FontColorThemeController* theme = FontColorThemeController::shared())
        FontColorThemeDialog::open(*Platform::current().navigator, *theme);
}
