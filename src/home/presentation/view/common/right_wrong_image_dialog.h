#pragma once

#include "home/presentation/view/common/dialog_frame.h"

// The picture shown after a judged key: only the picture, no frame. It stays up until the one who
// opened it closes it; when that happens is the lesson's rule.
class ShowRightWrongDialog final : public DialogFrame {
    Q_OBJECT
public:
    static inline const QString rightImagePath = QStringLiteral("assets/images/right.png");
    static inline const QString wrongImagePath = QStringLiteral("assets/images/wrong.png");

    explicit ShowRightWrongDialog(const QString& imagePath, QWidget* parent = nullptr);

    const QString& imagePath() const { return imagePath_; }

private:
    QString imagePath_;
};
