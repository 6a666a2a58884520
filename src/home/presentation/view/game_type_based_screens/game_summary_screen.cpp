/*
 * Shows the result of a finished game, with a second, fixed page beside it. The summary screen is
 * built once, in its constructor: the controller grades first, the widgets are made from the view
 * state it leaves, and the audio is started last. No signal is connected, so a later change of
 * that state is not drawn.
 */
#include "home/presentation/view/game_type_based_screens/game_summary_screen.h"

#include "core/util/route_names.h"
#include "home/presentation/logic/game_summary_screen_controller/game_summary_screen_controller.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/rating_bar.h"
#include "home/presentation/view/common/input_method_refusal.h"

#include <QLabel>
#include <QVBoxLayout>

GameSummaryScreen::GameSummaryScreen(GameType type, const QString& gameId, const QString& gameName,
    const QString& gameNumber, const ScoreModel& score, const UseCases& useCases, QWidget* parent)
    : QWidget(parent)
    , controller_(std::make_unique<GameSummaryScreenController>(type, gameId, gameName, gameNumber, score, useCases))
{
    refuseInputMethods(*this);
    setObjectName(RouteNames::gameSummaryScreen);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    voiceAs(*this, ScreenPart::gameSummary);
    // Both calls must come before the state is read, since the widgets below copy its values just
    // once.
    controller_->init();
    controller_->loadSummary();
    const GameSummaryViewState& state = controller_->viewState();
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    // A failed grading leaves the error as the sole content and returns before playAudios(), so no
    // audio is started from here.
    if (state.failed) {
        auto* error = new QLabel(GameSummaryScreenController::gradingFailedText, this);
        error->setAlignment(Qt::AlignCenter);
        layout->addWidget(error);
        return;
    }
    layout->addWidget(new RatingStar(state.percentage, this), 0, Qt::AlignHCenter);
    for (const QString& text : {state.testScoreString, state.message}) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    controller_->playAudios();
}

// Defined here, where the controller's full type is known, as deleting it through its smart
// pointer requires.
GameSummaryScreen::~GameSummaryScreen() = default;

// Collects labels at any depth, shown or not, so labels inside child widgets would be listed too.
QStringList GameSummaryScreen::shownTexts() const
{
    QStringList texts;
    for (const QLabel* label : findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// Has no controller and takes no data: both texts are fixed. The body's stretch gives it the
// height left under the title.
GameSummary::GameSummary(QWidget* parent)
    : QWidget(parent)
{
    refuseInputMethods(*this);
    setObjectName(QStringLiteral("GameSummary"));
    voiceAs(*this, ScreenPart::gameWalker);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("GameSummary"), this);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);
    auto* body = new QLabel(QStringLiteral("Hello User"), this);
    body->setAlignment(Qt::AlignCenter);
    layout->addWidget(body, 1);
}
