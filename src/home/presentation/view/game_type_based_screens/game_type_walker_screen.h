/*
 * Declares the shared walker page and four thin subclasses that differ only in the Kind they pass
 * to it. The base owns the controller and keeps pointers to the widgets that change or that
 * callers need, while its protected constructor leaves creation to the subclasses. The
 * controller's state drives redraw(), so a subclass adds no drawing or wiring of its own.
 */
#pragma once

#include "home/presentation/logic/game_type_walker/game_type_walker_controller.h"

#include <QWidget>

#include <memory>

class QPushButton;
class QVBoxLayout;

// A walker screen: the kind's title with a back arrow, then the task and sub-task as text and the
// "next" button. Worked with its buttons; it adds no key handler.
class GameTypeWalkerScreen : public QWidget {
    Q_OBJECT
public:
    ~GameTypeWalkerScreen() override;

    GameTypeWalkerController& controller() const { return *controller_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* backButton() const { return back_; }
    // The label texts now in the body, from top to bottom, without the page title; empty before
    // initialisation and while loading.
    QStringList bodyTexts() const;

protected:
    GameTypeWalkerScreen(GameTypeWalkerController::Kind kind, const UseCases& useCases, QWidget* parent);

private:
    void redraw();

    // Owned here, so the reference from controller() is valid only as long as the screen lives.
    // The widgets below belong to their Qt parents and must not be deleted by hand.
    std::unique_ptr<GameTypeWalkerController> controller_;
    QPushButton* back_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QPushButton* next_ = nullptr;
};

class CharacterFalling final : public GameTypeWalkerScreen {
    Q_OBJECT
public:
    explicit CharacterFalling(const UseCases& useCases, QWidget* parent = nullptr)
        : GameTypeWalkerScreen(GameTypeWalkerController::Kind::characterFalling, useCases, parent)
    {
    }
};

class CharacterInput final : public GameTypeWalkerScreen {
    Q_OBJECT
public:
    explicit CharacterInput(const UseCases& useCases, QWidget* parent = nullptr)
        : GameTypeWalkerScreen(GameTypeWalkerController::Kind::characterInput, useCases, parent)
    {
    }
};

class WordInput final : public GameTypeWalkerScreen {
    Q_OBJECT
public:
    explicit WordInput(const UseCases& useCases, QWidget* parent = nullptr)
        : GameTypeWalkerScreen(GameTypeWalkerController::Kind::wordInput, useCases, parent)
    {
    }
};

class WordPuzzle final : public GameTypeWalkerScreen {
    Q_OBJECT
public:
    explicit WordPuzzle(const UseCases& useCases, QWidget* parent = nullptr)
        : GameTypeWalkerScreen(GameTypeWalkerController::Kind::wordPuzzle, useCases, parent)
    {
    }
};
