/*
 * Builds the bar once, in the constructor: a stretch takes the free width and pushes a grey-filled
 * label to the right end.
 */
#include "home/presentation/view/common/common_app_bar.h"

#include <QHBoxLayout>
#include <QLabel>

GeneralAppBar::GeneralAppBar(const QString& title, QWidget* parent)
    : QFrame(parent)
    , title_(title)
{
    setObjectName(QStringLiteral("GeneralAppBar"));
    setFixedHeight(preferredHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* box = new QLabel(title, this);
    box->setObjectName(QStringLiteral("title"));
    QFont f = box->font();
    f.setWeight(QFont::Medium);
    box->setFont(f);
    // A label does not paint its Window colour by default; without this the grey set below would
    // not show.
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, QColor(0xFF9E9E9E));
    box->setPalette(p);
    box->setContentsMargins(8, 4, 8, 4);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(box, 0, Qt::AlignTop | Qt::AlignRight);
}

QSize GeneralAppBar::sizeHint() const
{
    // Keeps the layout's width and replaces only the height, so the hint agrees with the fixed
    // height.
    return {QFrame::sizeHint().width(), preferredHeight};
}
