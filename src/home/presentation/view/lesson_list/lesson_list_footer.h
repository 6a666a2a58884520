#pragma once

#include <QWidget>

class QLabel;

// The bottom-right footer of the lesson lists: the sponsor's and the organisation's logos, each
// above its caption. The sponsor's logo follows the theme (dark picture on a light background).
// It is decoration: screen readers do not see it.
class LessonListFooter final : public QWidget {
    Q_OBJECT
public:
    explicit LessonListFooter(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showLogos();

    QLabel* sponsorLogo_;
    QLabel* organisationLogo_;
};
