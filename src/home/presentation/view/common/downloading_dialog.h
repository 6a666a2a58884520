#pragma once

#include "core/platform/dialogs.h"
#include "home/presentation/view/common/dialog_frame.h"

#include <optional>

class Navigator;
class QObject;

// Two forms of one blocking message box.
// Progress form (isHumanHelpNotice absent or false): the lesson list places it in its screen while
// content is imported; a moving bar when progress is absent, else a filled bar and its percentage,
// which the lesson list speaks itself (so they are kept out of the accessibility tree).
// Notice form: "Too many attempts made for this task, Please take help of someone", a modal dialog
// that the release of Escape or "Ok" closes with true.
class DownloadingDialog final : public DialogFrame {
    Q_OBJECT
public:
    static inline const QString& humanHelpText = Dialogs::humanHelpNoticeText;

    DownloadingDialog(std::optional<QString> message, std::optional<double> progress,
        std::optional<bool> isHumanHelpNotice, QWidget* parent = nullptr);

    // Shows the notice form; onResult hears true when the learner has closed it.
    static void showHumanHelpNotice(Navigator& navigator, const QObject* context, std::function<void(bool)> onResult);

    bool isNotice() const { return notice_; }
    // The percentage shown under the bar ("46%"), or empty in the other forms.
    QString percentageText() const;
    // Moves the bar of the form with a percentage to the share done (0 to 1).
    void setProgress(double progress);

private:
    void buildProgressForm(const std::optional<QString>& message, const std::optional<double>& progress);
    void buildNotice();
    void closeNotice();

    bool notice_;
    class QProgressBar* bar_ = nullptr;
    class QLabel* percentage_ = nullptr;
};
