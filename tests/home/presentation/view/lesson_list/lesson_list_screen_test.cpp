#include "home/presentation/view/lesson_list/lesson_list_screen.h"

#include "core/util/route_generator.h"
#include "support/seeded_course.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

namespace {

class LessonListScreenTest : public SeededCourseTest {
protected:
    LessonListScreenTest() { local.platform.navigator.replaceAll(RouteNames::lessonList); }
};

TEST_F(LessonListScreenTest, TheLessonListRouteBuildsTheLessonList)
{
    const auto page = RouteGenerator::generateRoute(RouteNames::lessonList);
    EXPECT_TRUE(qobject_cast<LessonListScreen*>(page.get()));
}

TEST_F(LessonListScreenTest, IsOperableByKeyboardAlone)
{
    LessonListScreen screen(LessonListUseCases::standard());
    screen.resize(800, 600);
    screen.show();
    QApplication::setActiveWindow(&screen);
    QListWidget& rows = screen.rows();
    ASSERT_EQ(rows.count(), 5);
    EXPECT_TRUE(rows.hasFocus()) << "the first row takes the focus when the list appears";
    EXPECT_EQ(rows.item(0)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("1. Keys"));
    EXPECT_EQ(screen.moreOptionsButton().accessibleName(), QStringLiteral("More Options"));

    QTest::keyClick(&rows, Qt::Key_Down);
    EXPECT_EQ(rows.currentRow(), 1);

    // Tab reaches the search field, which takes digits only, three at most.
    QTest::keyClick(&rows, Qt::Key_Tab);
    EXPECT_TRUE(screen.searchField().hasFocus());
    QTest::keyClicks(&screen.searchField(), QStringLiteral("a5"));
    EXPECT_EQ(screen.searchField().text(), QStringLiteral("5"));
    EXPECT_EQ(rows.count(), 1);
    QTest::keyClicks(&screen.searchField(), QStringLiteral("123"));
    EXPECT_EQ(screen.searchField().text().size(), 3);

    // Enter on the filtered row opens lesson 5.
    screen.searchField().clear();
    QTest::keyClicks(&screen.searchField(), QStringLiteral("5"));
    QTest::keyClick(&screen.searchField(), Qt::Key_Down);
    EXPECT_TRUE(rows.hasFocus());
    local.platform.transcript.clear();
    QTest::keyClick(&rows, Qt::Key_Return);
    EXPECT_EQ(local.platform.transcript.lines().filter(QStringLiteral("push")),
        QStringList {QStringLiteral("push ") + LessonListController::welcomeRouteName});

    screen.grab().save(QStringLiteral("/tmp/lesson_list_screen.png"));
}

} // namespace
