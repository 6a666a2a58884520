#pragma once

#include "core/platform/dialogs.h"

#include <QPointer>
#include <QWidget>

class Navigator;

// The dialogs of the program, shown through a navigator: the real widgets.
class NavigatorDialogs final : public Dialogs {
public:
    explicit NavigatorDialogs(Navigator& navigator);

    void showFeedbackPicture(FeedbackPicture picture) override;
    void closeFeedbackPicture() override;
    void showHumanHelpNotice(const QObject* context, std::function<void(bool closed)> onClosed) override;
    void openHelpKeys(const QObject* context, std::function<void()> onReturn) override;

private:
    Navigator& navigator_;
    QPointer<QWidget> feedbackPicture_;
};
