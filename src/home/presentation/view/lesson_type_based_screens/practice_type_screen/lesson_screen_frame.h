#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class LessonRunner;
class QLabel;
class QVBoxLayout;

// The frame of a practice lesson screen on the lesson runner: the lesson title top right, a
// scrolling body that redraws from the runner's view state (nothing, progress, "Something went
// wrong", or the lesson's own body), and the key handler that feeds the runner. The lesson speaks
// for itself and is driven by the keyboard alone, so the screen ignores the mouse.
class LessonScreenFrame : public QWidget {
    Q_OBJECT
public:
    ~LessonScreenFrame() override;

    bool keyboardHandlerAttached() const { return keyboardHandlerAttached_; }
    // The texts the body shows now, top to bottom (empty lines left out).
    QStringList bodyTexts() const;

protected:
    explicit LessonScreenFrame(const QString& screenName, QWidget* parent = nullptr);

    // Hands the screen's key handler to the runner, registers it and draws the first state. The
    // lesson screen owns the runner and calls detach() before the runner goes.
    void attach(LessonRunner& runner);
    void detach();
    // Draws the body of a loaded lesson into the layout.
    virtual void drawBody(QVBoxLayout& body) = 0;

    // A widget the screen keeps across redraws (a field with its own state): hidden on each
    // redraw, and shown again only where drawBody() adds it back.
    void keepAcrossRedraws(QWidget* widget);

    // The instructions column (seven tenths) and the picture column (three tenths) of the
    // acquaintances, added to the body as one row.
    struct Columns {
        QVBoxLayout* instructions;
        QVBoxLayout* picture;
    };
    static Columns addColumns(QVBoxLayout& body);
    // A centred, wrapping lesson text.
    static QLabel* text(const QString& value, int pointSize = 0, int weight = 500);
    // The expected key as shown: nothing when any home row key will do.
    static QString shownExpectedInput(const QString& expectedInput);

private:
    void startKeyboardListener();
    void stopKeyboardListener();
    void redraw();
    void redrawBody();

    LessonRunner* runner_ = nullptr;
    bool keyboardHandlerAttached_ = false;
    QVBoxLayout* body_ = nullptr;
    QList<QPointer<QWidget>> kept_;
};

// A lesson screen that owns its runner. A subclass calls attachRunner() once its own widgets
// are made.
template <class Runner>
class LessonScreen : public LessonScreenFrame {
public:
    ~LessonScreen() override
    {
        detach();
        // The runner goes first: it ends every timer, prompt and sound it started.
        controller_.reset();
    }

    Runner& controller() { return *controller_; }

protected:
    LessonScreen(const QString& screenName, std::unique_ptr<Runner> runner, QWidget* parent)
        : LessonScreenFrame(screenName, parent)
        , controller_(std::move(runner))
    {
    }
    void attachRunner() { attach(*controller_); }

private:
    std::unique_ptr<Runner> controller_;
};
