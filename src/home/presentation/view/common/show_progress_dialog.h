#pragma once

#include "home/presentation/view/common/dialog_frame.h"

class Navigator;

// The profile editor's progress box: a busy indicator while the request runs, the message, and
// "Okay" once it has succeeded. It shows the state it was opened with.
class ShowProgressDialog final : public DialogFrame {
    Q_OBJECT
public:
    // The two flags of the profile editor's view state that this box reads.
    struct State {
        bool isLoading = false;
        bool isSuccess = false;
        // Offers "Okay" and Escape without a success too, so a failure report does not trap the learner.
        bool isClosable = false;
    };

    ShowProgressDialog(State state, const QString& message, QWidget* parent = nullptr);

    static void open(Navigator& navigator, State state, const QString& message);
};
