#pragma once

#include "core/platform/dialogs.h"

#include <QPointer>
#include <QWidget>

class FontColorThemeController;
class Navigator;
struct UseCases;

// The dialogs of the program, shown through a navigator: the real widgets. The dialogs that store
// something (the course language, the dubious-key rows) do it through the program's use cases.
class NavigatorDialogs final : public Dialogs {
public:
    // The theme dialog opens only while the theme controller lives.
    NavigatorDialogs(Navigator& navigator, const UseCases& useCases, FontColorThemeController* theme);

    void showFeedbackPicture(FeedbackPicture picture) override;
    void closeFeedbackPicture() override;
    void showHumanHelpNotice(const QObject* context, std::function<void(bool closed)> onClosed) override;
    void openHelpKeys(const QObject* context, std::function<void()> onReturn) override;

    void openThemeDialog() override;
    void chooseCourseLanguage(
        bool mandatory, const QObject* context, std::function<void(const QString& courseLanguage)> onChosen) override;
    void confirm(const QString& message, const QObject* context, std::function<void(const QString& answer)> onAnswer) override;
    void offerDownload(
        const QString& message, const QObject* context, std::function<void(const QString& answer)> onAnswer) override;
    void showAlert(bool isSuccess, const QString& message, const QObject* context, std::function<void()> onClosed) override;
    void openDubiousKeys(const QObject* context, std::function<void()> onClosed) override;
    void showNoLessons(const QObject* context, std::function<void()> onOkay) override;
    void showInternetConnectivity(
        const QObject* context, std::function<void()> onClose, std::function<void()> onRetry) override;
    void showNotificationAlert(
        const QString& description, const QObject* context, std::function<void(bool okay)> onClosed) override;
    void showAcknowledgement(
        const QString& message, const QObject* context, std::function<void(bool okay)> onClosed) override;

private:
    Navigator& navigator_;
    const UseCases& useCases_;
    QPointer<FontColorThemeController> theme_;
    QPointer<QWidget> feedbackPicture_;
};
