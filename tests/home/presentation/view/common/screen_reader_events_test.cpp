#include "home/presentation/view/common/screen_reader_events.h"
#include "support/busy_machine.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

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

TEST_F(ScreenReaderEventsTest, AFieldsCaretIsToldAfterItsFocusNeverBefore)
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
    send(QAccessibleTextCursorEvent(second, 1)); // typing moves it on
    send(QAccessibleTextSelectionEvent(second, 0, 1));
    send(QAccessibleTextCursorEvent(first, 0)); // a field without the focus, whose text is set
    EXPECT_EQ(told.join(u'\n').toStdString(), "focus second\ncaret second\nselection second");

    // Back to the first field: its caret before its focus is dropped again.
    told.clear();
    focusMovesTo(first);
    EXPECT_EQ(told.join(u'\n').toStdString(), "focus first");
}

} // namespace
