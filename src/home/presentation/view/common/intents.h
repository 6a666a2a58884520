#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QObject>

#include <functional>
#include <variant>
#include <vector>

class QWidget;

// What a key binding asks of a list screen; each screen gives the intents its own actions.
struct TabIntent {};
struct ReverseTabIntent {};
struct DownArrowIntent {};
using ListFocusIntent = std::variant<TabIntent, ReverseTabIntent, DownArrowIntent>;

// Key bindings of one widget (bind them on the widget that has the focus): a key asks for an intent (a shortcut), and the
// action given for that kind of intent runs in place of the key's usual effect. A key whose
// intent has no action goes on as usual. Shift+Tab is matched however the platform reports it.
class IntentBindings final : public QObject {
    Q_OBJECT
public:
    // Watches the key presses delivered to `widget`; lives as long as the widget.
    explicit IntentBindings(QWidget& widget);

    void addShortcut(QKeyCombination keys, ListFocusIntent intent);

    template <typename Intent>
    void addAction(std::function<void()> action)
    {
        actions_[ListFocusIntent(Intent {}).index()] = std::move(action);
    }

    // Runs the action of the intent bound to these keys; false when there is none.
    bool invoke(QKeyCombination keys);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QKeyCombination normalised(QKeyCombination keys);

    std::vector<std::pair<QKeyCombination, ListFocusIntent>> shortcuts_;
    QHash<std::size_t, std::function<void()>> actions_;
};
