// Which widgets take an input method: the lesson, test and game screens read the keys as pressed
// (an InScript engine of IBus must not get them), the account forms keep it for names typed in
// Devanagari. The platform asks the focused widget with an ImEnabled query before each key.

#include "core/util/route_names.h"
#include "home/presentation/logic/other_controller/account_use_cases.h"
#include "home/presentation/logic/components/answer_field_model.h"
#include "home/presentation/view/base_screens/contact_dolmet_screen.h"
#include "home/presentation/view/base_screens/sign_up_screen.h"
#include "home/presentation/view/common/input_method_refusal.h"
#include "home/presentation/view/components/answer_field.h"
#include "home/presentation/view/route_generator.h"
#include "support/seeded_course.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What the platform finds out before it hands a key to an input method.
bool acceptsInputMethod(QWidget& widget)
{
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(&widget, &query);
    return query.value(Qt::ImEnabled).toBool();
}

QString describe(const QWidget& widget)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget.metaObject()->className()), widget.objectName());
}

class InputMethodRefusalTest : public SeededCourseTest {
protected:
    std::unique_ptr<QWidget> open(const Route& route) { return RouteGenerator(local.services()).generateRoute(route); }

    // Every screen on which the keys are read as pressed: the lessons, tests, games and what
    // stands around them.
    QList<Route> keyScreens() const
    {
        QList<Route> routes;
        for (const QString& name : RouteNames::lessonRouteNames())
            routes << Route(name);
        for (const GameType type : {GameType::character_input, GameType::character_falling, GameType::word_input,
                 GameType::word_puzzle}) {
            routes << Routes::game(type, QStringLiteral("g1"), QStringLiteral("Game g1"), QStringLiteral("3"));
            routes << Routes::gameSummary(type, QStringLiteral("g1"), QStringLiteral("Game g1"), QStringLiteral("3"), 1, 2);
        }
        routes << Routes::welcomeToSubLesson(true) << Routes::testSummary(80, 12)
               << Routes::gameAndTestTypeLessonList(LessonListCategory::games)
               << Routes::gameAndTestTypeLessonList(LessonListCategory::test);
        return routes;
    }
};

TEST_F(InputMethodRefusalTest, EveryFocusableWidgetOfTheLessonTestAndGameScreensRefusesInputMethods)
{
    int answerFields = 0;
    for (const Route& route : keyScreens()) {
        SCOPED_TRACE(route.name.toStdString());
        const std::unique_ptr<QWidget> screen = open(route);
        ASSERT_TRUE(screen);
        screen->ensurePolished();
        QList<QWidget*> widgets = screen->findChildren<QWidget*>();
        widgets.prepend(screen.get());
        for (QWidget* widget : widgets) {
            if (widget->focusPolicy() == Qt::NoFocus)
                continue;
            answerFields += qobject_cast<AnswerField*>(widget) ? 1 : 0;
            EXPECT_FALSE(widget->testAttribute(Qt::WA_InputMethodEnabled)) << describe(*widget).toStdString();
            EXPECT_FALSE(acceptsInputMethod(*widget)) << describe(*widget).toStdString();
        }
    }
    // The word and sentence practices, their variants, the typing and editing tests, the games.
    EXPECT_GE(answerFields, 20);
}

TEST_F(InputMethodRefusalTest, AFieldAddedToAKeyScreenLaterRefusesToo)
{
    for (const Route& route : keyScreens()) {
        SCOPED_TRACE(route.name.toStdString());
        const std::unique_ptr<QWidget> screen = open(route);
        ASSERT_TRUE(screen);
        screen->ensurePolished();
        // Deep inside, as a redrawn body or a game's step view adds its widgets.
        QList<QWidget*> inside = screen->findChildren<QWidget*>();
        QWidget* parent = inside.isEmpty() ? screen.get() : inside.last();
        auto* field = new QLineEdit(parent);
        EXPECT_TRUE(field->testAttribute(Qt::WA_InputMethodEnabled)) << "a text field takes input methods when made";
        field->ensurePolished();
        EXPECT_FALSE(field->testAttribute(Qt::WA_InputMethodEnabled));
        EXPECT_FALSE(acceptsInputMethod(*field));
        // Turned on again afterwards (a field made writable again does that): still refused.
        field->setAttribute(Qt::WA_InputMethodEnabled, true);
        EXPECT_FALSE(acceptsInputMethod(*field));
        // One polished while it is made (its style set then) is past its polish: its focus turns
        // input methods off.
        auto* styled = new QLineEdit(parent);
        styled->setStyleSheet(QStringLiteral("QLineEdit { color: black; }"));
        styled->ensurePolished();
        styled->setAttribute(Qt::WA_InputMethodEnabled, true);
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(styled, &focusIn);
        EXPECT_FALSE(styled->testAttribute(Qt::WA_InputMethodEnabled));
    }
}

TEST_F(InputMethodRefusalTest, TheAccountFormsAndTheContactFormKeepTheInputMethodTheLessonSearchRefusesIt)
{
    struct Case {
        const char* form;
        std::function<std::unique_ptr<QWidget>()> make;
        QString field;
        bool accepts;
    };
    const AccountUseCases account = AccountUseCases::of(local.useCases());
    const Case cases[] = {
        {"login", [&] { return open(Route(RouteNames::login)); }, QStringLiteral("userName"), true},
        {"sign-up", [&] { return std::make_unique<SignUpScreen1>(account); }, QStringLiteral("name"), true},
        {"contact form", [&] { return std::make_unique<ContactDolmetScreen>(local.useCases()); },
            QStringLiteral("description"), true},
        // Lesson numbers: the digits of the keys pressed.
        {"lesson list", [&] { return open(Route(RouteNames::lessonList)); }, QStringLiteral("search"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const std::unique_ptr<QWidget> form = c.make();
        ASSERT_TRUE(form);
        form->ensurePolished();
        auto* field = form->findChild<QWidget*>(c.field);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(qobject_cast<QLineEdit*>(field) || qobject_cast<QPlainTextEdit*>(field)) << describe(*field).toStdString();
        EXPECT_EQ(field->testAttribute(Qt::WA_InputMethodEnabled), c.accepts);
        EXPECT_EQ(acceptsInputMethod(*field), c.accepts);
    }
}

TEST(AnswerField, RefusesInputMethodsOnAnyScreenAndTakesNoTextFromOne)
{
    AnswerFieldModel model;
    AnswerField field(model);
    field.ensurePolished();
    EXPECT_FALSE(field.testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(acceptsInputMethod(field));
    field.setAttribute(Qt::WA_InputMethodEnabled, true);
    EXPECT_FALSE(acceptsInputMethod(field));

    // Text an input method commits anyway (a platform that ignores the refusal) is no key.
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QStringLiteral("\u0915"));
    QCoreApplication::sendEvent(&field, &commit);
    EXPECT_EQ(field.toPlainText(), QString());
    EXPECT_EQ(model.text(), QString());
}

} // namespace
