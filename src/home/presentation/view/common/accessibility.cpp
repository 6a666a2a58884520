#include "home/presentation/view/common/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr char kSilentProperty[] = "korumbelaSpeaksForItself";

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
