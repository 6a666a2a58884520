#include "home/presentation/view/lesson_type_based_screens/practice_type_screen/character_practice.h"

#include "core/platform/keyboard_hub.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/util/constant.h"
#include "home/data/datasource/remote_datasource.h"
#include "home/data/repo/home_repository.h"

#include <QLabel>
#include <QLayoutItem>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString anyHomeRowKey = QStringLiteral("Any(list_of_home_row_key)");

QLabel* text(const QString& value, int pointSize = 0, int weight = 500)
{
    auto* label = new QLabel(value);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    return label;
}

} // namespace

CharacterPractice::CharacterPractice(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CharacterPractice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(Constants::currentLessonTitle, this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignTop | Qt::AlignRight);
    layout->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    body_ = new QVBoxLayout(content);
    body_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    HomeRepository repository(HomeRemoteDatasource::instance());
    controller_ = std::make_unique<CharacterPracticeController>(
        FetchListOfSubTaskUsecase(repository), FetchListOfTaskUsecase(repository));
    controller_->startKeyboardListener = [this] { startKeyboardListener(); };
    controller_->stopKeyboardListener = [this] { stopKeyboardListener(); };
    connect(controller_.get(), &LessonRunner::viewStateChanged, this, &CharacterPractice::redraw);
    startKeyboardListener();
    redraw();
}

CharacterPractice::~CharacterPractice()
{
    stopKeyboardListener();
    // The controller goes first: it ends every timer, prompt and sound it started.
    controller_.reset();
}

void CharacterPractice::startKeyboardListener()
{
    if (keyboardHandlerAttached_)
        return;
    Platform::current().keyboard->addHandler(this, [this](const KeyEvent& event) {
        controller_->onKeyPressedByUser(event);
        return true;
    });
    keyboardHandlerAttached_ = true;
}

void CharacterPractice::stopKeyboardListener()
{
    if (!keyboardHandlerAttached_)
        return;
    Log::write(QStringLiteral("Char acquaintance keyboard is disposed"));
    Platform::current().keyboard->removeHandler(this);
    keyboardHandlerAttached_ = false;
}

QStringList CharacterPractice::bodyTexts() const
{
    QStringList texts;
    for (int i = 0; i < body_->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(body_->itemAt(i)->widget()); label && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

void CharacterPractice::redraw()
{
    while (QLayoutItem* item = body_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!controller_)
        return;
    const CharacterPracticeViewState& state = controller_->viewState();
    if (!state.isInitialised)
        return;
    if (state.isLoading) {
        auto* progress = new QProgressBar;
        progress->setRange(0, 0);
        body_->addWidget(progress);
        return;
    }
    if (!state.isSuccess) {
        body_->addWidget(text(QStringLiteral("Something went wrong")));
        return;
    }
    if (state.showReinforcementText)
        body_->addWidget(text(state.reinforcementText));
    if (state.task)
        body_->addWidget(text(state.task->instruction));
    if (state.subTask) {
        body_->addWidget(text(state.subTask->instruction));
        const QString expected = state.subTask->expectedInput.trimmed() == anyHomeRowKey ? QString() : state.subTask->expectedInput;
        body_->addWidget(text(expected, 40, 700));
    }
    body_->addSpacing(80);
    if (state.subTask && state.showSubTaskInfoSuccess)
        body_->addWidget(text(state.subTask->infoSuccess));
    if (state.showSubLessonInfoSuccess)
        body_->addWidget(text(state.subLessonInfoSuccessText));
}
