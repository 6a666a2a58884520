/*
 * Shows the start screen and hands over to its controller. The constructor builds the logo box and
 * one block per partner, places them, and starts the controller last. Each resize runs layOut,
 * which sets the geometry, fits the captions and ends in showLogos, because the pictures are
 * scaled to the boxes. A palette change needs only showLogos, as no box moves.
 */
#include "home/presentation/view/base_screens/splash_screen.h"

#include "home/presentation/view/common/accessibility.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace {

// A partner with a single picture has the same path in both logo members, so the choice by theme
// needs no special case.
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

// Scales the picture to fit inside the box without distortion: 400x200 in a box of 100x100 becomes
// 100x50. A picture that can't be loaded, or a box with a side of zero or less, clears the label,
// so no earlier picture stays behind.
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

SplashScreen::SplashScreen(SplashUseCases useCases, QWidget* parent)
    : QWidget(parent)
    , controller_(std::make_unique<SplashController>(std::move(useCases)))
    , logoBox_(new QWidget(this))
    , logo_(new QLabel(logoBox_))
    , name_(boldLabel(QStringLiteral("Korumbela"), 25, logoBox_))
{
    setObjectName(QStringLiteral("SplashScreen"));
    voiceAs(*this, ScreenPart::splash);
    // Mouse events pass by this widget and its children as if they were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    logo_->setObjectName(QStringLiteral("logo"));
    logo_->setAlignment(Qt::AlignCenter);
    logo_->setAccessibleName(QStringLiteral("Korumbela"));
    name_->setObjectName(QStringLiteral("name"));
    for (int i = 0; i < partnerCount; ++i)
        getPartnerDetails(i);

    // Needs the partner blocks made above, since the row's width depends on their number.
    layOut();
    controller_->start();
}

SplashScreen::~SplashScreen() = default;

QString SplashScreen::partnerLogo(int index, bool lightTheme)
{
    // An index outside the table makes at() throw; a negative one turns into a huge unsigned
    // number and throws too.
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
    auto* caption = boldLabel(partnerCaption(index), captionPixelSize, box);
    caption->setWordWrap(true);
    // Must be called with 0, 1, 2 in turn: showLogos later takes the position in this list as the
    // partner's index.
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

// Placed by hand on every resize, so the screen is right from its first frame: a layout would
// place the boxes only once its posted request ran, after the screen had been drawn.
void SplashScreen::layOut()
{
    // Everything is a share of the window. At 1200x800 the logo box is 400x266, a partner box
    // 200x100, the spacing 40 and the gap (800 - 266 - 100) / 3 = 144.
    const QSize area = size();
    const QSize logoSize(area.width() / 3, area.height() / 3);
    const QSize partnerSize(area.width() / 6, area.height() / 8);
    const int spacing = area.width() / 30;
    // The logo and the row of partners spread evenly from top to bottom, each centred across.
    const int gap = std::max(0, (area.height() - logoSize.height() - partnerSize.height()) / 3);
    logoBox_->setFixedSize(logoSize);
    logoBox_->move((area.width() - logoSize.width()) / 2, gap);
    // The name takes its height from the bottom of the box, at most the whole box, so the logo's
    // height never turns negative.
    const int nameHeight = std::min(name_->sizeHint().height(), logoSize.height());
    logo_->setGeometry(0, 0, logoSize.width(), logoSize.height() - nameHeight);
    name_->setGeometry(0, logoSize.height() - nameHeight, logoSize.width(), nameHeight);

    // Three boxes of 200 with two spacings of 40 make 680, so at a width of 1200 the row starts at
    // 260 and the next boxes at 500 and 740.
    const int rowWidth = int(partners_.size()) * partnerSize.width() + (int(partners_.size()) - 1) * spacing;
    int x = (area.width() - rowWidth) / 2;
    const int y = gap * 2 + logoSize.height();
    for (auto& partner : partners_) {
        partner.box->setFixedSize(partnerSize);
        partner.box->move(x, y);
        x += partnerSize.width() + spacing;
        // Logo above caption, 2 to 3.
        const int logoHeight = partnerSize.height() * 2 / 5;
        partner.logo->setGeometry(0, 0, partnerSize.width(), logoHeight);
        partner.caption->setGeometry(0, logoHeight, partnerSize.width(), partnerSize.height() - logoHeight);
        fitCaption(*partner.caption);
    }
    showLogos();
}

// The caption's size, smaller when the box is too small for all of it at the usual size.
void SplashScreen::fitCaption(QLabel& caption)
{
    // Starts again from the usual size on each call, so a caption shrunk in a small window grows
    // back in a larger one. If nothing fits, it stays at 6 pixels.
    QFont f = caption.font();
    for (int pixelSize = captionPixelSize; pixelSize >= 6; --pixelSize) {
        f.setPixelSize(pixelSize);
        caption.setFont(f);
        const QFontMetrics metrics(f);
        const QStringList words = caption.text().split(u' ', Qt::SkipEmptyParts);
        // Word wrap breaks between words only, so a single word wider than the box would be cut
        // off although the height fits.
        const bool wordsFit = std::all_of(words.begin(), words.end(),
            [&](const QString& word) { return metrics.horizontalAdvance(word) <= caption.width(); });
        if (wordsFit && caption.heightForWidth(caption.width()) <= caption.height())
            return;
    }
}

void SplashScreen::showLogos()
{
    // Not capped as in layOut: if the name is taller than the box, the logo's height comes out
    // negative and showPicture clears it.
    const int nameHeight = name_->sizeHint().height();
    showPicture(*logo_, logoAsset, QSize(logoBox_->width(), logoBox_->height() - nameHeight));
    // Light means that the text colour is exactly opaque black; any other text colour selects the
    // dark theme's logos.
    const bool light = palette().color(QPalette::WindowText).rgba() == 0xFF000000;
    for (int i = 0; i < int(partners_.size()); ++i) {
        const auto& partner = partners_[std::size_t(i)];
        // The 2/5 must agree with the logo height in layOut, or the picture would not match its
        // label.
        showPicture(*partner.logo, partnerLogo(i, light), QSize(partner.box->width(), partner.box->height() * 2 / 5));
    }
}
