#pragma once

#include <QToolButton>

// The "More options" button of the login, sign-up and forgot-PIN screens. Its one entry,
// "Accessibility Option", opens the accessibility options dialog.
class CustomizedPopupMenuButton final : public QToolButton {
    Q_OBJECT
public:
    explicit CustomizedPopupMenuButton(QWidget* parent = nullptr);

    QStringList entries() const;
    // Acts on an entry as its selection from the menu would.
    void select(const QString& entry);
};
