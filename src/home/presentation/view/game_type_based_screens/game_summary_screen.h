#pragma once

#include "core/util/enum_values.h"

#include <QWidget>

#include <memory>

class GameSummaryScreenController;
struct ScoreModel;
struct UseCases;

// The result of a game run: the stars, the score text and the encouragement, all of it spoken by
// its controller, which also answers the keys. Keyboard and ear only: no pointer input, nothing in
// the accessibility tree.
class GameSummaryScreen final : public QWidget {
    Q_OBJECT
public:
    GameSummaryScreen(GameType type, const QString& gameId, const QString& gameName, const QString& gameNumber,
        const ScoreModel& score, const UseCases& useCases, QWidget* parent = nullptr);
    ~GameSummaryScreen() override;

    GameSummaryScreenController& controller() const { return *controller_; }
    QStringList shownTexts() const;

private:
    std::unique_ptr<GameSummaryScreenController> controller_;
};

// The placeholder page of the route "GameSummary".
class GameSummary final : public QWidget {
    Q_OBJECT
public:
    explicit GameSummary(QWidget* parent = nullptr);
};
