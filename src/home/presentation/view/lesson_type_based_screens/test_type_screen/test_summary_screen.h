#pragma once

#include "home/presentation/logic/lesson_type_based_controller/test_type_controller/test_summary_controller.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

// Five stars of 40 by 40 for the test score: full and half stars green, empty ones outlined in
// near-black.
class TestScoreStars final : public QWidget {
    Q_OBJECT
public:
    static constexpr int starSize = 40;
    static constexpr int starGap = 4;
    static constexpr QRgb green = 0xFF4CAF50;
    static constexpr QRgb outline = 0xDD000000;

    explicit TestScoreStars(QWidget* parent = nullptr);

    void setStars(const std::array<StarFill, 5>& stars);
    const std::array<StarFill, 5>& stars() const { return stars_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<StarFill, 5> stars_ {};
};

// The end of a test lesson: the stars, "Test Score : " with the grade, and the encouragement. It is
// used by keyboard and ear only: it takes no pointer input and stays out of the accessibility tree.
class TestSummaryScreen final : public QWidget {
    Q_OBJECT
public:
    TestSummaryScreen(std::function<void()> onNext, std::function<void()> onRetry, double accuracy, double wpm,
        const UseCases& useCases, QWidget* parent = nullptr);
    ~TestSummaryScreen() override;

    TestSummaryController& controller() const { return *controller_; }
    bool keyboardHandlerAttached() const { return keyboardHandlerAttached_; }
    const TestScoreStars& stars() const { return *stars_; }
    QString scoreLine() const;
    QString message() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render(const TestSummaryViewState& state);
    void attachKeyboard();
    void detachKeyboard();

    std::unique_ptr<TestSummaryController> controller_;
    QVBoxLayout* column_;
    TestScoreStars* stars_;
    QLabel* scoreLine_;
    QLabel* message_;
    bool keyboardHandlerAttached_ = false;
};
