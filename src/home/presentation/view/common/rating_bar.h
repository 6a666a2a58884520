#pragma once

#include <QWidget>

// Five amber stars showing a score of 0 to 100 in half stars: 50 shows two and a half. It is for
// display only; a click changes nothing (it logs the two ratings).
class RatingStar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int starCount = 5;
    static constexpr int starSize = 40;
    static constexpr int starPadding = 4;
    static constexpr QRgb amber = 0xFFFFC107;

    explicit RatingStar(double score, QWidget* parent = nullptr);

    double score() const { return score_; }
    // The score as stars, in steps of half a star, from 0 to 5.
    double rating() const;
    static double ratingOf(double score);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    double score_;
};
