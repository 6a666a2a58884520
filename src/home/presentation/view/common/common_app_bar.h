#pragma once

#include <QFrame>

// The title bar of the game screens: no back button, the title (weight 500) in a grey box at the
// top right; 56 high.
class GeneralAppBar final : public QFrame {
    Q_OBJECT
public:
    static constexpr int preferredHeight = 56;

    explicit GeneralAppBar(const QString& title, QWidget* parent = nullptr);

    QString title() const { return title_; }
    QSize sizeHint() const override;

private:
    QString title_;
};
