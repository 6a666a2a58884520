#pragma once

#include <QObject>

#include <memory>

// A value that runs from 0.0 to 1.0 over a fixed time: the falling text of a game. The screen
// redraws on each tick; its owner hears when it reaches the end.
class Animation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int durationMs() const = 0;
    // Runs from `from` to 1.0, from the start again when it is running.
    virtual void forward(double from = 0.0) = 0;
    // Stays where it is; no completion follows.
    virtual void stop() = 0;
    virtual double value() const = 0;
    virtual bool isAnimating() const = 0;

signals:
    void ticked(double value);
    // It reached 1.0 after forward() (never after stop()).
    void completed();
};

class AnimationFactory {
public:
    virtual ~AnimationFactory() = default;
    virtual std::unique_ptr<Animation> create(int durationMs) = 0;
};
