#include "home/presentation/view/common/screen_reader_events.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/dialog_frame.h"
#include "support/busy_machine.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// What reached the handler behind the filter, as "Kind object text".
QStringList told;

QString kindOf(QAccessible::Event type)
{
    switch (type) {
    case QAccessible::Focus:
        return QStringLiteral("focus");
    case QAccessible::TextCaretMoved:
        return QStringLiteral("caret");
    case QAccessible::TextSelectionChanged:
        return QStringLiteral("selection");
    case QAccessible::TextInserted:
        return QStringLiteral("inserted");
    case QAccessible::TextRemoved:
        return QStringLiteral("removed");
    case QAccessible::TextUpdated:
        return QStringLiteral("updated");
    case QAccessible::StateChanged:
        return QStringLiteral("state");
    case QAccessible::NameChanged:
        return QStringLiteral("name");
    case QAccessible::ObjectShow:
        return QStringLiteral("show");
    default:
        return QStringLiteral("other");
    }
}

void record(QAccessibleEvent* event)
{
    QString line = kindOf(event->type()) + u' ' + (event->object() ? event->object()->objectName() : QString());
    if (event->type() == QAccessible::TextInserted)
        line += u' ' + static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
    else if (event->type() == QAccessible::TextRemoved)
        line += u' ' + static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
    else if (event->type() == QAccessible::TextUpdated)
        line += u' ' + static_cast<QAccessibleTextUpdateEvent*>(event)->textRemoved() + u'>'
            + static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
    told << line;
}

class ScreenReaderEventsTest : public ::testing::Test {
protected:
    ScreenReaderEventsTest() { told.clear(); }

    // Offscreen, Qt sends no accessibility event of its own: the test hands them over as Qt does.
    void send(QAccessibleEvent&& event) { events.take(&event); }

    ScreenReaderEvents events {&record};
};

struct HiddenCase {
    const char* name;
    QLineEdit::EchoMode mode;
    // What the screen reader is told of typing "ab", removing "a" and replacing "ab" with "c".
    QStringList expected;
};

// A failing row says which one it is.
void PrintTo(const HiddenCase& c, std::ostream* out)
{
    *out << c.name;
}

class HiddenTextTable : public ScreenReaderEventsTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenTextTable, AFieldThatHidesItsCharactersNeverTellsTheTypedOnes)
{
    QLineEdit field;
    field.setObjectName(QStringLiteral("pin"));
    field.setEchoMode(GetParam().mode);
    const QChar mask(field.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &field));

    send(QAccessibleTextInsertEvent(&field, 0, QStringLiteral("ab")));
    send(QAccessibleTextRemoveEvent(&field, 1, QStringLiteral("a")));
    send(QAccessibleTextUpdateEvent(&field, 0, QStringLiteral("ab"), QStringLiteral("c")));

    QStringList expected = GetParam().expected;
    expected.replaceInStrings(QStringLiteral("*"), QString(mask));
    EXPECT_EQ(told.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(EchoModes, HiddenTextTable,
    ::testing::Values(HiddenCase {"Password", QLineEdit::Password, {"inserted pin **", "removed pin *", "updated pin **>*"}},
        HiddenCase {"ShownWhileEdited", QLineEdit::PasswordEchoOnEdit, {"inserted pin **", "removed pin *", "updated pin **>*"}},
        HiddenCase {"NoEcho", QLineEdit::NoEcho, {"inserted pin ", "removed pin ", "updated pin >"}},
        HiddenCase {"Shown", QLineEdit::Normal, {"inserted pin ab", "removed pin a", "updated pin ab>c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenReaderEventsTest, AFieldsCaretIsToldAfterItsFocusNeverBeforeNorAsTheFocusComesOrGoes)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    first->setObjectName(QStringLiteral("first"));
    auto* second = new QLineEdit(&window);
    second->setObjectName(QStringLiteral("second"));
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, busyMachineLimitMs));
    first->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), first);

    // What a field sends as it takes the focus (with a screen reader on): its caret and selection
    // while it already has the focus, then the focus.
    const auto focusMovesTo = [this](QLineEdit* field) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), field);
        send(QAccessibleTextCursorEvent(field, 0));
        send(QAccessibleTextSelectionEvent(field, 0, 0));
        send(QAccessibleEvent(field, QAccessible::Focus));
    };
    send(QAccessibleEvent(first, QAccessible::Focus));

    told.clear();
    focusMovesTo(second);
    // As it takes the focus (in the same turn) a field selects its text for a Tab: not news.
    send(QAccessibleTextSelectionEvent(second, 0, 4));
    QCoreApplication::processEvents();
    send(QAccessibleTextCursorEvent(second, 1)); // typing moves it on
    send(QAccessibleTextSelectionEvent(second, 0, 1));
    send(QAccessibleTextCursorEvent(first, 0)); // a field without the focus, whose text is set
    EXPECT_EQ(told.join(u'\n').toStdString(), "focus second\ncaret second\nselection second");

    // Back to the first field: its caret before its focus is dropped again, and the second field
    // unselecting its text as the focus leaves it is not told either.
    told.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), first);
    send(QAccessibleTextSelectionEvent(second, 0, 0));
    send(QAccessibleTextCursorEvent(first, 0));
    send(QAccessibleEvent(first, QAccessible::Focus));
    EXPECT_EQ(told.join(u'\n').toStdString(), "focus first");
}

// A window with a screen that speaks for itself (a label and a field in it) beside a readable
// button, on a stack of screens.
struct WindowWithSilentScreen {
    WindowWithSilentScreen()
    {
        window.setObjectName(QStringLiteral("window"));
        auto* layout = new QVBoxLayout(&window);
        stack = new QStackedWidget(&window);
        stack->setObjectName(QStringLiteral("stack"));
        screen = new QWidget(stack);
        screen->setObjectName(QStringLiteral("screen"));
        auto* inside = new QVBoxLayout(screen);
        label = new QLabel(QStringLiteral("क टाईप करा"), screen);
        label->setObjectName(QStringLiteral("label"));
        field = new QLineEdit(screen);
        field->setObjectName(QStringLiteral("field"));
        inside->addWidget(label);
        inside->addWidget(field);
        stack->addWidget(screen);
        button = new QPushButton(QStringLiteral("More Options"), &window);
        button->setObjectName(QStringLiteral("button"));
        layout->addWidget(stack);
        layout->addWidget(button);
        keepOutOfAccessibilityTree(screen);
    }

    QWidget window;
    QStackedWidget* stack;
    QWidget* screen;
    QLabel* label;
    QLineEdit* field;
    QPushButton* button;
};

// Every event Qt sends a screen reader about a widget, as the kinds it has.
void sendEveryKindFor(ScreenReaderEvents& events, QWidget* widget)
{
    const auto send = [&events](QAccessibleEvent&& event) { events.take(&event); };
    QAccessible::State focused;
    focused.focused = true;
    send(QAccessibleEvent(widget, QAccessible::Focus));
    send(QAccessibleStateChangeEvent(widget, focused));
    send(QAccessibleEvent(widget, QAccessible::NameChanged));
    send(QAccessibleEvent(widget, QAccessible::ObjectShow));
    send(QAccessibleTextInsertEvent(widget, 0, QStringLiteral("k")));
    send(QAccessibleTextCursorEvent(widget, 1));
}

TEST_F(ScreenReaderEventsTest, AViewThatSpeaksForItselfTellsAScreenReaderNothing)
{
    WindowWithSilentScreen w;
    for (QWidget* silent : {static_cast<QWidget*>(w.screen), static_cast<QWidget*>(w.label), static_cast<QWidget*>(w.field)})
        sendEveryKindFor(events, silent);
    EXPECT_EQ(told.join(u'\n').toStdString(), "");

    // The control beside it is told all of it (but a caret, told only of the field that has the
    // focus once it has taken it).
    sendEveryKindFor(events, w.button);
    EXPECT_EQ(told.join(u'\n').toStdString(), "focus button\nstate button\nname button\nshow button\ninserted button k");
}

TEST_F(ScreenReaderEventsTest, TheStackOfScreensIsNeverToldAsTheFocus)
{
    WindowWithSilentScreen w;
    // While screens change, the focus waits on the stack; the screen on top takes it after.
    send(QAccessibleEvent(w.stack, QAccessible::Focus));
    send(QAccessibleEvent(w.button, QAccessible::Focus));
    EXPECT_EQ(told.join(u'\n').toStdString(), "focus button");
}

struct ActivationCase {
    const char* name;
    const char* focusedObject;
    bool told;
};

class WindowActivationTable : public ScreenReaderEventsTest, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(WindowActivationTable, AWindowComesAndGoesUntoldWhileItsFocusIsInASilentView)
{
    WindowWithSilentScreen w;
    w.window.findChild<QWidget*>(QString::fromLatin1(GetParam().focusedObject))->setFocus();
    ASSERT_EQ(w.window.focusWidget()->objectName(), QString::fromLatin1(GetParam().focusedObject));
    // What Qt sends as the window is activated (a dialog over it closed) and deactivated.
    QAccessible::State active;
    active.active = true;
    send(QAccessibleStateChangeEvent(&w.window, active));
    send(QAccessibleStateChangeEvent(&w.window, active));
    EXPECT_EQ(told.join(u'\n').toStdString(), GetParam().told ? "state window\nstate window" : "");
}

// Notes, as the platform's accessibility filter of the application's events does, the activations a
// window gets as they come from the window system (spontaneous), as "activate window".
class SpontaneousActivations final : public QObject {
public:
    explicit SpontaneousActivations(QStringList& seen)
        : seen_(seen)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && event->spontaneous() && target->isWidgetType())
            seen_ << QStringLiteral("activate ") + target->objectName();
        return false;
    }

private:
    QStringList& seen_;
};

TEST_P(WindowActivationTable, TheWindowSystemsActivationReachesThePlatformsFilterOnlyWhileTheFocusIsReadable)
{
    QStringList seen;
    const ScreenReaderEvents filtered(&record);
    // The platform installs its filter once a screen reader listens, after the program made its
    // own: the filter installed last is asked first, until a window shows.
    const SpontaneousActivations platform(seen);
    WindowWithSilentScreen w;
    QWidget other;
    other.setObjectName(QStringLiteral("other"));
    for (QWidget* window : {&w.window, &other}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, busyMachineLimitMs));
    }
    w.window.findChild<QWidget*>(QString::fromLatin1(GetParam().focusedObject))->setFocus();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, busyMachineLimitMs));
    seen.clear();

    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window, busyMachineLimitMs));
    EXPECT_EQ(w.window.focusWidget()->objectName(), QString::fromLatin1(GetParam().focusedObject));
    EXPECT_EQ(seen.join(u'\n').toStdString(), GetParam().told ? "activate window" : "");
}

INSTANTIATE_TEST_SUITE_P(Focus, WindowActivationTable,
    ::testing::Values(ActivationCase {"OnAFieldOfASilentScreen", "field", false}, ActivationCase {"OnALessonScreen", "screen", false},
        ActivationCase {"OnAReadableButton", "button", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A stack of pages, a frame drawn around a field and a dialog's window are plain containers for a
// screen reader: a layered pane would be named each time the focus enters a page; a frame is taken
// for a window, and the focus of a control inside one that is not the active window is ignored; a
// dialog's window, nameless, would be heard as "frame" before the dialog's title.
TEST(ScreenReaderRoles, StacksOfPagesDrawnFramesAndDialogWindowsAreReadAsPlainContainers)
{
    FakePlatform fake; // a dialog takes its keys from the platform's keyboard
    const ScreenReaderEvents events([](QAccessibleEvent*) {});
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* stack = new QStackedWidget(&window);
    auto* box = new QFrame(&window);
    auto* field = new QLineEdit(box);
    (new QVBoxLayout(box))->addWidget(field);
    layout->addWidget(stack);
    layout->addWidget(box);
    auto* dialog = new DialogFrame(&window);
    ASSERT_TRUE(dialog->isWindow());
    for (QWidget* container : {static_cast<QWidget*>(stack), static_cast<QWidget*>(box), static_cast<QWidget*>(dialog)}) {
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(container);
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->role(), QAccessible::Client) << container->metaObject()->className();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->role(), QAccessible::EditableText) << "what is inside keeps its role";
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Logout"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&menu)->role(), QAccessible::PopupMenu) << "a menu keeps its entries";
}

// The lesson list's bar, as a screen reader meets it: a readable field and button beside labels
// that speak for themselves, in a plain container; and rows that speak for themselves on a stack of
// pages right in the window, with no plain container around them.
struct BarBesideSilentLabels {
    BarBesideSilentLabels()
    {
        auto* layout = new QVBoxLayout(&window);
        bar = new QWidget(&window);
        bar->setObjectName(QStringLiteral("bar"));
        auto* inBar = new QHBoxLayout(bar);
        search = new QLineEdit(bar);
        search->setObjectName(QStringLiteral("search"));
        language = new QLabel(QStringLiteral("Marathi"), bar);
        language->setObjectName(QStringLiteral("language"));
        learner = new QLabel(QStringLiteral("Asha"), bar);
        learner->setObjectName(QStringLiteral("learner"));
        more = new QPushButton(QStringLiteral("More Options"), bar);
        more->setObjectName(QStringLiteral("more"));
        for (QWidget* w : {static_cast<QWidget*>(search), static_cast<QWidget*>(language), static_cast<QWidget*>(learner),
                 static_cast<QWidget*>(more)})
            inBar->addWidget(w);
        keepOutOfAccessibilityTree(language);
        keepOutOfAccessibilityTree(learner);
        auto* pages = new QStackedWidget(&window);
        rows = new QListWidget(pages);
        rows->setObjectName(QStringLiteral("rows"));
        pages->addWidget(rows);
        keepOutOfAccessibilityTree(rows);
        layout->addWidget(bar);
        layout->addWidget(pages);
        auto* dialogBox = new QWidget(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(dialogBox);
        auto* dialogText = new QLabel(QStringLiteral("Font size small"), dialogBox);
        dialogText->setObjectName(QStringLiteral("silentDialogText"));
        (new QVBoxLayout(dialogBox))->addWidget(dialogText);
        keepOutOfAccessibilityTree(dialogText);
    }
    QWidget* named(const char* name)
    {
        QWidget* found = window.findChild<QWidget*>(QLatin1String(name));
        return found ? found : dialog.findChild<QWidget*>(QLatin1String(name));
    }

    QWidget window;
    QWidget dialog;
    QWidget* bar;
    QLineEdit* search;
    QLabel* language;
    QLabel* learner;
    QPushButton* more;
    QListWidget* rows;
};

// A screen reader takes a focus told on the control it presented last for no move, and says
// nothing: the focus going into a view that speaks for itself is told as the silent place around
// it, once, so that coming back is a move. Each row: the focus moves, then what was told.
TEST_F(ScreenReaderEventsTest, TheFocusComingBackFromAViewThatSpeaksForItselfIsAMove)
{
    const struct {
        const char* name;
        QList<const char*> focus;
        const char* told;
    } cases[] = {
        {"Tab to the course language, Shift+Tab back", {"search", "language", "search"}, "focus search\nfocus bar\nfocus search"},
        {"through two silent labels and back", {"more", "learner", "language", "learner", "more"}, "focus more\nfocus bar\nfocus more"},
        {"a move between readable controls", {"search", "more", "search"}, "focus search\nfocus more\nfocus search"},
        {"nothing told before: nothing to leave", {"language", "search"}, "focus search"},
        // No plain container around the rows (a stack of pages is never told as the focus): nothing
        // is told as the focus goes there.
        {"rows with no silent place around them", {"search", "rows", "search"}, "focus search\nfocus search"},
        // A view of another window (a dialog over the bar): its window would be named.
        {"a silent view in another window", {"search", "silentDialogText", "search"}, "focus search\nfocus search"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BarBesideSilentLabels bar;
        ScreenReaderEvents events(&record);
        told.clear();
        for (const char* name : c.focus) {
            QAccessibleEvent focus(bar.named(name), QAccessible::Focus);
            events.take(&focus);
        }
        EXPECT_EQ(told.join(u'\n').toStdString(), c.told);
    }
}

// The line a screen reader (Orca) reads of a text field as the focus reaches it: the line at the
// caret (at the last character when the caret is past it), split into runs of the same text
// attributes, as it splits a line by language, and said run by run.
QString lineAsAScreenReaderReadsIt(QAccessibleTextInterface& text)
{
    const int count = text.characterCount();
    if (count == 0)
        return {};
    const int at = std::min(text.cursorPosition(), count - 1);
    int start = at;
    int end = at + 1;
    const QString line = count == 1 ? text.text(at, end) : text.textAtOffset(at, QAccessible::LineBoundary, &start, &end);
    end = start + int(line.size());
    // The runs, merged while their attributes stay the same.
    int runStart = -1;
    int runEnd = -1;
    QString runAttributes;
    QString read;
    const auto sayRun = [&] {
        if (runStart >= 0 && start < runEnd && runStart < end)
            read += text.text(std::max(start, runStart), std::min(end, runEnd));
    };
    for (int offset = start; offset < end;) {
        int from = 0;
        int to = 0;
        const QString attributes = text.attributes(offset, &from, &to);
        if (runStart >= 0 && attributes == runAttributes) {
            runEnd = to;
        } else {
            sayRun();
            runStart = std::max(from, offset);
            runEnd = to;
            runAttributes = attributes;
        }
        offset = std::max(to, offset + 1);
    }
    sayRun();
    return read;
}

// A text field is read whole as the focus reaches it, whatever its length and wherever its caret
// (Qt's own line field gives each offset a run that ends where it begins: "Asha Pati", "1", and a
// lone "1" not at all).
TEST(ScreenReaderRoles, ATextFieldIsReadWholeAsTheFocusReachesIt)
{
    const ScreenReaderEvents events([](QAccessibleEvent*) {});
    for (const char* value : {"Asha Patil", "asha@example.org", "12", "1"}) {
        for (const bool selectedByTab : {true, false}) {
            SCOPED_TRACE(std::string(value) + (selectedByTab ? ", all selected" : ", the caret at the start"));
            QLineEdit field;
            field.setText(QString::fromLatin1(value));
            if (selectedByTab)
                field.selectAll();
            else
                field.setCursorPosition(0);
            QAccessibleInterface* told = QAccessible::queryAccessibleInterface(&field);
            ASSERT_NE(told, nullptr);
            ASSERT_NE(told->textInterface(), nullptr);
            EXPECT_EQ(lineAsAScreenReaderReadsIt(*told->textInterface()).toStdString(), value);
            EXPECT_EQ(told->text(QAccessible::Value).toStdString(), value);
            int start = -1;
            int end = -1;
            told->textInterface()->selection(0, &start, &end);
            EXPECT_EQ(std::pair(start, end), selectedByTab ? std::pair(0, int(field.text().size())) : std::pair(0, 0));
        }
    }
}

// A field that hides its characters (a PIN) tells none of them, and is told as one that hides them.
TEST(ScreenReaderRoles, AFieldThatHidesItsCharactersTellsNoneOfThem)
{
    const ScreenReaderEvents events([](QAccessibleEvent*) {});
    for (const QLineEdit::EchoMode mode : {QLineEdit::Password, QLineEdit::PasswordEchoOnEdit, QLineEdit::NoEcho}) {
        SCOPED_TRACE(int(mode));
        QLineEdit pin;
        pin.setEchoMode(mode);
        pin.setText(QStringLiteral("Asha2001"));
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(&pin);
        ASSERT_NE(told->textInterface(), nullptr);
        QAccessibleTextInterface& text = *told->textInterface();
        int start = 0;
        int end = 0;
        EXPECT_EQ(text.text(0, text.characterCount()), QString());
        EXPECT_EQ(text.textAtOffset(3, QAccessible::LineBoundary, &start, &end), QString());
        EXPECT_EQ(lineAsAScreenReaderReadsIt(text), QString());
        EXPECT_FALSE(told->text(QAccessible::Value).contains(QStringLiteral("Asha")));
        EXPECT_TRUE(told->state().passwordEdit);
    }
}

// A closed drop-down's list moves its current item with the value a letter chooses; it is hidden.
TEST_F(ScreenReaderEventsTest, AHiddenListsMovesAreNeverTold)
{
    QComboBox box;
    box.addItems({QStringLiteral("Select"), QStringLiteral("Madhya Pradesh (MP)")});
    QAbstractItemView* list = box.view();
    list->setObjectName(QStringLiteral("list"));
    ASSERT_FALSE(list->isVisible());
    QAccessibleEvent focus(list, QAccessible::Focus);
    focus.setChild(1);
    send(std::move(focus));
    QAccessible::State selected;
    selected.selected = true;
    send(QAccessibleStateChangeEvent(list, selected));
    send(QAccessibleEvent(list, QAccessible::SelectionAdd));
    EXPECT_EQ(told.join(u'\n').toStdString(), "");

    // A list on screen is told as it moves.
    QListWidget shown;
    shown.setObjectName(QStringLiteral("shown"));
    shown.addItems({QStringLiteral("a"), QStringLiteral("b")});
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown, busyMachineLimitMs));
    send(QAccessibleEvent(&shown, QAccessible::Focus));
    EXPECT_EQ(told.join(u'\n').toStdString(), "focus shown");
}

// Activates the window and waits until it is active.
bool activate(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, busyMachineLimitMs);
}

// A window comes and goes told only when the learner brings it: at start, and back from another
// program's window. A dialog of the program, and the window under it as the dialog closes, are not
// told: the text that takes the focus says what the dialog is, and the focus given back is told.
TEST(DialogActivations, OnlyTheLearnersOwnActivationsOfAWindowAreTold)
{
    FakePlatform fake; // a dialog takes its keys from the platform's keyboard
    QStringList seen;
    told.clear();
    ScreenReaderEvents filtered(&record);
    const SpontaneousActivations platform(seen);
    QWidget window;
    window.setObjectName(QStringLiteral("window"));
    auto* button = new QPushButton(QStringLiteral("More Options"), &window);
    (new QVBoxLayout(&window))->addWidget(button);
    QWidget other;
    other.setObjectName(QStringLiteral("other"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, busyMachineLimitMs));
    ASSERT_TRUE(activate(window));
    button->setFocus();

    DialogFrame dialog(&window);
    dialog.setObjectName(QStringLiteral("dialog"));
    auto* text = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(text);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, busyMachineLimitMs));
    ASSERT_TRUE(activate(dialog));
    dialog.hide();
    ASSERT_TRUE(activate(window)); // the window under the dialog asks for the keyboard back

    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, busyMachineLimitMs));
    ASSERT_TRUE(activate(other));
    ASSERT_TRUE(activate(window)); // the learner comes back from elsewhere
    EXPECT_EQ(seen.join(u'\n').toStdString(), "activate window\nactivate other\nactivate window");

    // What Qt tells a screen reader of a window's active state goes the same way.
    told.clear();
    QAccessible::State active;
    active.active = true;
    const auto sendActive = [&filtered, active](QWidget& w) {
        QAccessibleStateChangeEvent event(&w, active);
        filtered.take(&event);
    };
    sendActive(dialog);
    sendActive(window);
    EXPECT_EQ(told.join(u'\n').toStdString(), "state window") << "a dialog's state is untold";
}

// A dialog without a parent (the system's file picker) closes over the window that had the keyboard
// as it opened: that window's coming back is not told either, only the focus it gives back.
TEST(DialogActivations, TheWindowUnderAParentlessDialogComesBackUntold)
{
    QStringList seen;
    told.clear();
    const ScreenReaderEvents filtered(&record);
    const SpontaneousActivations platform(seen);
    const auto shownActive = [](QWidget& w, const char* name) {
        w.setObjectName(QString::fromLatin1(name));
        w.show();
        return QTest::qWaitForWindowExposed(&w, busyMachineLimitMs) && activate(w);
    };
    QWidget window;
    ASSERT_TRUE(shownActive(window, "window"));
    seen.clear();

    QDialog picker;
    ASSERT_TRUE(shownActive(picker, "picker"));
    picker.hide();
    ASSERT_TRUE(activate(window));
    EXPECT_EQ(seen.join(u'\n').toStdString(), "activate picker") << "the window it closed over comes back untold";
}

} // namespace
