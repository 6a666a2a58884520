#include "home/presentation/view/base_screens/splash_screen.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <array>

namespace {

struct Partner {
    const char* lightLogo;
    const char* darkLogo;
    const char* caption;
};

// Pictures that the program does not ship are left out; the caption stays.
constexpr std::array<Partner, SplashScreen::partnerCount> partnerTable {{
    {"assets/images/organisation_logo.png", "assets/images/organisation_logo.png", "Dolmet Velkorama"},
    {"assets/images/orvex_logo_black.png", "assets/images/orvex_logo_white.png", "Sponsored by Orvex"},
    {"assets/images/vantre_logo.png", "assets/images/vantre_logo.png", "Technology partner"},
}};

QLabel* boldLabel(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(true);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void showPicture(QLabel& label, const QString& asset, const QSize& box)
{
    const QPixmap pixmap(QStringLiteral(":/") + asset);
    if (pixmap.isNull() || box.isEmpty()) {
        label.clear();
        return;
    }
    label.setPixmap(pixmap.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

SplashScreen::SplashScreen(QWidget* parent)
    : SplashScreen(SplashUseCases::standard(), parent)
{
}

SplashScreen::SplashScreen(SplashUseCases useCases, QWidget* parent)
    : QWidget(parent)
    , controller_(std::make_unique<SplashController>(std::move(useCases)))
    , logoBox_(new QWidget(this))
    , logo_(new QLabel(logoBox_))
    , name_(boldLabel(QStringLiteral("Korumbela"), 25, logoBox_))
{
    setObjectName(QStringLiteral("SplashScreen"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    logo_->setObjectName(QStringLiteral("logo"));
    logo_->setAlignment(Qt::AlignCenter);
    logo_->setAccessibleName(QStringLiteral("Korumbela"));
    name_->setObjectName(QStringLiteral("name"));
    auto* logoLayout = new QVBoxLayout(logoBox_);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    logoLayout->addWidget(logo_, 1);
    logoLayout->addWidget(name_);

    auto* partnerRow = new QHBoxLayout;
    partnerRow->addStretch(1);
    for (int i = 0; i < partnerCount; ++i)
        partnerRow->addWidget(getPartnerDetails(i));
    partnerRow->addStretch(1);

    // Spread evenly from top to bottom.
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(logoBox_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addLayout(partnerRow);
    layout->addStretch(1);

    layOut();
    controller_->start();
}

SplashScreen::~SplashScreen() = default;

QString SplashScreen::partnerLogo(int index, bool lightTheme)
{
    const Partner& p = partnerTable.at(std::size_t(index));
    return QString::fromLatin1(lightTheme ? p.lightLogo : p.darkLogo);
}

QString SplashScreen::partnerCaption(int index)
{
    return QString::fromLatin1(partnerTable.at(std::size_t(index)).caption);
}

QWidget* SplashScreen::getPartnerDetails(int index)
{
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("partner%1").arg(index));
    auto* logo = new QLabel(box);
    logo->setAlignment(Qt::AlignCenter);
    auto* caption = boldLabel(partnerCaption(index), 15, box);
    caption->setWordWrap(true);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Logo above caption, 2 to 3.
    layout->addWidget(logo, 2);
    layout->addWidget(caption, 3);
    partners_.push_back({box, logo, caption});
    return box;
}

void SplashScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void SplashScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showLogos();
}

void SplashScreen::layOut()
{
    const QSize window = this->window()->size();
    logoBox_->setFixedSize(window.width() / 3, window.height() / 3);
    for (auto& partner : partners_)
        partner.box->setFixedSize(window.width() / 6, window.height() / 8);
    showLogos();
}

void SplashScreen::showLogos()
{
    const int nameHeight = name_->sizeHint().height();
    showPicture(*logo_, logoAsset, QSize(logoBox_->width(), logoBox_->height() - nameHeight));
    const bool light = palette().color(QPalette::WindowText).rgba() == 0xFF000000;
    for (int i = 0; i < int(partners_.size()); ++i) {
        const auto& partner = partners_[std::size_t(i)];
        showPicture(*partner.logo, partnerLogo(i, light), QSize(partner.box->width(), partner.box->height() * 2 / 5));
    }
}
