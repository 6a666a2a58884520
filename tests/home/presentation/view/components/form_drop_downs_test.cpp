/*
 * Tests of the drop-downs used on the sign-up, profile and reason forms, and of the note about
 * starred fields. They check which value a field starts with on each screen, how typed digits
 * choose a day or month, what a screen reader is told, and who speaks a choice. Choices are made
 * through choose() or by key events sent to the inner combo box, and are seen in the shown value,
 * the callbacks and the fake transcript. Focus tests need a shown and active window, which they
 * set up themselves.
 */
#include "home/presentation/view/components/date_of_birth_dropdown.h"
#include "home/presentation/view/components/fields_marked_with_star_text_widget.h"
#include "home/presentation/view/components/gender_dropdown.h"
#include "home/presentation/view/components/reason_dropdown.h"
#include "home/presentation/view/components/state_dropdown.h"
#include "core/util/constant.h"
#include "home/presentation/view/common/accessibility.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

namespace {

TEST(FormDropDowns, SignUpShowsThePlaceholdersAndTheProfileItsStoredValues)
{
    FakePlatform fake;
    QStringList chosen;
    // The returned callback copies what, because that parameter is gone once record returns;
    // chosen lives to the end of the test and can be held by reference.
    const auto record = [&](const char* what) {
        return [&chosen, what](const QString& v) { chosen << QLatin1String(what) + u'=' + v; };
    };

    // The same stored value goes to both screens: sign-up ignores it and starts at the
    // placeholder, while the profile below shows it.
    StateDropDown signUpState(Screen::signUp, QStringLiteral("Goa (GA)"), record("state"));
    EXPECT_EQ(signUpState.value(), QStringLiteral("Select"));
    EXPECT_EQ(signUpState.findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("*State"));
    // value(1) gives an empty string when the list is too short, so the check fails instead of
    // aborting the run.
    EXPECT_EQ(signUpState.options().value(1), QStringLiteral("Andhra Pradesh (AP)"));

    StateDropDown profileState(Screen::editProfile, QStringLiteral("Goa (GA)"), record("state"));
    EXPECT_EQ(profileState.value(), QStringLiteral("Goa (GA)"));
    profileState.choose(QStringLiteral("Kerala (KL)"));

    GenderDropDown gender(Screen::editProfile, QStringLiteral("Female"), record("gender"));
    EXPECT_EQ(gender.value(), QStringLiteral("Female"));
    EXPECT_EQ(gender.options(), (QStringList {QStringLiteral("Select"), QStringLiteral("Male"), QStringLiteral("Female"),
                                    QStringLiteral("Other")}));

    // A stored value outside the list is shown, not lost.
    GenderDropDown unknown(Screen::editProfile, QStringLiteral("Prefer not to say"), record("gender"));
    EXPECT_EQ(unknown.value(), QStringLiteral("Prefer not to say"));

    ReasonDropdown reason(record("reason"));
    EXPECT_EQ(reason.value(), QStringLiteral("Select"));
    EXPECT_EQ(reason.findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("*Reason with star"));
    reason.choose(QStringLiteral("Lesson related issue"));

    // The callbacks come in the order date, month, year, like the stored values.
    DateOfBirthDropDown signUpBirth(Screen::signUp, {QStringLiteral("05"), QStringLiteral("Jan"), QStringLiteral("2001")},
        {record("date"), record("month"), record("year")});
    EXPECT_EQ(signUpBirth.date().value(), QStringLiteral("Date"));
    EXPECT_EQ(signUpBirth.month().value(), QStringLiteral("Month"));
    EXPECT_EQ(signUpBirth.year().value(), QStringLiteral("Year"));
    // The field is never shown here, so isVisible() would be false for every label and prove
    // nothing. isVisibleTo() asks whether the label would appear along with its field.
    for (const TextDropDown* part : {&signUpBirth.date(), &signUpBirth.month(), &signUpBirth.year()})
        EXPECT_FALSE(part->label().isVisibleTo(&signUpBirth)) << "no labels shown";
    signUpBirth.month().choose(QStringLiteral("Mar"));

    DateOfBirthDropDown profileBirth(Screen::editProfile, {QStringLiteral("05"), QStringLiteral("Jan"), QStringLiteral("2001")},
        {record("date"), record("month"), record("year")});
    EXPECT_EQ(profileBirth.date().value(), QStringLiteral("05"));
    EXPECT_EQ(profileBirth.year().value(), QStringLiteral("2001"));

    // Exactly the three choose() calls, in their order. Filling a field with a stored value such
    // as "Goa (GA)" or "05" must not report a choice.
    EXPECT_EQ(chosen, (QStringList {QStringLiteral("state=Kerala (KL)"), QStringLiteral("reason=Lesson related issue"),
                          QStringLiteral("month=Mar")}));
}

TEST(FormDropDowns, TheStarNoteTakesTheFocusOnlyWhenAsked)
{
    for (const bool autofocus : {true, false}) {
        QWidget form;
        // The form owns both children and deletes them at the end of each round.
        auto* note = new FieldsMarkedWithStarTextWidget(autofocus, &form);
        auto* other = new QComboBox(&form);
        // Gives the focus to the rival first, so the note has to take it over when autofocus is
        // set and must leave it alone otherwise.
        other->setFocus();
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
        EXPECT_EQ(note->hasFocus(), autofocus);
        EXPECT_EQ(note->accessibleName(), QStringLiteral("Fields marked with * are compulsory."));
        form.hide();
    }
}

} // namespace

// A learner types the day or the month as a number, with or without its leading zero.
TEST(FormDropDowns, TypingADayOrMonthNumberChoosesIt)
{
    FakePlatform fake;
    // One millisecond past the time within which Qt counts keys as one typed string, so the next
    // digit starts a new number.
    const int pause = QApplication::keyboardInputInterval() + 1;
    // gapsMs needs one entry fewer than typed has digits. With 10 ms between them, 1 and 5 make
    // "15"; after the pause the 5 stands alone and gives "05". In the month box 1 and 3 make no
    // month, so the 3 alone gives "Mar".
    const struct {
        const char* box;
        const char* typed;
        std::vector<int> gapsMs; // before each key after the first
        const char* chosen;
    } cases[] = {
        {"date", "5", {}, "05"},
        {"date", "05", {10}, "05"},
        {"date", "15", {10}, "15"},
        {"date", "15", {pause}, "05"},
        {"date", "31", {10}, "31"},
        {"date", "35", {10}, "05"}, // no 35th: the 5 starts again
        {"month", "6", {}, "Jun"},
        {"month", "06", {10}, "Jun"},
        {"month", "12", {10}, "Dec"},
        {"month", "13", {10}, "Mar"},
        {"month", "9", {}, "Sep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        QStringList chosen;
        // All three callbacks fill one list, as a case types into a single box.
        DateOfBirthDropDown::OnChosen onChosen {[&](const QString& v) { chosen << v; }, [&](const QString& v) { chosen << v; },
            [&](const QString& v) { chosen << v; }};
        DateOfBirthDropDown field(Screen::signUp, {}, std::move(onChosen));
        // Any name other than "date" in the table means the month box.
        QComboBox& box = (QLatin1String(c.box) == QLatin1String("date") ? field.date() : field.month()).comboBox();
        // The time is set by hand in the key events, so a case with a pause does not have to wait
        // for it.
        ulong at = 1000;
        const QString typed = QString::fromLatin1(c.typed);
        for (qsizetype i = 0; i < typed.size(); ++i) {
            if (i > 0)
                at += ulong(c.gapsMs.at(std::size_t(i - 1)));
            // Qt numbers its digit keys in sequence, so "5" becomes Key_0 + 5, which is Key_5. The
            // event carries the digit as text too, as a real key press does.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + typed.at(i).digitValue(), Qt::NoModifier, typed.mid(i, 1));
            press.setTimestamp(at);
            QCoreApplication::sendEvent(&box, &press);
        }
        EXPECT_EQ(box.currentText(), QLatin1String(c.chosen));
        // last() must not be called on an empty list, so a missing callback ends the test here.
        ASSERT_FALSE(chosen.isEmpty());
        // Only the last report counts: the first digit may already have chosen something, as the 1
        // of "15" can choose "01" on the way.
        EXPECT_EQ(chosen.last(), QLatin1String(c.chosen)) << "the form hears of the choice";
    }
}

// What a screen reader says as the focus reaches a drop-down: its name (the label whose buddy it
// is: Qt names a drop-down by its value), then its value (the description, as Qt 6.4 tells none).
TEST(FormDropDowns, ADropDownIsHeardByItsNameThenItsValue)
{
    FakePlatform fake;
    // Gives "name|value". Several labels would be joined with a plus sign, so a second label on a
    // drop-down fails the comparison too.
    const auto heard = [](const TextDropDown& dropDown) {
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(&dropDown.comboBox());
        QStringList names;
        for (const auto& [label, relation] : told->relations(QAccessible::Label))
            names << label->text(QAccessible::Name);
        return names.join(u'+') + u'|' + told->text(QAccessible::Description);
    };
    // There is no 31 Feb: each part shows its own stored value without regard to the others. The
    // callbacks are left empty, so the choice made further down also has to work with nobody
    // listening.
    DateOfBirthDropDown birth(Screen::editProfile, {QStringLiteral("31"), QStringLiteral("Feb"), QStringLiteral("2001")}, {});
    const StateDropDown state(Screen::editProfile, QStringLiteral("Goa (GA)"), nullptr);
    const GenderDropDown gender(Screen::signUp, QString(), nullptr);
    const ReasonDropdown reason(nullptr);
    // Holds pointers to the fields above, which must outlive the table.
    const struct {
        const TextDropDown* dropDown;
        const char* heard;
    } cases[] = {
        {&birth.date(), "Date|31"},
        {&birth.month(), "Month|Feb"},
        {&birth.year(), "Year|2001"},
        {&state, "*State|Goa (GA)"},
        {&gender, "*Gender|Select"},
        {&reason, "*Reason with star|Select"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(heard(*c.dropDown), QLatin1String(c.heard));
    // The description has to be renewed with each choice; one set only at construction would still
    // say "Feb" here.
    birth.month().choose(QStringLiteral("Mar"));
    EXPECT_EQ(heard(birth.month()), QStringLiteral("Month|Mar")) << "the value follows the choice";
}

namespace {

// A drop-down on a read form, shown, as the learner meets it.
struct DropDownOnAForm {
    explicit DropDownOnAForm(std::unique_ptr<TextDropDown> made)
        : dropDown(made.release())
    {
        voiceAs(form, ScreenPart::accountForms);
        dropDown->setParent(&form);
        form.resize(400, 200);
        form.show();
        // The drop-down gets the real focus only in an active window, and the test checks at its
        // end that the focus is still there.
        QApplication::setActiveWindow(&form);
        dropDown->setFocus();
    }
    QComboBox& box() const { return dropDown->comboBox(); }

    QWidget form;
    TextDropDown* dropDown;
};

} // namespace

// Every choice is heard once, with a screen reader and without. A closed drop-down of Qt 6.4 tells a
// screen reader none of its changes that the screen reader reads: the program says them itself. The
// open list's items are a screen reader's to read: the program says the choice only without one.
TEST(FormDropDowns, EveryChoiceIsHeardOnceWithAScreenReaderAndWithout)
{
    // Keeps only the pointer to the text, which is enough because the callers pass string
    // literals.
    const auto typed = [](const char* text) {
        return [text](DropDownOnAForm& on) { QTest::keyClicks(&on.box(), QString::fromLatin1(text)); };
    };
    const auto down = [](DropDownOnAForm& on) { QTest::keyClick(&on.box(), Qt::Key_Down); };
    const auto fromTheList = [](DropDownOnAForm& on) {
        on.box().showPopup();
        // A failed ASSERT in a lambda leaves just the lambda; the checks in the loop below still
        // run for that case.
        ASSERT_TRUE(on.box().view()->isVisible());
        // The open list takes the keys, so they go to the view and not to the box. Down moves from
        // the placeholder to the first reason, and Return chooses it.
        QTest::keyClick(on.box().view(), Qt::Key_Down);
        QTest::keyClick(on.box().view(), Qt::Key_Return);
        ASSERT_FALSE(on.box().view()->isVisible());
    };
    // With a screen reader on X11 the list's Enter comes twice: through the shortcut path, which
    // chooses and closes the list, then as the key itself, which reaches the closed list again.
    const auto fromTheListEnterTwice = [](DropDownOnAForm& on) {
        on.box().showPopup();
        ASSERT_TRUE(on.box().view()->isVisible());
        QTest::keyClick(on.box().view(), Qt::Key_Down);
        for (int i = 0; i < 2; ++i) {
            QKeyEvent enter(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(on.box().view(), &enter);
            // Lets the effects of the first Enter finish, so that the second one meets a list that
            // is already closed.
            QCoreApplication::processEvents();
        }
        ASSERT_FALSE(on.box().view()->isVisible());
    };
    // Returns a maker, not a drop-down, and copies the options into it because it is called long
    // after this call has ended.
    const auto numbered = [](QStringList options, const char* placeholder) {
        return [options, placeholder] {
            auto dropDown = std::make_unique<TextDropDown>(QString(), options, QString::fromLatin1(placeholder), nullptr);
            // Needed for "5" to choose "05": Qt's own search compares from the start of an entry,
            // and no day begins with 5.
            dropDown->choosesByTypedNumber();
            return dropDown;
        };
    };
    const auto date = numbered(Constants().dateList, "Date");
    const auto month = numbered(Constants().monthList, "Month");
    const auto state = [] { return std::make_unique<StateDropDown>(Screen::signUp, QString(), nullptr); };
    const auto reason = [] { return std::make_unique<ReasonDropdown>(nullptr); };
    // make runs once for each round, so a choice made without a screen reader cannot carry over
    // into the round with one.
    const struct {
        const char* name;
        std::function<std::unique_ptr<TextDropDown>()> make;
        std::function<void(DropDownOnAForm&)> choose;
        const char* chosen;
        bool screenReaderReadsIt; // the choice was made in the open list
    } cases[] = {
        {"a day typed", date, typed("5"), "05", false},
        {"a month typed", month, typed("6"), "Jun", false},
        {"a state by its first letter", state, typed("M"), "Madhya Pradesh (MP)", false},
        {"a reason with Down", reason, down, "App  related issue", false},
        {"a reason from the open list", reason, fromTheList, "App  related issue", true},
        {"a reason from the open list, its Enter twice", reason, fromTheListEnterTwice, "App  related issue", true},
    };
    for (const auto& c : cases) {
        for (const bool screenReaderRuns : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (screenReaderRuns ? ", with a screen reader" : ", without one"));
            FakePlatform fake;
            // Set before the drop-down is made, so the whole round runs under the same setting.
            fake.screenReader.running = screenReaderRuns;
            DropDownOnAForm on(c.make());
            // Drops what was said as the form appeared and the drop-down got the focus; only the
            // choice is counted.
            fake.transcript.clear();
            c.choose(on);
            QCoreApplication::processEvents(); // the list has closed for good
            EXPECT_EQ(on.box().currentText(), QLatin1String(c.chosen));
            EXPECT_EQ(on.dropDown->value(), QLatin1String(c.chosen));
            // The program is silent in one combination only: a choice in the open list while a
            // screen reader runs. A typed "5" is spoken in both rounds, and a reason from the list
            // only in the round without a screen reader.
            const bool programSays = !(screenReaderRuns && c.screenReaderReadsIt);
            // Comparing the whole list catches a choice said twice as well as one not said, which
            // matters most for the doubled Enter.
            EXPECT_EQ(fake.transcript.lines().filter(QStringLiteral("say ")),
                programSays ? QStringList {QStringLiteral("say en-US 0.5 \"%1\"").arg(QLatin1String(c.chosen))} : QStringList {});
            // As the focus comes back to it, a screen reader says its value after its label.
            EXPECT_EQ(QAccessible::queryAccessibleInterface(&on.box())->text(QAccessible::Description), QLatin1String(c.chosen));
            EXPECT_EQ(QApplication::focusWidget(), &on.box()) << "the focus stays on the drop-down";
        }
    }
}
