#pragma once

#include "home/presentation/view/common/dialog_frame.h"

#include <QPointer>

class ContactDolmetController;
class QListWidget;

// The lesson picker of the contact request form: every lesson of the course, one row each
// ("12.Basics"), the row of the lesson in the form's field framed in blue. The form's speech says
// each row the focus reaches; Enter, Space or a click chooses it and closes the picker, Escape
// closes it without a choice. Kept from the screen reader, which the form's speech replaces.
class LessonPickerDialog final : public DialogFrame {
    Q_OBJECT
public:
    static inline const QString dialogName = QStringLiteral("LessonPickerDialog");
    static constexpr int maximumListHeight = 300;

    explicit LessonPickerDialog(ContactDolmetController& controller, QWidget* parent = nullptr);

    QListWidget& list() const { return *list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(int row);

    QPointer<ContactDolmetController> controller_;
    QListWidget* list_;
};
