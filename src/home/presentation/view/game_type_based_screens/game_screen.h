#pragma once

#include "core/util/enum_values.h"

#include <QWidget>

#include <memory>

class AnimationFactory;
class AnswerField;
class GameController;
class QLabel;
class QStackedLayout;
class StartButtonForGames;
struct UseCases;

// The screen of one of the four games, over its own engine: the title, then the instruction view
// (the instruction and START) or the step view (the step's text and the answer field; in the
// falling game the text falls from the top to 80 % of the height in 22 s, and the field sits near
// the top right corner). The engine speaks everything, so the screen stays out of the
// accessibility tree; a click only gives the answer field its focus back.
class GameScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr double fallShareOfHeight = 0.8;

    // animations: the fall's clock (Qt's animation clock unless given).
    GameScreen(GameType type, const QString& gameId, const QString& gameName, const QString& gameNumber,
        const UseCases& useCases, AnimationFactory* animations = nullptr, QWidget* parent = nullptr);
    ~GameScreen() override;

    GameController& controller() const { return *controller_; }
    StartButtonForGames* startButton() const { return start_; }
    AnswerField* answerField() const { return field_; }
    // The texts shown now, top to bottom.
    QStringList shownTexts() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void redraw();

    std::unique_ptr<GameController> controller_;
    QLabel* message_ = nullptr;
    QWidget* instructionView_ = nullptr;
    QLabel* instruction_ = nullptr;
    StartButtonForGames* start_ = nullptr;
    QWidget* stepView_ = nullptr;
    QLabel* stepText_ = nullptr;
    AnswerField* field_ = nullptr;
};

// The falling text: drawn at the top centre and moved down by the animation's value.
class FallingText final : public QWidget {
    Q_OBJECT
public:
    FallingText(GameController& controller, QWidget* parent = nullptr);
    // Where the text's top is now, in pixels from the top.
    int textTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GameController& controller_;
};
