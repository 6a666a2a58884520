/*
 * Checks an event filter on the whole application that lets Enter press the focused button. The
 * table test sends keys to one control in an active window; small maker functions build that
 * control and tie its signal to a counter. The last test adds a second filter behind the first to
 * see whether Enter goes on when a button is left to the screen. The filters are local objects,
 * and each test takes its own off the application at its end.
 */
#include "home/presentation/view/common/enter_presses_buttons.h"
#include "home/presentation/view/components/action_button.h"
#include "support/busy_machine.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

struct EnterCase {
    const char* name;
    // Makes the focused control in the window and returns how often it was pressed.
    std::function<QWidget*(QWidget& window, int& presses)> make;
    Qt::Key key;
    // Adds one more key press, marked as a repeat, after the ordinary press and release.
    bool autoRepeat;
    int expectedPresses;
};

// GoogleTest finds this by its name and prints the case's name in messages instead of the bytes of
// the struct.
void PrintTo(const EnterCase& c, std::ostream* out)
{
    *out << c.name;
}

QWidget* pushButton(QWidget& window, int& presses)
{
    auto* button = new QPushButton(QStringLiteral("Signup"), &window);
    QObject::connect(button, &QPushButton::clicked, [&presses] { ++presses; });
    return button;
}

QWidget* toolButton(QWidget& window, int& presses)
{
    auto* button = new QToolButton(&window);
    button->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(button, &QToolButton::clicked, [&presses] { ++presses; });
    return button;
}

// The button takes its press callback in the constructor, so no signal is connected here.
QWidget* actionButton(QWidget& window, int& presses)
{
    return new ActionButton(QStringLiteral("Okay"), [&presses] { ++presses; }, &window);
}

// The same push button, only disabled, so a count of 0 comes from that state alone.
QWidget* disabledButton(QWidget& window, int& presses)
{
    QWidget* button = pushButton(window, presses);
    button->setEnabled(false);
    return button;
}

// Counts the field's own returnPressed signal. Were the filter to swallow the Enter, the signal
// would not come and the count would be 0 instead of 1.
QWidget* textField(QWidget& window, int& presses)
{
    auto* field = new QLineEdit(&window);
    QObject::connect(field, &QLineEdit::returnPressed, [&presses] { ++presses; });
    return field;
}

class EnterPressesButtonsTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterPressesButtonsTest, EnterPressesTheFocusedButtonOnceAndLeavesTextFieldsTheirOwn)
{
    const EnterCase& c = GetParam();
    EnterPressesButtons filter;
    qApp->installEventFilter(&filter);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    int presses = 0;
    QWidget* control = c.make(window, presses);
    layout->addWidget(control);
    window.show();
    window.activateWindow();
    // A widget gets the keyboard focus only in the active window, so the wait comes before
    // setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, busyMachineLimitMs));
    control->setFocus();
    QTest::sendKeyEvent(QTest::KeyAction::Press, control, c.key, QString(), Qt::NoModifier);
    // The release is needed for the Space case, as a push button is clicked by Space when the key
    // comes up.
    QTest::sendKeyEvent(QTest::KeyAction::Release, control, c.key, QString(), Qt::NoModifier);
    if (c.autoRepeat) {
        // The last argument marks the press as a repeat. The first press has already counted 1,
        // and this one must not make it 2.
        QKeyEvent held(QEvent::KeyPress, c.key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(control, &held);
    }
    EXPECT_EQ(presses, c.expectedPresses);
    qApp->removeEventFilter(&filter);
}

// The last argument names each test after its case, so the names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Controls, EnterPressesButtonsTest,
    ::testing::Values(EnterCase {"push_button_return", pushButton, Qt::Key_Return, false, 1},
        EnterCase {"push_button_keypad_enter", pushButton, Qt::Key_Enter, false, 1},
        EnterCase {"tool_button", toolButton, Qt::Key_Return, false, 1},
        EnterCase {"action_button_once", actionButton, Qt::Key_Return, false, 1},
        EnterCase {"held_enter_presses_once", pushButton, Qt::Key_Return, true, 1},
        EnterCase {"disabled_button", disabledButton, Qt::Key_Return, false, 0},
        EnterCase {"text_field_keeps_its_enter", textField, Qt::Key_Return, false, 1},
        EnterCase {"space_still_presses", pushButton, Qt::Key_Space, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });


// Counts the Enter presses that reach it on the button, asked after EnterPressesButtons (installed
// before it), as the keyboard hub's filter is in the program.
class EnterPressesSeen final : public QObject {
public:
    // Set by the test once the button exists; until then it is null and no event matches.
    const QObject* button = nullptr;
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the button's own events count. A key press it does not accept goes on to its parent
        // widgets, and the application's filters are asked again for each of them.
        if (watched == button && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return)
            ++presses;
        // The base answers false, so counting an event does not stop it.
        return QObject::eventFilter(watched, event);
    }
};

TEST(EnterPressesButtons, AButtonLeftToTheScreenIsNotPressedAndItsEnterGoesOnToTheScreensKeys)
{
    for (const bool leftToScreen : {false, true}) {
        SCOPED_TRACE(leftToScreen ? "left to the screen" : "a button");
        EnterPressesSeen seen;
        qApp->installEventFilter(&seen);
        EnterPressesButtons filter;
        // Qt asks the filter installed last first. Installed the other way round, the counter
        // would see the Enter in both passes.
        qApp->installEventFilter(&filter);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        int presses = 0;
        auto* button = static_cast<QPushButton*>(pushButton(window, presses));
        seen.button = button;
        if (leftToScreen)
            EnterPressesButtons::leaveEnterToScreen(*button);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, busyMachineLimitMs));
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_EQ(presses, leftToScreen ? 0 : 1);
        // The reverse of the press count: an Enter that pressed the button is used up, one that
        // did not is passed on.
        EXPECT_EQ(seen.presses, leftToScreen ? 1 : 0);
        qApp->removeEventFilter(&filter);
        qApp->removeEventFilter(&seen);
    }
}

} // namespace
