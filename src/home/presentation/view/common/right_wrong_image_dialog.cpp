#include "home/presentation/view/common/right_wrong_image_dialog.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/constant.h"

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <QVBoxLayout>

ShowRightWrongDialog::ShowRightWrongDialog(const QString& imagePath, AudioPlayer& audioPlayer,
    std::optional<bool> isRightAnswer, QWidget* parent)
    : DialogFrame(parent)
    , imagePath_(imagePath)
    , audioPlayer_(&audioPlayer)
    , isRightAnswer_(isRightAnswer)
{
    setObjectName(QStringLiteral("ShowRightWrongDialog"));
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

    timeout_ = Platform::current().scheduler->createTimer([this] { close(); });
    timeout_->start(timeoutMs);
    connect(&audioPlayer, &AudioPlayer::stateChanged, this, [this](PlayerState state) {
        if (state != PlayerState::Completed || !completionWatchArmed_)
            return;
        Log::write(QStringLiteral("Right wrong player state changed"));
        completionWatchArmed_ = false;
        close();
    });
}

ShowRightWrongDialog::~ShowRightWrongDialog() = default;

void ShowRightWrongDialog::open(Navigator& navigator, const QString& imagePath, AudioPlayer& audioPlayer,
    std::optional<bool> isRightAnswer, const QObject* context, std::function<void()> onClosed)
{
    QPointer<AudioPlayer> player(&audioPlayer);
    navigator.showDialog(QFileInfo(imagePath).baseName(),
        [shownOn = &navigator, imagePath, player, isRightAnswer]() -> std::unique_ptr<QWidget> {
        if (!player)
            return nullptr;
        return makeFor<ShowRightWrongDialog>(*shownOn, imagePath, *player, isRightAnswer);
    }, context, [onClosed = std::move(onClosed)](const QVariant&) {
        if (onClosed)
            onClosed();
    });
}

void ShowRightWrongDialog::close()
{
    // The time-out and the completion may both arrive.
    if (isClosed_)
        return;
    isClosed_ = true;
    completionWatchArmed_ = false;
    timeout_->stop();
    if (audioPlayer_)
        disconnect(audioPlayer_, nullptr, this, nullptr);
    if (isRightAnswer_ == false)
        Constants::isKeyboardBlocked = false;
    Constants::isEvaluationRunning = false;
    closeSelf();
}
