/*
 * Fills a list with the controller's lessons and reports back to that controller: a move of the
 * current row is passed on as focus, and a click or confirming key stores the lesson and closes
 * the dialog. The frame follows the controller's highlightedIndex, not the list's own current row,
 * so the controller's change signal has to trigger the repaint. If the controller is destroyed
 * first, the QPointer turns null and these paths do nothing.
 */
#include "home/presentation/view/components/lesson_picker_dialog.h"

#include "home/presentation/logic/other_controller/contact_dolmet_controller.h"
#include "home/presentation/view/common/accessibility.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The highlighted row's blue frame; the others keep a frame of the same width, unseen, so the
// rows do not move when the frame does.
class HighlightFrame final : public QStyledItemDelegate {
public:
    HighlightFrame(QPointer<ContactDolmetController> controller, QObject* parent)
        : QStyledItemDelegate(parent)
        , controller_(std::move(controller))
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!controller_ || index.row() != controller_->highlightedIndex())
            return;
        painter->save();
        painter->setPen(QPen(QColor(0x21, 0x96, 0xF3), 2));
        // A 2-pixel pen straddles the outline, so pulling the rectangle in by 1 keeps the whole
        // frame inside the row.
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(4, 4);
    }

private:
    QPointer<ContactDolmetController> controller_;
};

} // namespace

LessonPickerDialog::LessonPickerDialog(ContactDolmetController& controller, QWidget* parent)
    : DialogFrame(parent)
    , controller_(&controller)
    , list_(new QListWidget(this))
{
    setObjectName(dialogName);
    list_->setObjectName(QStringLiteral("lessons"));
    list_->setMaximumHeight(maximumListHeight);
    list_->setItemDelegate(new HighlightFrame(controller_, list_));
    // Row n shows the lesson at index n; choose() relies on this same order.
    for (const LessonTableData& lesson : controller.courseLessons())
        list_->addItem(QString::number(lesson.number) + QLatin1Char('.') + lesson.name);
    list_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    setFocusOnOpen(list_);
    voiceAs(*this, ScreenPart::lessonPicker);

    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 || !controller_)
            return;
        list_->scrollToItem(list_->item(row), QAbstractItemView::PositionAtCenter);
        controller_->onPickerRowFocused(row);
    });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(list_->row(item)); });
    // The rows are painted on the viewport, so that is the widget to update.
    connect(&controller, &ContactDolmetController::highlightedIndexChanged, list_->viewport(),
        qOverload<>(&QWidget::update));
    setEscapeAction([this] { closeSelf(); });
}

bool LessonPickerDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space) {
            // A repeat from a held key is consumed without choosing, so a key still down from
            // before the dialog opened picks nothing.
            if (!key->isAutoRepeat())
                choose(list_->currentRow());
            return true;
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

void LessonPickerDialog::choose(int row)
{
    // The row is -1 when the list has no current row. The upper bound is the controller's present
    // lesson count, not the number of rows filled in earlier.
    if (!controller_ || row < 0 || row >= controller_->courseLessons().size())
        return;
    controller_->setSelectedLesson(controller_->courseLessons().at(row));
    closeSelf();
}
