#pragma once

#include "home/presentation/view/common/dialog_frame.h"

#include <functional>

class Navigator;
class AnnouncedField;

// A question with two buttons: "Yes" and "No", or "Download" and "Cancel" for the download prompt.
// It closes only through its buttons and gives "Yes" for the first, "No" for the second.
class ConfirmationDialog final : public DialogFrame {
    Q_OBJECT
public:
    ConfirmationDialog(const QString& message, bool isDownloadPrompt, QWidget* parent = nullptr);

    static void open(Navigator& navigator, const QString& message, bool isDownloadPrompt, const QObject* context,
        std::function<void(const QString& answer)> onResult);

    AnnouncedField& question() const { return *question_; }

private:
    AnnouncedField* question_;
};
