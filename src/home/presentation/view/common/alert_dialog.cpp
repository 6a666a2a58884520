#include "home/presentation/view/common/alert_dialog.h"

#include "core/util/constant.h"
#include "home/presentation/view/common/announced_field.h"
#include "home/presentation/view/common/screen_reader_roles.h"

#include <QHBoxLayout>

#include <algorithm>
#include <QVBoxLayout>

ShowAlertDialog::ShowAlertDialog(const QString& title, const QString& message,
    std::vector<std::unique_ptr<QWidget>> actions, bool isSuccess, QWidget* parent)
    : DialogFrame(parent)
{
    setObjectName(QStringLiteral("ShowAlertDialog"));
    // The box is taller on a landscape window, where the width leaves little room per line.
    const QSize screen = screenSize();
    const bool portrait = !(screen.width() > screen.height());
    baseHeight_ = int(screen.height() * (portrait ? 0.3 : 0.6));
    setFixedSize(int(screen.width() * 0.3), baseHeight_);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgba(isSuccess ? successColor : failureColor));
    // Its own light colours take black text in every scheme.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, QColor(0xFF000000));
    setPalette(p);

    // Made in reading order, which is also the order of the focus chain.
    if (!title.isEmpty())
        title_ = new AnnouncedField(title, 1, this);
    message_ = new AnnouncedField(message, maxMessageLines, this);
    actionRow_ = new QWidget(this);
    actionLayout_ = new QHBoxLayout(actionRow_);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    if (title_) {
        title_->setObjectName(QStringLiteral("title"));
        title_->setTextLook(30, QFont::Normal, QColor(0xFF000000));
        layout->addWidget(title_);
        setFocusOnOpen(title_);
        // The title takes the focus as the dialog opens: a screen reader says the message with it.
        readWithDescription(*title_, message);
    }
    message_->setObjectName(QStringLiteral("message"));
    message_->setTextLook(20, QFont::Normal, QColor(0xFF000000));
    // Without a title the message is what the learner hears first, as in every other dialog.
    if (!title_)
        setFocusOnOpen(message_);
    layout->addWidget(message_);
    actionRow_->setObjectName(QStringLiteral("actions"));
    actionLayout_->setContentsMargins(0, 0, 0, 0);
    actionLayout_->setAlignment(Qt::AlignCenter);
    layout->addWidget(actionRow_);
    layout->addStretch(1);
    actionRow_->setVisible(false);
    for (auto& action : actions)
        addAction(std::move(action));
    fitText();
}

QString ShowAlertDialog::spokenText() const
{
    return message_->announcedText();
}

void ShowAlertDialog::fitText()
{
    QLayout* box = layout();
    if (!box)
        return;
    const int needed = box->hasHeightForWidth() ? box->totalHeightForWidth(width()) : box->totalSizeHint().height();
    setFixedHeight(std::max(baseHeight_, needed));
}

void ShowAlertDialog::addAction(std::unique_ptr<QWidget> action)
{
    if (!action)
        return;
    // The first button answers Enter on the title or the message.
    if (auto* button = qobject_cast<QAbstractButton*>(action.get()); button && !defaultButton())
        setDefaultButton(button);
    actionLayout_->addWidget(action.release());
    ++actionCount_;
    actionRow_->setVisible(true);
    fitText();
}
