#include "support/read_screen_walk.h"

#include "home/data/datasource/local_sf_storage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Request = LoopbackServer::Request;
using Answer = LoopbackServer::Answer;

const QString baseScreen = QStringLiteral("WalkBase");
const QString createdAt = QStringLiteral("2026-03-05T10:00:00Z");

QJsonObject dataOf(const QString& key, const QJsonValue& value, std::optional<int> totalCount = std::nullopt)
{
    QJsonObject data {{key, value}};
    if (totalCount)
        data.insert(QStringLiteral("total_count"), *totalCount);
    return QJsonObject {{QStringLiteral("data"), data}};
}

QJsonObject request(int id, const QString& status)
{
    return QJsonObject {{QStringLiteral("id"), id}, {QStringLiteral("unique_id"), QStringLiteral("R%1").arg(id)},
        {QStringLiteral("title"), QStringLiteral("App  related issue")}, {QStringLiteral("status"), status},
        {QStringLiteral("description"), QStringLiteral("The voice is too fast")},
        {QStringLiteral("created_at"), createdAt}};
}

QJsonObject record(int lessonId, int number, const QString& status)
{
    return QJsonObject {{QStringLiteral("lesson_id"), lessonId}, {QStringLiteral("lesson_number"), number},
        {QStringLiteral("lesson_name"), QStringLiteral("Home row")}, {QStringLiteral("status"), status},
        {QStringLiteral("attempt_count"), 2}, {QStringLiteral("last_update_at_server"), createdAt}};
}

// The answer the server gives when it answers at once.
Answer answerTo(const Request& r)
{
    const QString& path = r.path;
    if (path == QLatin1String("/api/v2/notifications")) {
        QJsonArray items;
        for (int i = 1; i <= 3; ++i)
            items.append(QJsonObject {{QStringLiteral("id"), i}, {QStringLiteral("title"), QStringLiteral("Lesson %1 done").arg(i)},
                {QStringLiteral("description"), QStringLiteral("You have completed lesson %1.").arg(i)},
                {QStringLiteral("resource_id"), 0}, {QStringLiteral("created_at"), createdAt}});
        return Answer::json(dataOf(QStringLiteral("notifications"), items, 3));
    }
    if (path == QLatin1String("/api/v2/complaints") && r.method == QLatin1String("GET"))
        return Answer::json(
            dataOf(QStringLiteral("complaints"), QJsonArray {request(1, QStringLiteral("pending")), request(2, QStringLiteral("resolved"))}, 2));
    if (path.startsWith(QLatin1String("/api/v2/complaints/")) && r.method == QLatin1String("GET"))
        return Answer::json(dataOf(QStringLiteral("complaint"), request(path.section(u'/', 4, 4).toInt(), QStringLiteral("pending"))));
    if (path == QLatin1String("/api/v2/user_progress_trackings") && r.method == QLatin1String("GET"))
        return Answer::json(dataOf(QStringLiteral("user_progress_trackings"),
            QJsonArray {record(31, 1, QStringLiteral("completed")), record(32, 2, QStringLiteral("in_progress"))}, 2));
    if (path.startsWith(QLatin1String("/api/v2/user_progress_trackings/")))
        return Answer::json(dataOf(QStringLiteral("user_progress_trackings"),
            QJsonArray {record(31, 1, QStringLiteral("in_progress")), record(31, 1, QStringLiteral("completed"))}, 2));
    if (path == QLatin1String("/api/v2/user/unique_username"))
        return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonArray {}}});
    if (r.method == QLatin1String("GET"))
        return Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("Not found")}}, 404);
    // What the learner sends (a login, a sign-up, a PIN, a profile, a request, a mark read) the
    // server refuses with its message: the forms say it in their alerts.
    if (path.endsWith(QLatin1String("/mark_read")) || path.endsWith(QLatin1String("/cancel"))
        || path == QLatin1String("/api/v2/sessions/destroy"))
        return Answer::json(QJsonObject {{QStringLiteral("data"), QJsonObject {}}});
    return Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("The server refused it")}}, 422);
}

// A screen under the entries: where Escape from an entry's screen, or a dialog's end, leads.
std::unique_ptr<QWidget> makeBaseScreen()
{
    auto screen = std::make_unique<QWidget>();
    screen->setObjectName(baseScreen);
    auto* button = new QPushButton(QStringLiteral("Walk base"), screen.get());
    button->setObjectName(QStringLiteral("walkBase"));
    (new QVBoxLayout(screen.get()))->addWidget(button);
    screen->setFocusProxy(button);
    return screen;
}

const char* signedInLearner = R"json({"data":{"token":"walk-token","user":{"id":7,"name":"Asha","mobile":"9800000001",
    "email":"asha@example.org","gender":"Female","state":"Goa (GA)","dob":"1990-03-05T00:00:00.000Z",
    "user_type":"Individual","latitude":18.5,"longitude":"73.8","topics":[]}}})json";

QString describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("-");
    return QString::fromLatin1(widget->metaObject()->className()) + u'/' + widget->objectName();
}

} // namespace

QString nameOf(ServerWait wait)
{
    switch (wait) {
    case ServerWait::answers: return QStringLiteral("answers");
    case ServerWait::slow: return QStringLiteral("slow");
    case ServerWait::fails: return QStringLiteral("fails");
    case ServerWait::sessionEnds: return QStringLiteral("sessionEnds");
    }
    return {};
}

const QList<WalkKey>& navigationKeys()
{
    static const QList<WalkKey> keys {
        {QStringLiteral("Tab"), Qt::Key_Tab},
        {QStringLiteral("Shift+Tab"), Qt::Key_Backtab, Qt::ShiftModifier},
        {QStringLiteral("Up"), Qt::Key_Up},
        {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("Home"), Qt::Key_Home},
        {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("PageUp"), Qt::Key_PageUp},
        {QStringLiteral("PageDown"), Qt::Key_PageDown},
        {QStringLiteral("Escape"), Qt::Key_Escape},
        {QStringLiteral("Enter"), Qt::Key_Return},
    };
    return keys;
}

const QList<WalkKey>& neighbourKeys()
{
    static const QList<WalkKey> keys {
        {QStringLiteral("Left"), Qt::Key_Left},
        {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("Space"), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")},
    };
    return keys;
}

WalkKey typed(QChar c)
{
    const QChar upper = c.toUpper();
    const auto key = Qt::Key(upper.unicode());
    return {QString(c), key, Qt::NoModifier, QString(c)};
}

std::optional<WalkKey> walkKeyNamed(const QString& name)
{
    for (const QList<WalkKey>* keys : {&navigationKeys(), &neighbourKeys()})
        for (const WalkKey& key : *keys)
            if (key.name == name)
                return key;
    if (name.size() == 1 && name.front().isLetterOrNumber())
        return typed(name.front());
    return std::nullopt;
}

QString WalkCase::replay() const
{
    QStringList quoted;
    for (const QString& step : steps)
        quoted << u'"' + step + u'"';
    return QStringLiteral("{\"%1\", ServerWait::%2, {%3}}").arg(entry, nameOf(wait), quoted.join(QStringLiteral(", ")));
}

WalkWorld::WalkWorld(ServerWait wait)
    : keyFilter_(*harness_.fake.platform.keyboard)
    , wait_(wait)
{
    harness_.fake.screenReader.running = true;
    LocalSfStorage(harness_.fake.preferences, harness_.fake.secrets)
        .createUserSession(QJsonDocument::fromJson(QByteArray(signedInLearner)).object());
    LocalSfStorage(harness_.fake.preferences, harness_.fake.secrets).changeCourseLanguage(QStringLiteral("MR"));
    harness_.server.setFallback([this](const Request& r) {
        switch (wait_) {
        case ServerWait::answers: return answerTo(r);
        case ServerWait::slow: ++held_; return Answer::held(answerTo(r));
        case ServerWait::fails: return Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("Server error")}}, 500);
        case ServerWait::sessionEnds:
            return Answer::json(QJsonObject {{QStringLiteral("message"), QStringLiteral("The session has ended")}}, 410);
        }
        return answerTo(r);
    });
    screens_ = std::make_unique<RealScreens>(harness_.fake.platform, services_);
    session_.watch(services_.http());
    qApp->installEventFilter(&keyFilter_);
    qApp->installEventFilter(&enterPressesButtons_);
    hearing_ = std::make_unique<ScreenReaderHearing>();
    screens_->window.activateWindow();
    (void)QTest::qWaitForWindowActive(&screens_->window, busyMachineLimitMs);
    navigator().pushScreen(baseScreen, &makeBaseScreen, nullptr, {});
    settle();
    takeHeard();
}

WalkWorld::~WalkWorld()
{
    qApp->removeEventFilter(&keyFilter_);
    qApp->removeEventFilter(&enterPressesButtons_);
    hearing_.reset();
    harness_.server.releaseHeld();
}

namespace {

// The open list of a drop-down: a popup whose owner is a combo box. It is walked (Down, Enter,
// Escape in it); every other popup is closed as it opens.
bool isOpenList(const QWidget* popup)
{
    return popup && qobject_cast<const QComboBox*>(popup->parentWidget());
}

void closeMenus()
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (isOpenList(popup))
            return;
        popup->close();
    }
}

} // namespace

void WalkWorld::press(const WalkKey& key)
{
    QWidget* target = QApplication::focusWidget();
    if (QWidget* list = QApplication::activePopupWidget(); isOpenList(list))
        target = list->focusWidget() ? list->focusWidget() : list;
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        target = &screens_->window;
    // A menu the key opens (a screen's menu button) runs a loop of its own until it closes: it is
    // closed as the loop starts, as Escape would close it. The menus are not walked here.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [] { closeMenus(); });
    closer.start();
    QTest::keyClick(target, key.key, key.modifiers);
    closer.stop();
    closeMenus();
}

void WalkWorld::answer()
{
    held_ -= harness_.server.releaseHeld();
    held_ = std::max(held_, 0);
}

void WalkWorld::settle()
{
    // The server's answers that are not held, the background jobs, the program's delays on the fake
    // clock (a cell's speech after 100 ms, a dialog's focus after the next event), in turns until
    // nothing moves.
    for (int turn = 0; turn < 12; ++turn) {
        waitUntil([this] {
            return harness_.fake.http.inFlight() <= held_ && QThreadPool::globalInstance()->activeThreadCount() == 0;
        });
        QCoreApplication::processEvents();
        harness_.fake.scheduler.advance(50);
        QCoreApplication::processEvents();
    }
    // A dialog that opened takes the keyboard, as the window system gives it; with none, the window
    // has it back (a menu that closed, on a loaded machine, may still hold it).
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = &screens_->window;
    if (!window->isActiveWindow()) {
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, busyMachineLimitMs);
        QCoreApplication::processEvents();
    }
}

QString WalkWorld::whereTheLearnerIs() const
{
    QWidget* focused = QApplication::focusWidget();
    QString current;
    if (auto* view = qobject_cast<QAbstractItemView*>(focused); view && view->currentIndex().isValid())
        current = QStringLiteral(" row %1 column %2").arg(view->currentIndex().row()).arg(view->currentIndex().column());
    return describe(QApplication::activeWindow()) + u'|' + describe(focused) + current + u'|'
        + screens_->navigator().routeStack().join(u'>') + u'|' + (screens_->navigator().hasDialog() ? u'd' : u'-')
        + u'|' + describe(screens_->current());
}

bool WalkWorld::onTheEntry() const
{
    const QStringList stack = screens_->navigator().routeStack();
    return stack.contains(baseScreen) && (stack.last() != baseScreen || screens_->navigator().hasDialog());
}

QList<ScreenReaderHearing::Told> WalkWorld::takeHeard()
{
    QList<ScreenReaderHearing::Told> heard = hearing_->take();
    const QStringList& lines = harness_.fake.transcript.lines();
    for (qsizetype i = transcriptSeen_; i < lines.size(); ++i) {
        // What the program says, or a recording it plays in the place of speech (a lesson's name).
        const bool says = lines.at(i).startsWith(QStringLiteral("say "));
        if (!says && !lines.at(i).startsWith(QStringLiteral("play ")))
            continue;
        const QString text = says ? lines.at(i).section(u'"', 1, -2) : lines.at(i).section(u' ', 1);
        heard << ScreenReaderHearing::Told {text, {text}, programSays, {}, false};
    }
    transcriptSeen_ = lines.size();
    return heard;
}

namespace {

// What the learner hears of a step in the end. A screen reader cuts what it says of a focus when the
// focus moves on elsewhere: of the focus moving several times in one step (a screen replaced as its
// answer comes), the last place is what the learner hears.
QList<ScreenReaderHearing::Told> heardInTheEnd(const QList<ScreenReaderHearing::Told>& heard)
{
    // A focus that moves on to the view's own item (a list, then its current row) goes on: both are said.
    const auto overtaken = [&heard](qsizetype i) {
        if (!heard.at(i).focus)
            return false;
        for (qsizetype j = i + 1; j < heard.size(); ++j)
            if (heard.at(j).focus && !heard.at(j).object.startsWith(heard.at(i).object))
                return true;
        return false;
    };
    QList<ScreenReaderHearing::Told> kept;
    for (qsizetype i = 0; i < heard.size(); ++i)
        if (!overtaken(i))
            kept << heard.at(i);
    return kept;
}

// The faults of one step: what was heard after it, and whether it moved the learner; `title` is where
// the learner is on the entry, to be heard when the step is an `arrival` on it.
QStringList judge(const QList<ScreenReaderHearing::Told>& all, bool moved, const QString& title, bool arrival)
{
    QStringList faults;
    const bool silent = std::none_of(all.begin(), all.end(), [](const auto& told) { return !told.line.trimmed().isEmpty(); });
    if (moved && silent)
        faults << QStringLiteral("silent, though the focus moved or the screen changed");
    const QList<ScreenReaderHearing::Told> heard = heardInTheEnd(all);
    if (arrival && !title.isEmpty()
        && std::none_of(heard.begin(), heard.end(), [&](const auto& told) { return sameLine(told.line, title); }))
        faults << QStringLiteral("arrived without hearing where: \"%1\"").arg(title);
    // A control said with the title after its own words says where the learner arrived: once.
    const auto titleAfterItsWords = [&title](const ScreenReaderHearing::Told& told) {
        for (qsizetype i = 1; i < told.parts.size(); ++i)
            if (sameLine(told.parts.at(i), title))
                return true;
        return false;
    };
    const auto quoted = [](const ScreenReaderHearing::Told& told) {
        return QStringLiteral("\"%1\" (%2)").arg(told.line, told.object);
    };
    for (const ScreenReaderHearing::Told& told : heard) {
        if (!arrival && !title.isEmpty() && told.focus && titleAfterItsWords(told))
            faults << QStringLiteral("says where the learner is again, not arriving: ") + quoted(told);
        if (told.nameless)
            faults << QStringLiteral("a role without a name: ") + quoted(told);
        for (const QString& noise : told.noise)
            faults << QStringLiteral("names a place that is no place of the learner's (\"%1\"): ").arg(noise) + quoted(told);
        for (qsizetype i = 0; i < told.parts.size(); ++i)
            for (qsizetype j = i + 1; j < told.parts.size(); ++j)
                if (sameLine(told.parts.at(i), told.parts.at(j)))
                    faults << QStringLiteral("says \"%1\" twice in one line: ").arg(told.parts.at(j)) + quoted(told);
    }
    // One voice: of each place, what the program says and what a screen reader says of the focus
    // told are not the same line.
    const auto voiceOf = [](const ScreenReaderHearing::Told& told) {
        return told.object == WalkWorld::programSays ? QStringLiteral("the program") : QStringLiteral("the screen reader");
    };
    for (qsizetype i = 0; i < heard.size(); ++i)
        for (qsizetype j = i + 1; j < heard.size(); ++j)
            if (sameLine(heard.at(i).line, heard.at(j).line))
                faults << (voiceOf(heard.at(i)) == voiceOf(heard.at(j)) ? QStringLiteral("heard twice: ")
                                                                      : QStringLiteral("heard from both voices: "))
                        + quoted(heard.at(i)) + QStringLiteral(" and ") + quoted(heard.at(j));
    return faults;
}

QString heardText(const QList<ScreenReaderHearing::Told>& heard)
{
    QStringList lines;
    for (const ScreenReaderHearing::Told& told : heard)
        lines << QStringLiteral("%1: \"%2\"").arg(told.object, told.line);
    return lines.isEmpty() ? QStringLiteral("nothing") : lines.join(QStringLiteral("; "));
}

} // namespace

QStringList walk(const WalkEntry& entry, const WalkCase& walkCase)
{
    QStringList faults;
    WalkWorld world(walkCase.wait);
    // The entry's own screen, once opened; the first answer fills it.
    QString entryScreen;
    bool answered = false;
    const auto onEntryScreen = [&] {
        return !entryScreen.isEmpty() && !world.navigator().hasDialog() && world.navigator().routeStack().last() == entryScreen;
    };
    const auto step = [&](const QString& name, const std::function<void()>& act) {
        const QString before = world.whereTheLearnerIs();
        act();
        world.settle();
        const QString after = world.whereTheLearnerIs();
        const bool opening = name == QLatin1String("open");
        if (opening && !world.navigator().hasDialog())
            entryScreen = world.navigator().routeStack().last();
        const bool firstAnswer = name == QLatin1String("answer") && !std::exchange(answered, true);
        const bool arrival = (opening || firstAnswer) && before != after && onEntryScreen();
        const QList<ScreenReaderHearing::Told> heard = world.takeHeard();
        if (qEnvironmentVariableIsSet("KORUMBELA_WALK_HEARD"))
            qInfo().noquote() << walkCase.replay() << name << "->" << heardText(heard);
        for (const QString& fault : judge(heard, before != after, entry.title, arrival))
            faults << QStringLiteral("%1, at %2: %3 (heard: %4; now at %5)").arg(walkCase.replay(), name, fault, heardText(heard), after);
    };
    step(QStringLiteral("open"), [&] { entry.open(world); });
    for (const QString& name : walkCase.steps) {
        if (!world.onTheEntry())
            break;
        if (name == QLatin1String("answer")) {
            step(name, [&] { world.answer(); });
            continue;
        }
        const std::optional<WalkKey> key = walkKeyNamed(name);
        if (!key) {
            faults << QStringLiteral("%1: no key named %2").arg(walkCase.replay(), name);
            break;
        }
        step(name, [&] { world.press(*key); });
    }
    return faults;
}

QList<WalkCase> neighbourCasesOf(const WalkEntry& entry, ServerWait wait)
{
    // The Tab stops as the entry opens, in the order Tab visits them: until the focus comes back to
    // where it began, or leaves the entry.
    QList<bool> dropDowns;
    {
        WalkWorld world(wait);
        entry.open(world);
        world.settle();
        const QWidget* first = QApplication::focusWidget();
        const std::optional<WalkKey> tab = walkKeyNamed(QStringLiteral("Tab"));
        for (int stop = 0; stop < 40 && world.onTheEntry(); ++stop) {
            const QWidget* at = QApplication::focusWidget();
            if (stop > 0 && at == first)
                break;
            dropDowns << (qobject_cast<const QComboBox*>(at) != nullptr);
            world.press(*tab);
            world.settle();
        }
        (void)world.takeHeard();
    }
    QList<WalkCase> cases;
    for (qsizetype stop = 0; stop < dropDowns.size(); ++stop) {
        WalkCase c {entry.name, wait, {}};
        for (qsizetype i = 0; i < stop; ++i)
            c.steps << QStringLiteral("Tab");
        // To each neighbour and back, both ways; the arrows that move the caret.
        c.steps << QStringLiteral("Tab") << QStringLiteral("Shift+Tab") << QStringLiteral("Shift+Tab") << QStringLiteral("Tab")
                << QStringLiteral("Down") << QStringLiteral("Up") << QStringLiteral("Up") << QStringLiteral("Down")
                << QStringLiteral("Left") << QStringLiteral("Right") << QStringLiteral("Home") << QStringLiteral("End");
        // A drop-down's open list: a choice from it with Enter, then opened again and left with
        // Escape.
        if (dropDowns.at(stop))
            c.steps << QStringLiteral("Space") << QStringLiteral("Down") << QStringLiteral("Enter") << QStringLiteral("Space")
                    << QStringLiteral("Escape");
        cases << c;
    }
    return cases;
}

QList<WalkCase> casesOf(const WalkEntry& entry, ServerWait wait, int sequences, quint32 seed)
{
    QList<WalkCase> cases;
    const bool held = wait == ServerWait::slow;
    for (const WalkKey& key : entry.keys)
        cases << WalkCase {entry.name, wait, held ? QStringList {key.name, QStringLiteral("answer"), key.name} : QStringList {key.name, key.name}};
    QRandomGenerator random(seed);
    for (int i = 0; i < sequences; ++i) {
        WalkCase sequence {entry.name, wait, {}};
        const int length = 3 + int(random.bounded(5));
        const int answerAt = held ? int(random.bounded(length + 1)) : -1;
        for (int k = 0; k < length; ++k) {
            if (k == answerAt)
                sequence.steps << QStringLiteral("answer");
            sequence.steps << entry.keys.at(int(random.bounded(qsizetype(entry.keys.size())))).name;
        }
        if (answerAt == length)
            sequence.steps << QStringLiteral("answer");
        cases << sequence;
    }
    return cases;
}

int walkSequences()
{
    return ServerHarness::sanitized ? 2 : 10;
}
