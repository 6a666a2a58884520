#include "home/presentation/view/common/right_wrong_image_dialog.h"

#include "core/platform/navigator.h"
#include "home/presentation/view/common/accessibility.h"

#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <QVBoxLayout>

ShowRightWrongDialog::ShowRightWrongDialog(const QString& imagePath, QWidget* parent)
    : DialogFrame(parent)
    , imagePath_(imagePath)
{
    setObjectName(QStringLiteral("ShowRightWrongDialog"));
    // The lesson's own feedback: the lesson beneath keeps the keys.
    Navigator::leaveKeysBeneath(*this);
    // Only the picture shows: no frame, no background.
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizeFraction(0.3, 0.3);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    picture->setAlignment(Qt::AlignCenter);
    // Decoded and scaled once per picture and size: the dialog opens on every judged key.
    const QString cacheKey = imagePath + u'@' + QString::number(width()) + u'x' + QString::number(height());
    QPixmap scaled;
    if (!QPixmapCache::find(cacheKey, &scaled)) {
        const QPixmap pixmap(QStringLiteral(":/") + imagePath);
        if (!pixmap.isNull()) {
            scaled = pixmap.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QPixmapCache::insert(cacheKey, scaled);
        }
    }
    if (!scaled.isNull())
        picture->setPixmap(scaled);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    // The lesson speaks the verdict; the picture is for the eyes only.
    voiceAs(*this, ScreenPart::feedbackPicture);
}
