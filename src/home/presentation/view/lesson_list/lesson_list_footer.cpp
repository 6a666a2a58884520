/*
 * Lays out two logos over their captions in a grid and picks the pictures at run time. The
 * constructor and each palette change both go through showLogos(), which judges the theme by the
 * text colour and has showPicture() load the first usable candidate. A logo without a usable
 * picture is hidden while its caption stays.
 */
#include "home/presentation/view/lesson_list/lesson_list_footer.h"

#include "home/presentation/view/common/accessibility.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>

namespace {

constexpr int logoHeight = 40;

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The first of the pictures that the program ships; none leaves the caption alone.
void showPicture(QLabel& label, std::initializer_list<const char*> assets)
{
    // The order is the preference: a pixmap that is missing or cannot be decoded is null, and the
    // next name is tried.
    for (const char* asset : assets) {
        const QPixmap pixmap(QStringLiteral(":/") + QLatin1String(asset));
        if (!pixmap.isNull()) {
            // The width follows the height: a 200 x 80 picture becomes 100 x 40.
            label.setPixmap(pixmap.scaledToHeight(logoHeight, Qt::SmoothTransformation));
            // An earlier call may have hidden the label.
            label.show();
            return;
        }
    }
    label.clear();
    label.hide();
}

} // namespace

LessonListFooter::LessonListFooter(QWidget* parent)
    : QWidget(parent)
    , sponsorLogo_(new QLabel(this))
    , organisationLogo_(new QLabel(this))
{
    setObjectName(QStringLiteral("footer"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(24);
    // The empty first column takes the spare width and so pushes both logos to the right.
    layout->setColumnStretch(0, 1);
    sponsorLogo_->setAlignment(Qt::AlignCenter);
    organisationLogo_->setAlignment(Qt::AlignCenter);
    layout->addWidget(sponsorLogo_, 0, 1);
    layout->addWidget(caption(QStringLiteral("Sponsored by Orvex"), this), 1, 1);
    layout->addWidget(organisationLogo_, 0, 2);
    layout->addWidget(caption(QStringLiteral("Dolmet Velkorama"), this), 1, 2);
    voiceAs(*this, ScreenPart::lessonList);
    showLogos();
}

void LessonListFooter::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        showLogos();
}

void LessonListFooter::showLogos()
{
    // Dark text implies a light background: black text has lightness 0 and selects the black logo,
    // white text has 255 and selects the white one.
    const bool light = palette().color(QPalette::WindowText).lightness() < 128;
    if (light)
        showPicture(*sponsorLogo_, {"assets/images/orvex_logo_black.png"});
    else
        showPicture(*sponsorLogo_, {"assets/images/orvex_logo_white.png"});
    showPicture(*organisationLogo_, {"assets/images/dolmet_logo.jpg", "assets/images/organisation_logo.png"});
}
