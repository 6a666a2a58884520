/*
 * Builds one of two layouts in the constructor and never switches between them afterwards. The
 * progress form gives up the frame's window behaviour to sit inside a screen, and is then updated
 * through setProgress. The notice stays a modal window: its button and its Escape action meet in
 * one closing function, whose result travels through the navigator to the caller's callback.
 */
#include "home/presentation/view/common/downloading_dialog.h"

#include "core/platform/platform.h"
#include "home/presentation/view/common/accessibility.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/components/action_button.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// In the theme's text colour: a fixed dark grey would vanish on the dark schemes.
void applyHintLook(AnnouncedField& field)
{
    field.setTextLook(20, QFont::Bold);
}

} // namespace

DownloadingDialog::DownloadingDialog(std::optional<QString> message, std::optional<double> progress,
    std::optional<bool> isHumanHelpNotice, QWidget* parent)
    : DialogFrame(parent)
    , notice_(isHumanHelpNotice.value_or(false))
{
    setObjectName(QStringLiteral("DownloadingDialog"));
    // The notice has a fixed text, so message and progress are ignored when it is asked for.
    if (notice_)
        buildNotice();
    else
        buildProgressForm(message, progress);
}

void DownloadingDialog::buildProgressForm(const std::optional<QString>& message, const std::optional<double>& progress)
{
    // Part of the screen that shows it: a window of its own at each phase of a download would
    // take the keyboard from the screen, and the last one would give it back to nothing.
    setWindowFlags(Qt::Widget);
    // Undoes the application modality that the frame's constructor set, so the screen around the
    // form stays usable.
    setWindowModality(Qt::NonModal);
    setSizeFraction(0.3, 0.3);
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignHCenter);
    if (message) {
        auto* field = new AnnouncedField(*message, 1, this);
        field->setObjectName(QStringLiteral("message"));
        applyHintLook(*field);
        layout->addWidget(field);
        setFocusOnOpen(field);
    }
    layout->addSpacing(30);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("progress"));
    bar_->setTextVisible(false);
    keepOutOfAccessibilityTree(bar_);
    layout->addWidget(bar_);
    if (progress) {
        // Steps of a tenth of a percent; set before the first value, which would fall outside the
        // bar's default range of 0 to 100.
        bar_->setRange(0, 1000);
        percentage_ = new QLabel(this);
        // Must follow the creation of the label, since setProgress returns at once without one.
        setProgress(*progress);
        percentage_->setObjectName(QStringLiteral("percentage"));
        percentage_->setAlignment(Qt::AlignCenter);
        QFont f = percentage_->font();
        f.setPixelSize(30);
        f.setBold(true);
        percentage_->setFont(f);
        keepOutOfAccessibilityTree(percentage_);
        layout->addWidget(percentage_);
    } else {
        bar_->setRange(0, 0); // a moving bar
    }
    layout->addStretch(1);
}

void DownloadingDialog::buildNotice()
{
    setSizeFraction(0.6, 0.3);
    auto* layout = new QVBoxLayout(this);
    auto* field = new AnnouncedField(humanHelpText, 2, this);
    field->setObjectName(QStringLiteral("message"));
    applyHintLook(*field);
    layout->addStretch(1);
    layout->addWidget(field);
    auto* ok = new ActionButton(QStringLiteral("Ok"), [this] { closeNotice(); }, this);
    ok->setObjectName(QStringLiteral("ok"));
    // The text below takes the focus on opening; Enter pressed there is passed on to the frame,
    // which clicks this button.
    setDefaultButton(ok);
    QFont f = ok->font();
    f.setPixelSize(20);
    f.setBold(true);
    ok->setFont(f);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    setFocusOnOpen(field);
    // The lesson says it as it opens, in its own voice, and again when the learner is idle.
    leaveOpeningToItsScreen();
    setEscapeAction([this, field] {
        field->clearFocus();
        closeNotice();
    });
}

void DownloadingDialog::showHumanHelpNotice(Navigator& navigator, const QObject* context, std::function<void(bool)> onResult)
{
    // The factory holds only a pointer, so the navigator must still exist when it runs. The dialog
    // is given the same navigator, to close through the one that shows it.
    navigator.showDialog(
        QStringLiteral("DownloadingDialog"),
        [shownOn = &navigator] { return makeFor<DownloadingDialog>(*shownOn, std::nullopt, std::nullopt, true); },
        context,
        [onResult = std::move(onResult)](const QVariant& result) {
            // An empty result, such as the default of closeSelf, arrives as false.
            if (onResult)
                onResult(result.toBool());
        });
}

QString DownloadingDialog::percentageText() const
{
    return percentage_ ? percentage_->text() : QString();
}

void DownloadingDialog::setProgress(double progress)
{
    // The label exists only if the constructor was given a progress, so a moving bar keeps moving
    // and a notice, which has no bar, is left alone.
    if (!percentage_)
        return;
    // For example, 0.456 sets the bar to 456 of 1000 and the text to 46%.
    bar_->setValue(int(std::lround(std::clamp(progress, 0.0, 1.0) * 1000)));
    percentage_->setText(QString::number(std::lround(progress * 100)) + u'%');
}

void DownloadingDialog::closeNotice()
{
    // A second request, such as Escape after Ok, ends here.
    if (!isOpen())
        return;
    closeSelf(true);
}
