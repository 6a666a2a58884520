#pragma once

#include <QObject>

#include <functional>

enum class FeedbackPicture { right, wrong };

// The dialogs and covering screens that controllers open. The view layer implements it over the
// navigator; tests use a fake that writes to the transcript. A callback is dropped when its
// context object has been destroyed first.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The right or wrong picture over the lesson. It stays up until closeFeedbackPicture(): when it
    // closes is the lesson's rule, not the picture's.
    virtual void showFeedbackPicture(FeedbackPicture picture) = 0;
    // Closes the picture if it is up; nothing otherwise.
    virtual void closeFeedbackPicture() = 0;

    // The "too many attempts" notice; onClosed(true) once the learner has closed it.
    virtual void showHumanHelpNotice(const QObject* context, std::function<void(bool closed)> onClosed) = 0;

    // The help-keys screen above the current one; onReturn runs once the learner has left it.
    virtual void openHelpKeys(const QObject* context, std::function<void()> onReturn) = 0;
};
