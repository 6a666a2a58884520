#pragma once

#include "home/presentation/view/common/dialog_frame.h"

#include <memory>
#include <vector>

class AnnouncedField;
class QHBoxLayout;

// A coloured message box: light green for a success, light red otherwise. The title, when there is
// one, has the focus when it opens; the message does not. The callers supply the buttons and
// close it from them.
class ShowAlertDialog final : public DialogFrame {
    Q_OBJECT
public:
    static constexpr QRgb successColor = 0xFFB9F6CA;
    static constexpr QRgb failureColor = 0xFFFF8A80;

    ShowAlertDialog(const QString& title, const QString& message, std::vector<std::unique_ptr<QWidget>> actions,
        bool isSuccess, QWidget* parent = nullptr);

    // Adds a button to the row of actions (made visible with the first one).
    void addAction(std::unique_ptr<QWidget> action);

    // A message longer than this is cut off; the box is made tall enough for it.
    static constexpr int maxMessageLines = 20;

    AnnouncedField* title() const { return title_; }
    AnnouncedField& message() const { return *message_; }
    int actionCount() const { return actionCount_; }
    // Its message: "Alert" or "Success" before it would only delay what the learner needs.
    QString spokenText() const override;

private:
    // The box grows downwards until the whole message fits (a long rule is not cut off).
    void fitText();

    int baseHeight_ = 0;
    AnnouncedField* title_ = nullptr;
    AnnouncedField* message_ = nullptr;
    QWidget* actionRow_ = nullptr;
    QHBoxLayout* actionLayout_ = nullptr;
    int actionCount_ = 0;
};
