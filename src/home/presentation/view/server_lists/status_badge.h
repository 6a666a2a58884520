#pragma once

#include "home/presentation/logic/server_lists/contact_dolmet_details_controller.h"

#include <QColor>
#include <QLabel>

// The status of a contact request as a rounded box with a grey border, filled with the status's
// colour, showing the status as the server wrote it in bold white.
class StatusBadge final : public QLabel {
    Q_OBJECT
public:
    explicit StatusBadge(const QString& status, QWidget* parent = nullptr);

    QColor fill() const { return fill_; }
    static QColor colourOf(ContactDolmetDetailsController::StatusColour colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor fill_;
};
