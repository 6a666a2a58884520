#include "home/presentation/view/common/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QColor>
#include <QEvent>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char kSilentProperty[] = "korumbelaSpeaksForItself";
constexpr char kPartProperty[] = "korumbelaScreenPart";

class SilentAccessible final : public QAccessibleWidget {
public:
    explicit SilentAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::NoRole)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = true;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* silentFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    return isKeptOutOfAccessibilityTree(widget) ? new SilentAccessible(widget) : nullptr;
}

} // namespace

void keepOutOfAccessibilityTree(QWidget* widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(&silentFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kSilentProperty, true);
    // Interfaces made before (a name set while the widget was built) would still speak: drop them.
    QList<QWidget*> widgets = widget->findChildren<QWidget*>();
    widgets.prepend(widget);
    for (QWidget* w : widgets) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (iface && !dynamic_cast<SilentAccessible*>(iface))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

bool isKeptOutOfAccessibilityTree(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property(kSilentProperty).toBool())
            return true;
    return false;
}

void voiceAs(QWidget& widget, ScreenPart part)
{
    widget.setProperty(kPartProperty, int(part));
    if (ScreenVoices::kindOf(part) == ScreenKind::speaksForItself)
        keepOutOfAccessibilityTree(&widget);
}

std::optional<ScreenPart> voicedPartOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant part = w->property(kPartProperty);
        if (part.isValid())
            return ScreenPart(part.toInt());
    }
    return std::nullopt;
}

namespace {

// Sets the frame of its widget as the focus comes and goes, in the highlight colour of the window
// the widget is in at that moment (the scheme may have changed since the widget was made).
class FocusFrame final : public QObject {
public:
    explicit FocusFrame(QWidget& widget)
        : QObject(&widget)
    {
        apply(widget, false);
        widget.installEventFilter(this);
    }

    static void apply(QWidget& widget, bool focused)
    {
        const QColor colour = focused ? widget.window()->palette().color(QPalette::Highlight) : QColor(Qt::transparent);
        widget.setStyleSheet(focusFrameStyleOf(widget.metaObject()->className(), colour));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            apply(*static_cast<QWidget*>(watched), event->type() == QEvent::FocusIn);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString focusFrameStyleOf(const char* className, const QColor& colour)
{
    // The frame's room is kept while unfocused, so the content does not move when it appears.
    return QLatin1String(className) + QStringLiteral(" { border: 3px solid %1; border-radius: 4px; }")
        .arg(colour.alpha() == 0 ? QStringLiteral("transparent") : colour.name());
}

void showFocusFrame(QWidget& widget)
{
    new FocusFrame(widget); // owned by the widget
}
