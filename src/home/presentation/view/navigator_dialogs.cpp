#include "home/presentation/view/navigator_dialogs.h"

#include "core/platform/navigator.h"
#include "core/util/downloading_dialog.h"
#include "core/util/guarded_callback.h"
#include "core/util/right_wrong_image_dialog.h"
#include "home/presentation/view/base_screens/key_strokes_screen.h"

#include <QFileInfo>

NavigatorDialogs::NavigatorDialogs(Navigator& navigator)
    : navigator_(navigator)
{
}

void NavigatorDialogs::showFeedbackPicture(FeedbackPicture picture)
{
    closeFeedbackPicture();
    const QString imagePath
        = picture == FeedbackPicture::right ? ShowRightWrongDialog::rightImagePath : ShowRightWrongDialog::wrongImagePath;
    navigator_.showDialog(QFileInfo(imagePath).baseName(), [this, imagePath]() -> std::unique_ptr<QWidget> {
        auto dialog = DialogFrame::makeFor<ShowRightWrongDialog>(navigator_, imagePath);
        feedbackPicture_ = dialog.get();
        return dialog;
    });
}

void NavigatorDialogs::closeFeedbackPicture()
{
    if (feedbackPicture_)
        navigator_.closeThisDialog(feedbackPicture_);
    feedbackPicture_.clear();
}

void NavigatorDialogs::showHumanHelpNotice(const QObject* context, std::function<void(bool closed)> onClosed)
{
    DownloadingDialog::showHumanHelpNotice(navigator_, context, std::move(onClosed));
}

void NavigatorDialogs::openHelpKeys(const QObject* context, std::function<void()> onReturn)
{
    KeyStrokesScreen::open(guarded<>(context, std::move(onReturn)), context);
}
