#pragma once

#include "core/util/enum_values.h"

#include <QWidget>

#include <memory>

class Animation;
class AnimationFactory;
class AnswerField;
class GameController;
class QLabel;
class QStackedLayout;
class StartButtonForGames;
struct UseCases;

class FallingText;
class WaveBand;

// The screen of one of the four games, over its own engine: the title, then the instruction view
// (the instruction and START) or the step view. In the input games the step view is the step's
// text over the answer box, a third of the screen's width. In the falling game it is three layers:
// the text falling from the top to 80 % of the screen's height in 22 s, a blue wave band moving
// along the bottom, and the answer box, 200 by 50, near the top right corner. Sizes follow the
// screen (the window), as it is resized. The engine speaks everything, so the screen stays out of
// the accessibility tree; a click only gives the answer field its focus back.
class GameScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr double fallShareOfHeight = 0.8;
    static constexpr double fallingAreaShareOfHeight = 0.9;
    static constexpr double inputBoxShareOfWidth = 1.0 / 3.0;
    static constexpr QSize fallingAnswerBoxSize {200, 50};
    // The falling game's box: this far from the top and from the right edge of the page.
    static constexpr int fallingAnswerBoxTop = 100;
    static constexpr int fallingAnswerBoxRight = 20;

    // animations: the fall's clock (Qt's animation clock unless given).
    GameScreen(GameType type, const QString& gameId, const QString& gameName, const QString& gameNumber,
        const UseCases& useCases, AnimationFactory* animations = nullptr, QWidget* parent = nullptr);
    ~GameScreen() override;

    GameController& controller() const { return *controller_; }
    StartButtonForGames* startButton() const { return start_; }
    AnswerField* answerField() const { return field_; }
    // The light grey box that holds the answer field.
    QWidget* answerBox() const { return answerBox_; }
    // The falling game's layers (none in the other games).
    FallingText* fallingText() const { return falling_; }
    WaveBand* waveBand() const { return waveBand_; }
    // The texts shown now, top to bottom.
    QStringList shownTexts() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    // Sizes that follow the screen's: the input games' box, the falling game's layers.
    void fitToScreen();

    std::unique_ptr<GameController> controller_;
    QLabel* message_ = nullptr;
    QWidget* instructionView_ = nullptr;
    QLabel* instruction_ = nullptr;
    StartButtonForGames* start_ = nullptr;
    QWidget* stepView_ = nullptr;
    QLabel* stepText_ = nullptr;
    QWidget* answerBox_ = nullptr;
    AnswerField* field_ = nullptr;
    FallingText* falling_ = nullptr;
    WaveBand* waveBand_ = nullptr;
};

// The falling text: drawn at the top centre and moved down by the animation's value times 0.8 of
// the screen's height.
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

// A band of blue waves along the bottom of the falling game's page, moving for as long as it is
// shown; only a picture.
class WaveBand final : public QWidget {
    Q_OBJECT
public:
    static constexpr int bandHeight = 60;
    static constexpr int cycleMs = 3000;

    WaveBand(AnimationFactory& animations, QWidget* parent = nullptr);
    ~WaveBand() override;
    // How far the waves have moved in their cycle, from 0.0 to 1.0.
    double phase() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<Animation> motion_;
};
