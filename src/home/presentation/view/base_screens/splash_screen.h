#pragma once

#include "home/presentation/logic/other_controller/splash_controller.h"

#include <QWidget>

#include <memory>

class QLabel;

// The first screen: the product's logo and name above the three partners. It takes no input and
// says nothing; its controller plays the start tune and moves on.
class SplashScreen final : public QWidget {
    Q_OBJECT
public:
    static inline const QString logoAsset = QStringLiteral("assets/images/dolmet_korumbla_logo_v1.png");

    explicit SplashScreen(SplashUseCases useCases, QWidget* parent = nullptr);
    ~SplashScreen() override;

    // The partner's logo for the theme in force (the sponsor has a light and a dark one).
    static QString partnerLogo(int index, bool lightTheme);
    static QString partnerCaption(int index);
    static constexpr int partnerCount = 3;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct PartnerBlock {
        QWidget* box;
        QLabel* logo;
        QLabel* caption;
    };
    static constexpr int captionPixelSize = 15;

    QWidget* getPartnerDetails(int index);
    void layOut();
    static void fitCaption(QLabel& caption);
    void showLogos();

    std::unique_ptr<SplashController> controller_;
    QWidget* logoBox_;
    QLabel* logo_;
    QLabel* name_;
    std::vector<PartnerBlock> partners_;
};
