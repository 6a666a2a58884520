#pragma once

#include "home/presentation/view/common/announced_field.h"

// The note under a form that says what the stars mean; it takes the focus on open only when asked.
class FieldsMarkedWithStarTextWidget final : public AnnouncedField {
    Q_OBJECT
public:
    static inline const QString note = QStringLiteral("Fields marked with * are compulsory.");

    explicit FieldsMarkedWithStarTextWidget(bool autofocus, QWidget* parent = nullptr);
    bool autofocus() const { return autofocus_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool autofocus_;
    bool shownOnce_ = false;
};
